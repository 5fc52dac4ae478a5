import { describe, expect, it } from 'vitest';
import {
  BLOCK_LINES,
  blockMarkup,
  childOfLine,
  echoSpot,
  firstLineOf,
  ROW_LINES,
  snapToChild,
  splitRows,
} from '../../../src/main-window/line-mode/echo-rows';

const lines = (count: number, from = 0): string =>
  Array.from({ length: count }, (_, index) => `x${from + index}`).join('\n');

describe('splitRows', () => {
  it.each([
    ['a short text stays whole', 'a\nb', { rows: 'a\nb', blocks: [] }],
    ['exactly the row lines', lines(ROW_LINES), { rows: lines(ROW_LINES), blocks: [] }],
    ['one line more', `${lines(ROW_LINES)}\nlast`, { rows: lines(ROW_LINES), blocks: ['last'] }],
    ['an empty last line', `${lines(ROW_LINES)}\n`, { rows: lines(ROW_LINES), blocks: [''] }],
    [
      'a full block and one more line',
      `${lines(ROW_LINES + BLOCK_LINES + 1)}`,
      { rows: lines(ROW_LINES), blocks: [lines(BLOCK_LINES, ROW_LINES), `x${ROW_LINES + BLOCK_LINES}`] },
    ],
    [
      'a full block ending the text with a line break',
      `${lines(ROW_LINES + BLOCK_LINES)}\n`,
      { rows: lines(ROW_LINES), blocks: [lines(BLOCK_LINES, ROW_LINES), ''] },
    ],
  ])('%s', (_, text, expected) => {
    const split = splitRows(text);
    expect(split).toEqual(expected);
    // Joined again, the parts are the text.
    expect([split.rows, ...split.blocks].join('\n')).toBe(text);
  });
});

describe('blockMarkup', () => {
  it.each([
    ['escapes its text', 'a<b & c', '<div class="line-block">a&lt;b &amp; c</div>'],
    // A text ending with a line break ends on an empty line, as the text area shows it.
    ['keeps a final empty line', 'a\n', '<div class="line-block">a\n\n</div>'],
  ])('%s', (_, block, markup) => {
    expect(blockMarkup(block)).toBe(markup);
  });
});

describe('echoSpot', () => {
  const text = lines(ROW_LINES + BLOCK_LINES + 2);
  const split = splitRows(text);
  const echo = document.createElement('div');
  echo.innerHTML = [
    ...split.rows.split('\n').map((line) => `<div class="line-row">${line}</div>`),
    ...split.blocks.map(blockMarkup),
  ].join('');
  const second = `x${ROW_LINES + BLOCK_LINES + 1}`;
  it.each([
    ['a row', text.indexOf('x5\n') + 1, 5, 1],
    ['the last row', text.indexOf(`\nx${ROW_LINES}\n`), ROW_LINES - 1, `x${ROW_LINES - 1}`.length],
    [
      'the first block, by its own text',
      text.indexOf(`\nx${ROW_LINES + 1}\n`) + 3,
      ROW_LINES,
      `x${ROW_LINES}\n`.length + 2,
    ],
    ['the second block', text.indexOf(second) + 2, ROW_LINES + 1, `x${ROW_LINES + BLOCK_LINES}\n`.length + 2],
  ])('finds %s', (_, caret, child, offset) => {
    expect(echoSpot(echo, text, caret)).toEqual({ element: echo.children[child], offset });
  });
});

describe('echoSpot in a window of the document', () => {
  const text = lines(ROW_LINES + 3 * BLOCK_LINES);
  const echo = document.createElement('div');
  const split = splitRows(text);
  echo.innerHTML = [
    ...split.rows.split('\n').map((line) => `<div class="line-row">${line}</div>`),
    ...split.blocks.map(blockMarkup),
  ].join('');
  // The window holds the second block and the third.
  const first = ROW_LINES + BLOCK_LINES;
  const window = text.split('\n').slice(first).join('\n');
  it.each([
    ['the first line of the window', 1, ROW_LINES + 1, 1],
    [
      'a line in the next block',
      window.indexOf(`x${first + BLOCK_LINES + 2}`) + 1,
      ROW_LINES + 2,
      `x${first + BLOCK_LINES}\nx${first + BLOCK_LINES + 1}\n`.length + 1,
    ],
  ])('finds %s', (_, caret, child, offset) => {
    expect(echoSpot(echo, window, caret, first)).toEqual({ element: echo.children[child], offset });
  });
});

describe('the echo children of lines', () => {
  it.each([
    [0, 0, 0],
    [ROW_LINES - 1, ROW_LINES - 1, ROW_LINES - 1],
    [ROW_LINES, ROW_LINES, ROW_LINES],
    [ROW_LINES + BLOCK_LINES - 1, ROW_LINES, ROW_LINES],
    [ROW_LINES + BLOCK_LINES + 1, ROW_LINES + 1, ROW_LINES + BLOCK_LINES],
  ])('line %i is drawn by child %i, which starts on line %i', (line, child, firstLine) => {
    expect(childOfLine(line)).toBe(child);
    expect(firstLineOf(child)).toBe(firstLine);
    expect(snapToChild(line, -1)).toBe(firstLine);
    expect(snapToChild(line, 1)).toBe(line === firstLine ? line : firstLine + BLOCK_LINES);
  });
});
