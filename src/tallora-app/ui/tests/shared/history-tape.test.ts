import { describe, expect, it } from 'vitest';
import { limitTape, tapeExpression, withTapeEntry } from '../../src/shared/history-tape';

describe('the tape limit', () => {
  const tape = ['c', 'b', 'a'];

  it.each<[number, string[]]>([
    [0, []],
    [2, ['c', 'b']],
    [3, ['c', 'b', 'a']],
    [100, ['c', 'b', 'a']],
    [-4, []],
    [Number.NaN, []],
    [2.7, ['c', 'b']],
  ])('limit %d keeps %j', (limit, kept) => {
    expect(limitTape(tape, limit)).toEqual(kept);
  });

  it('puts a new entry in front and drops the oldest beyond the limit', () => {
    expect(withTapeEntry(tape, 'd', 3)).toEqual(['d', 'c', 'b']);
    expect(withTapeEntry([], 'd', 0)).toEqual([]);
  });

  it('never keeps more than a saved workspace may hold, whatever the limit says', () => {
    const long = Array.from({ length: 1000 }, (_, i) => i);
    expect(withTapeEntry(long, -1, 5000)).toHaveLength(1000);
  });
});

describe('tapeExpression', () => {
  it('answers the expression of an entry, and nothing past the ends', () => {
    const tape = [{ expression: '1+1', canonical: '2', displayed: '2', exact: true, rounded: false }];
    expect([tapeExpression(tape, 0), tapeExpression(tape, 1), tapeExpression(tape, -1)]).toEqual([
      '1+1',
      undefined,
      undefined,
    ]);
  });
});
