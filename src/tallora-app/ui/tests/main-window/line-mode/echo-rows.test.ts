import { describe, expect, it } from 'vitest';
import { echoSpot, ROW_LINES, splitRows, tailMarkup } from '../../../src/main-window/line-mode/echo-rows';

const lines = (count: number): string => Array.from({ length: count }, (_, index) => `x${index}`).join('\n');

describe('splitRows', () => {
  it.each([
    ['a short text stays whole', 'a\nb', { rows: 'a\nb', tail: undefined }],
    ['exactly the row lines', lines(ROW_LINES), { rows: lines(ROW_LINES), tail: undefined }],
    ['one line more', `${lines(ROW_LINES)}\nlast`, { rows: lines(ROW_LINES), tail: 'last' }],
    ['an empty last line', `${lines(ROW_LINES)}\n`, { rows: lines(ROW_LINES), tail: '' }],
  ])('%s', (_, text, expected) => {
    expect(splitRows(text)).toEqual(expected);
  });
});

describe('tailMarkup', () => {
  it.each([
    ['escapes its text', 'a<b & c', '<div class="line-tail">a&lt;b &amp; c</div>'],
    // A text ending with a line break ends on an empty line, as the text area shows it.
    ['keeps a final empty line', 'a\n', '<div class="line-tail">a\n\n</div>'],
  ])('%s', (_, tail, markup) => {
    expect(tailMarkup(tail)).toBe(markup);
  });
});

describe('echoSpot', () => {
  const text = `${lines(ROW_LINES)}\nfirst tail\nsecond`;
  const echo = document.createElement('div');
  echo.innerHTML = [...splitRows(text).rows.split('\n').map((line) => `<div class="line-row">${line}</div>`), tailMarkup('first tail\nsecond')].join('');
  it.each([
    ['a row', text.indexOf('x5') + 1, 5, 1],
    ['the last row', text.indexOf('first tail') - 1, ROW_LINES - 1, `x${ROW_LINES - 1}`.length],
    ['the tail, by its own text', text.indexOf('second') + 2, ROW_LINES, 'first tail\nse'.length],
  ])('finds %s', (_, caret, child, offset) => {
    expect(echoSpot(echo, text, caret)).toEqual({ element: echo.children[child], offset });
  });
});
