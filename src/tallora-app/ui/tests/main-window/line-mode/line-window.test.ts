import { describe, expect, it } from 'vitest';
import {
  lineCount,
  lineWindow,
  linesOf,
  spanOffsets,
  WHOLE_LINES,
  WINDOW_EDGE,
  WINDOW_MARGIN,
  withLines,
  type LineSpan,
} from '../../../src/main-window/line-mode/line-window';
import { snapToChild, ROW_LINES, BLOCK_LINES } from '../../../src/main-window/line-mode/echo-rows';

const span = (start: number, end: number): LineSpan => ({ start, end });

describe('lineWindow', () => {
  const count = 10_000;
  const around = (line: number) => span(line - WINDOW_MARGIN, line + 1 + WINDOW_MARGIN);
  it.each([
    ['a short document is held whole', WHOLE_LINES, span(3, 4), undefined, span(0, WHOLE_LINES)],
    ['the caret with a margin on either side', count, span(1000, 1001), undefined, around(1000)],
    ['near the start, from the first line', count, span(5, 6), undefined, span(0, 6 + WINDOW_MARGIN)],
    [
      'near the end, to the last line',
      count,
      span(count - 2, count - 1),
      undefined,
      span(count - 2 - WINDOW_MARGIN, count),
    ],
    [
      'a selection with its margins',
      count,
      span(1000, 1300),
      undefined,
      span(1000 - WINDOW_MARGIN, 1300 + WINDOW_MARGIN),
    ],
    ['a kept window while the caret stays clear of its edges', count, span(1010, 1011), around(1000), around(1000)],
    [
      'a new one when the caret comes near an edge',
      count,
      span(1000 + WINDOW_MARGIN - WINDOW_EDGE + 2, 1000 + WINDOW_MARGIN - WINDOW_EDGE + 3),
      around(1000),
      around(1000 + WINDOW_MARGIN - WINDOW_EDGE + 2),
    ],
    ['a kept window that reaches the start stays however near', count, span(0, 1), span(0, 100), span(0, 100)],
    [
      'a kept window that reaches the end stays however near',
      count,
      span(count - 1, count),
      span(count - 100, count),
      span(count - 100, count),
    ],
    ['a new one when the caret left the kept one', count, span(5000, 5001), around(1000), around(5000)],
    ['a new one when the kept one grew far too large', count, span(1000, 1001), span(0, 5000), around(1000)],
    [
      'a caret past the end is taken as the last line',
      count,
      span(count + 5, count + 6),
      undefined,
      span(count - 1 - WINDOW_MARGIN, count),
    ],
  ])('%s', (_, lines, need, kept, expected) => {
    expect(lineWindow(lines, need, kept)).toEqual(expected);
  });

  it('starts and ends where the echo rows or blocks do', () => {
    const line = ROW_LINES + 3 * BLOCK_LINES + 50;
    const window = lineWindow(100_000, span(line, line + 1), undefined, snapToChild);
    expect((window.start - ROW_LINES) % BLOCK_LINES).toBe(0);
    expect((window.end - ROW_LINES) % BLOCK_LINES).toBe(0);
    expect(window.start).toBeLessThanOrEqual(line - WINDOW_MARGIN);
    expect(window.end).toBeGreaterThanOrEqual(line + 1 + WINDOW_MARGIN);
  });
});

describe('lines of a text', () => {
  const text = 'a\nbb\n\nccc\nd';
  it.each([
    ['the first line', span(0, 1), 'a'],
    ['middle lines, an empty one among them', span(1, 4), 'bb\n\nccc'],
    ['the empty line alone', span(2, 3), ''],
    ['the last line', span(4, 5), 'd'],
    ['all of it', span(0, 5), text],
  ])('%s', (_, lines, part) => {
    expect(linesOf(text, lines)).toBe(part);
    // Put back in their place, they give the text again; a replacement takes exactly their place.
    expect(withLines(text, lines, part)).toBe(text);
    const { start, end } = spanOffsets(text, lines);
    expect(withLines(text, lines, 'X\nY')).toBe(`${text.slice(0, start)}X\nY${text.slice(end)}`);
  });

  it('counts lines, a final line break ending on an empty one', () => {
    expect([lineCount(''), lineCount('a'), lineCount('a\n'), lineCount(text)]).toEqual([1, 1, 2, 5]);
  });

  it('ends a text that ends with a line break on its empty last line', () => {
    expect(linesOf('a\nb\n', span(2, 3))).toBe('');
    expect(withLines('a\nb\n', span(1, 3), 'c')).toBe('a\nc');
  });
});
