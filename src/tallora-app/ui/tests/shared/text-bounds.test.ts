import { describe, expect, it } from 'vitest';
import {
  characterCount,
  documentBoundFailure,
  DOCUMENT_TOO_LONG,
  DOCUMENT_TOO_MANY_LINES,
  EXPRESSION_TOO_LONG,
  expressionBoundFailure,
} from '../../src/shared/text-bounds';

describe('characterCount', () => {
  it.each([
    ['', 0],
    ['1+2', 3],
    ['π×2', 3],
    // A surrogate pair is one character, a lone half counts as one.
    ['😀+1', 3],
    ['\ud83d+1', 3],
    ['\ude00\ude00', 2],
  ])('counts %j as %i', (text, count) => {
    expect(characterCount(text)).toBe(count);
  });
});

describe('documentBoundFailure', () => {
  const lines = (count: number, line = '1'): string => Array.from({ length: count }, () => line).join('\n');
  it.each([
    ['100,000 lines', lines(100_000), undefined],
    ['100,001 lines', lines(100_001), DOCUMENT_TOO_MANY_LINES],
    ['100,001 blank lines', '\n'.repeat(100_000), DOCUMENT_TOO_MANY_LINES],
    ['4,000,000 characters on one line', '1'.repeat(4_000_000), undefined],
    ['4,000,001 characters on one line', '1'.repeat(4_000_001), DOCUMENT_TOO_LONG],
    // The line breaks are not characters of the document.
    ['4,000,000 characters over 40,000 lines', lines(40_000, '1'.repeat(100)), undefined],
    ['4,000,000 characters in pairs', '😀'.repeat(4_000_000), undefined],
    ['4,000,001 characters in pairs', '😀'.repeat(4_000_001), DOCUMENT_TOO_LONG],
  ])('%s', (_, document, failure) => {
    expect(documentBoundFailure(document)).toBe(failure);
  });
});

describe('expressionBoundFailure', () => {
  it.each([
    ['4,000,000 characters', '1'.repeat(4_000_000), undefined],
    ['4,000,001 characters', '1'.repeat(4_000_001), EXPRESSION_TOO_LONG],
    ['4,000,000 characters in pairs', '😀'.repeat(4_000_000), undefined],
  ])('%s', (_, expression, failure) => {
    expect(expressionBoundFailure(expression)).toBe(failure);
  });
});
