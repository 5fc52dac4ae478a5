import { describe, expect, it } from 'vitest';
import { abridged, characterCount, FIELD_WINDOW, fieldWindow, WHOLE_IN_FIELD } from '../../src/shared/long-text';

const ones = (count: number): string => `${'1+'.repeat(count - 1)}1`;

describe('fieldWindow', () => {
  it('holds a text up to its bound whole, wherever the caret', () => {
    const text = ones(WHOLE_IN_FIELD / 2);
    expect(fieldWindow(text, 0)).toEqual({ start: 0, end: text.length });
    expect(fieldWindow('', 0)).toEqual({ start: 0, end: 0 });
  });

  it('holds the end of a long text with the caret at its end, starting between two tokens', () => {
    const text = ones(500_000);
    const window = fieldWindow(text, text.length);
    expect(window.end).toBe(text.length);
    expect(window.end - window.start).toBeGreaterThanOrEqual(FIELD_WINDOW - 64);
    expect(window.end - window.start).toBeLessThanOrEqual(FIELD_WINDOW);
    expect(text.slice(window.start - 1, window.start + 1)).not.toMatch(/\d\d/);
  });

  it('follows a caret moved out of it, and keeps itself while the caret stays in', () => {
    const text = ones(500_000);
    const window = fieldWindow(text, 10);
    expect(window.start).toBe(0);
    expect(window.end).toBeGreaterThan(10);
    expect(text.slice(window.end - 1, window.end + 1)).not.toMatch(/\d\d/);
    const middle = fieldWindow(text, 500_000);
    expect(middle.start).toBeLessThanOrEqual(500_000);
    expect(middle.end).toBeGreaterThanOrEqual(500_000);
    expect(fieldWindow(text, middle.start + 1, middle)).toBe(middle);
    expect(fieldWindow(text, 10, middle)).not.toBe(middle);
  });

  it('is made again when it has grown large or shrunk small', () => {
    const text = ones(500_000);
    const grown = { start: 100_000, end: 100_000 + 5 * FIELD_WINDOW };
    expect(fieldWindow(text, grown.end, grown)).not.toBe(grown);
    const shrunk = { start: 100_000, end: 100_010 };
    expect(fieldWindow(text, shrunk.end, shrunk)).not.toBe(shrunk);
    // At the end of the text a small window still serves: it grows as the user types.
    const last = { start: text.length - 10, end: text.length };
    expect(fieldWindow(text, text.length, last)).toBe(last);
  });

  it('splits even a number with no place between tokens, holding the caret', () => {
    const digits = '1'.repeat(100_000);
    const window = fieldWindow(digits, 50_000);
    expect(window.start).toBeLessThanOrEqual(50_000);
    expect(window.end).toBeGreaterThanOrEqual(50_000);
    expect(window.end - window.start).toBeLessThanOrEqual(FIELD_WINDOW + 64);
  });
});

describe('long texts shown', () => {
  it.each([
    ['short', 10, 'short'],
    ['abcdefghij', 4, 'ab…ij'],
  ])('abridged(%j, %i) is %j', (text, keep, expected) => {
    expect(abridged(text, keep)).toBe(expected);
  });

  it('counts characters, a pair of surrogates as one', () => {
    expect(characterCount('a\u{1D7CF}b')).toBe(3);
    expect(characterCount('\uDC00\uD800')).toBe(2);
  });
});
