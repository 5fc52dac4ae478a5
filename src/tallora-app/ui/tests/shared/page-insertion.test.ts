import { describe, expect, it } from 'vitest';
import { deletedRange } from '../../src/shared/page-insertion';

describe('deletedRange', () => {
  // [input type, value, selection start, selection end, range or undefined when the engine deletes]
  const cases: [string, string, number, number, [number, number] | undefined][] = [
    ['deleteContentBackward', '12+3', 4, 4, [3, 4]],
    ['deleteContentForward', '12+3', 0, 0, [0, 1]],
    ['deleteContentBackward', '12+3', 1, 3, [1, 3]],
    ['deleteContentBackward', '12×3', 3, 3, [2, 3]],
    // Nothing there to delete: the engine does nothing, as ever.
    ['deleteContentBackward', '12', 0, 0, undefined],
    ['deleteContentForward', '12', 2, 2, undefined],
    // A character of a cluster: a surrogate pair, a combining mark, a joined emoji, conjoining jamo.
    ['deleteContentBackward', '1😀', 3, 3, undefined],
    ['deleteContentForward', '😀1', 0, 0, undefined],
    ['deleteContentBackward', 'e\u0301', 2, 2, undefined],
    ['deleteContentBackward', 'e\u0301', 1, 1, undefined],
    ['deleteContentForward', 'e\u0301', 0, 0, undefined],
    ['deleteContentBackward', 'a\u200db', 2, 2, undefined],
    ['deleteContentBackward', '\u1100\u1161', 2, 2, undefined],
    // Other deletions stay the engine's.
    ['deleteWordBackward', '12+34', 5, 5, undefined],
    ['deleteContentBackward', '1\n2', 2, 2, undefined],
  ];
  it.each(cases)('%s of %j at %i..%i', (inputType, value, start, end, range) => {
    expect(deletedRange(inputType, value, start, end)).toEqual(range);
  });

  // A text area's line break is a character of its own, even before a combining mark.
  const lineBreakCases: [string, string, number, number, [number, number] | undefined][] = [
    ['deleteContentBackward', '1\n2', 2, 2, [1, 2]],
    ['deleteContentForward', '1\n2', 1, 1, [1, 2]],
    ['deleteContentForward', '1\n\u03012', 1, 1, [1, 2]],
    ['deleteContentBackward', '1\n2', 1, 1, [0, 1]],
    ['deleteContentBackward', '1\ne\u0301', 4, 4, undefined],
    ['deleteWordBackward', '1\n2', 2, 2, undefined],
  ];
  it.each(lineBreakCases)('with line breaks, %s of %j at %i..%i', (inputType, value, start, end, range) => {
    expect(deletedRange(inputType, value, start, end, true)).toEqual(range);
  });
});
