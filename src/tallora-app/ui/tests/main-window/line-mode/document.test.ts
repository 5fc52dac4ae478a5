import { describe, expect, it } from 'vitest';
import {
  documentLine,
  documentLineCount,
  firstDocumentLines,
  appendDocumentLine,
  definedVariables,
  documentSummary,
  isNoteOrBlankLine,
  lineErrorText,
  lineIndexAt,
  lineStatus,
  READY_TEXT,
  requestedLines,
  splitDocumentLines,
  uncalculatedResults,
  type LineStatusInput,
} from '../../../src/main-window/line-mode/document';
import type { LineResult } from '../../../src/shared/native/records';

function value(displayed: string, assigned: string | null = null, copy = displayed): LineResult {
  return {
    value: { canonical_text: copy, displayed_text: displayed, copy_text: copy, exact: true, rounded: false },
    assigned,
    error: null,
    error_kind: null,
  };
}
function failure(error: string, kind: string): LineResult {
  return { value: null, assigned: null, error, error_kind: kind };
}
const empty: LineResult = { value: null, assigned: null, error: null, error_kind: null };

describe('splitDocumentLines and isNoteOrBlankLine', () => {
  it('keeps blank lines, the last one included', () => {
    expect(splitDocumentLines('a\n\nb\n')).toEqual(['a', '', 'b', '']);
    expect(splitDocumentLines('')).toEqual(['']);
  });
  const cases: [string, boolean][] = [
    ['', true],
    ['   \t', true],
    ['# note', true],
    ['  # indented note', true],
    ['1 + 1', false],
    ['x = 2 # not a note', false],
  ];
  it.each(cases)('%j is a note or blank: %s', (line, expected) => {
    expect(isNoteOrBlankLine(line)).toBe(expected);
  });
});

describe('definedVariables', () => {
  it('keeps a reassigned name at its first place with its latest value', () => {
    const results = [value('1', 'x'), value('2', 'y'), value('3', 'x'), failure('bad', 'parse'), value('4')];
    expect([...definedVariables(results)]).toEqual([
      ['x', '3'],
      ['y', '2'],
    ]);
  });
  it('ignores an assignment that failed', () => {
    expect(definedVariables([{ ...failure('bad', 'parse'), assigned: 'z' }]).size).toBe(0);
  });
});

describe('documentSummary', () => {
  const cases: [LineResult[], string][] = [
    [[], ''],
    [[empty, empty], ''],
    [[value('1')], '1 line calculated'],
    [[value('1'), empty, value('2')], '2 lines calculated'],
    [[value('1'), failure('bad', 'parse')], '1 line calculated, 1 needing attention'],
    [[failure('bad', 'parse'), failure('worse', 'parse')], '0 lines calculated, 2 needing attention'],
  ];
  it.each(cases)('%#: %j', (results, expected) => {
    expect(documentSummary(results)).toBe(expected);
  });
});

describe('lineErrorText', () => {
  const results = [
    value('1'),
    failure('`q` isn’t defined yet.', 'unknown-symbol'),
    failure('Division by zero', 'division-by-zero'),
    empty,
  ];
  const cases: [number, number | undefined, string][] = [
    [2, undefined, 'Division by zero'],
    // A name still being typed on the focused line shows nothing…
    [1, undefined, ''],
    [1, 2, ''],
    // …but once the caret has left it, its error shows.
    [3, 1, '`q` isn’t defined yet.'],
    [0, 2, 'Division by zero'],
    [0, 0, ''],
    [0, undefined, ''],
    [7, 3, ''],
  ];
  it.each(cases)('focused %i, left %s', (focused, previous, expected) => {
    expect(lineErrorText(results, focused, previous)).toBe(expected);
  });
});

describe('lineStatus', () => {
  const document = '# prices\nx = 2\n\n1/0\nx × 3\nlater';
  const results = [
    empty,
    value('2', 'x'),
    empty,
    failure('Division by zero', 'division-by-zero'),
    value('6', null, '6.0'),
    empty,
  ];
  const base: LineStatusInput = { document, results, focusedLine: 0, followsFocus: true, copyPolicy: 'decimal' };
  const cases: [Partial<LineStatusInput>, string, string | undefined][] = [
    [{ focusedLine: 0 }, 'Line 1: note', undefined],
    [{ focusedLine: 1 }, 'Line 2: 2', '2'],
    [{ focusedLine: 2 }, 'Line 3: no result', undefined],
    [{ focusedLine: 3 }, 'Line 4: Division by zero', undefined],
    [{ focusedLine: 4 }, 'Line 5: 6', '6.0'],
    [{ focusedLine: 4, copyPolicy: 'displayed' }, 'Line 5: 6', '6'],
    [{ focusedLine: 5 }, 'Line 6: no result', undefined],
    [{ focusedLine: 40 }, 'Line 6: no result', undefined],
    [{ followsFocus: false }, 'Latest result: 6', '6.0'],
    [{ followsFocus: false, results: [empty] }, READY_TEXT, undefined],
    [{ document: '' }, READY_TEXT, undefined],
    [{ document: '', followsFocus: false }, READY_TEXT, undefined],
  ];
  it.each(cases)('%o reads %j', (change, text, copyText) => {
    expect(lineStatus({ ...base, ...change })).toEqual({ text, copyText });
  });
});

describe('lineIndexAt and appendDocumentLine', () => {
  it('counts the line breaks before the caret', () => {
    expect(lineIndexAt('a\nb\nc', 0)).toBe(0);
    expect(lineIndexAt('a\nb\nc', 1)).toBe(0);
    expect(lineIndexAt('a\nb\nc', 2)).toBe(1);
    expect(lineIndexAt('a\nb\nc', 5)).toBe(2);
  });
  const cases: [string, string][] = [
    ['', '\n1 × km to mi\n'],
    ['a = 1', 'a = 1\n1 × km to mi\n'],
    ['a = 1\n\n\n', 'a = 1\n1 × km to mi\n'],
  ];
  it.each(cases)('appends to %j', (document, expected) => {
    expect(appendDocumentLine(document, '1 × km to mi')).toBe(expected);
  });
});

describe('documentLine, documentLineCount and firstDocumentLines', () => {
  // The same answers as splitting the document into its lines.
  it.each(['', 'a', 'a\n', '\n\n', 'one\ntwo\n\nfour'])('of %j', (text) => {
    const lines = text.split('\n');
    expect(documentLineCount(text)).toBe(lines.length);
    for (let index = -1; index <= lines.length; index += 1) expect(documentLine(text, index)).toBe(lines[index]);
    for (let count = 0; count <= lines.length + 1; count += 1)
      expect(firstDocumentLines(text, count)).toEqual(lines.slice(0, count));
  });
});

describe('requestedLines and uncalculatedResults', () => {
  const lines = (count: number, text = '1 + 1'): string[] => Array.from({ length: count }, () => text);
  it.each([
    ['a short document', lines(3), 3],
    ['as many lines as are calculated', lines(500), 500],
    ['a longer document', lines(5000), 500],
    // Either may be over the native side's bounds: it is sent whole for the native refusal.
    ['more lines than the bound', lines(100_001, ''), 100_001],
    ['more characters than the bound', [...lines(600, 'x'), 'y'.repeat(4_000_000)], 601],
  ])('sends %s with its lines to be calculated', (_, given, sent) => {
    expect(requestedLines(given)).toHaveLength(sent);
    expect(requestedLines(given)).toEqual(given.slice(0, sent));
  });

  it('answers the lines not sent as the native side would: empty', () => {
    const value = { canonical_text: '2', displayed_text: '2', copy_text: '2', exact: true, rounded: false };
    const answer = [{ value, assigned: null, error: null, error_kind: null }];
    expect(uncalculatedResults([...answer], 3)).toEqual([
      ...answer,
      { value: null, assigned: null, error: null, error_kind: null },
      { value: null, assigned: null, error: null, error_kind: null },
    ]);
    expect(uncalculatedResults([...answer], 1)).toEqual(answer);
  });
});
