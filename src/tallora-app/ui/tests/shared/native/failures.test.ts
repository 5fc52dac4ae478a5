import { describe, expect, it } from 'vitest';
import { describeError, errorKindOf } from '../../../src/shared/native/failures';

describe('describeError and errorKindOf', () => {
  it.each<[unknown, string, string]>([
    ['Tallora could not save its settings: disk full', 'Tallora could not save its settings: disk full', 'unknown'],
    [{ kind: 'parse', message: 'Unexpected end' }, 'Unexpected end', 'parse'],
    [{ kind: 7, message: 7 }, 'Calculation failed. Check the expression and try again.', 'unknown'],
    [null, 'Calculation failed. Check the expression and try again.', 'unknown'],
    [undefined, 'Calculation failed. Check the expression and try again.', 'unknown'],
  ])('%j', (failure, text, kind) => {
    expect(describeError(failure)).toBe(text);
    expect(errorKindOf(failure)).toBe(kind);
  });
});
