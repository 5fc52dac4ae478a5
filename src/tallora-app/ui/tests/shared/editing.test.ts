// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  backspaceAtCaret,
  canonicalizeInput,
  groupIntegerDigits,
  insertAtCaret,
  isWrappedInParentheses,
  localizeExpression,
  normalizeEditedText,
  parenthesizeText,
  percentText,
  reciprocalText,
  recoverySuggestion,
  squareText,
  toggleSignText,
  withAnsPrefix,
  type EditingPreferences,
} from '../../src/shared/editing';
import { DEFAULT_PREFERENCES } from '../../src/shared/preferences-model';

const prefs = (changes: Partial<EditingPreferences> = {}): EditingPreferences => ({
  ...DEFAULT_PREFERENCES,
  ...changes,
});
const locale = (tag: string, changes: Partial<EditingPreferences> = {}) =>
  prefs({ locale: tag, decimalSeparator: 'locale', groupingSeparator: 'locale', ...changes });

const EN_US = locale('en-US');
const DE_DE = locale('de-DE');
const FR_FR = locale('fr-FR');
const EN_IN = locale('en-IN', { groupingStyle: 'indian' });
const APOSTROPHE = prefs({ groupingSeparator: 'apostrophe' });
const BLANK = prefs({ groupingSeparator: 'space' });
const COMMA_PERIOD = prefs({ decimalSeparator: 'comma', groupingSeparator: 'period' });
const NNBSP = '\u202f';

describe('canonical and display text', () => {
  // name, canonical, display, preferences
  const cases: [string, string, string, EditingPreferences][] = [
    ['en-US', '-1234567.891+x2', '-1,234,567.891+x2', EN_US],
    ['en-US', '2×3', '2×3', EN_US],
    ['en-US', '1.5e3+12345', '1.5e3+12,345', EN_US],
    ['en-US', 'line12345+x2', 'line12345+x2', EN_US],
    ['en-US', '1234+12345.0001', '1,234+12,345.0001', EN_US],
    ['en-US', '5 m to km', '5 m to km', EN_US],
    ['de-DE', '-1234.5+x2', '-1.234,5+x2', DE_DE],
    ['de-DE', 'tax = subtotal × 0.0825', 'tax = subtotal × 0,0825', DE_DE],
    ['comma and period', '-1234.5+x2', '-1.234,5+x2', COMMA_PERIOD],
    ['fr-FR', '1234567.5−3', `1${NNBSP}234${NNBSP}567,5−3`, FR_FR],
    ['en-IN', '12345678', '1,23,45,678', EN_IN],
    ['en-IN', '123456.78', '1,23,456.78', EN_IN],
    ['en-IN', '1234', '1,234', EN_IN],
    ['en-IN', '123', '123', EN_IN],
    ['apostrophe', '1234567.25', '1’234’567.25', APOSTROPHE],
    ['five digits', '1234+12345', '1234+12,345', prefs({ groupingMinDigits: 5 })],
    ['no grouping', '1234567.5', '1234567.5', prefs({ grouping: false })],
  ];

  it.each(cases)('%s: %s shows as %s and reads back', (_name, canonical, display, preferences) => {
    const shown = localizeExpression(canonical, preferences);
    expect(shown.text).toBe(display);
    expect(shown.map).toHaveLength(canonical.length + 1);
    const read = canonicalizeInput(shown.text, preferences);
    expect(read.text).toBe(canonical);
    expect(read.map).toHaveLength(display.length + 1);
    // Every caret position survives the trip there and back.
    for (let position = 0; position <= canonical.length; position += 1) {
      expect(read.map[shown.map[position]!], `position ${position}`).toBe(position);
    }
  });

  // A fraction typed without its integer part is never grouped, in any grouping style, while
  // the integer parts around it still are.
  it.each<[string, string, string, EditingPreferences]>([
    ['standard', '.00000+1234.00001', '.00000+1,234.00001', EN_US],
    ['standard, comma decimal', '.000001×12345', ',000001×12.345', DE_DE],
    ['Indian', '.0000001-1234567', '.0000001-12,34,567', EN_IN],
    ['apostrophe', '.12345678+12345678', '.12345678+12’345’678', APOSTROPHE],
    ['blank', '(.000001+1234567)', '(.000001+1\u00a0234\u00a0567)', BLANK],
  ])('%s: %s shows as %s', (_name, canonical, display, preferences) => {
    const shown = localizeExpression(canonical, preferences);
    expect(shown.text).toBe(display);
    expect(canonicalizeInput(shown.text, preferences).text).toBe(canonical);
  });

  it('maps digits to their place in the grouped text', () => {
    expect(localizeExpression('1234.5', EN_US)).toEqual({ text: '1,234.5', map: [0, 2, 3, 4, 5, 6, 7] });
    expect(canonicalizeInput('1,234.5', EN_US)).toEqual({ text: '1234.5', map: [0, 1, 1, 2, 3, 4, 5, 6] });
    expect(localizeExpression('-12345678', EN_IN).map).toEqual([0, 1, 3, 4, 6, 7, 9, 10, 11, 12]);
  });

  it('writes "*" as "×"', () => {
    expect(localizeExpression('2*3', EN_US).text).toBe('2×3');
    expect(canonicalizeInput('2*3', COMMA_PERIOD).text).toBe('2×3');
  });
});

describe('canonicalizeInput', () => {
  // preferences, display, canonical
  it.each<[string, EditingPreferences, unknown, string]>([
    ['comma and period', COMMA_PERIOD, '1.234,5', '1234.5'],
    ['a point that is also the group separator is dropped', COMMA_PERIOD, '1.5', '15'],
    [
      'a point under a comma decimal stays a point',
      prefs({ decimalSeparator: 'comma', groupingSeparator: 'space' }),
      '1.5+2,5',
      '1.5+2.5',
    ],
    ['no-break spaces are always dropped', EN_US, '1\u00a0234+5\u202f678', '1234+5678'],
    ['blanks stay without stripSpaces', EN_US, '2 + 3', '2 + 3'],
    ['a non-text input is empty', EN_US, undefined, ''],
    ['a number is empty too', EN_US, 42, ''],
  ])('%s', (_name, preferences, display, canonical) => {
    expect(canonicalizeInput(display, preferences).text).toBe(canonical);
  });

  describe('with stripSpaces', () => {
    // display, canonical, map
    it.each<[string, string, number[]]>([
      ['1 000', '1000', [0, 1, 1, 2, 3, 4]],
      ['2 + 3', '2+3', [0, 1, 1, 2, 2, 3]],
      [' 12 ', '12', [0, 0, 1, 2, 2]],
      ['5 m to km', '5 m to km', [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]],
      ['5  m', '5  m', [0, 1, 2, 3, 4]],
      ['sin 30', 'sin 30', [0, 1, 2, 3, 4, 5, 6]],
      ['1\u202f000 m', '1000 m', [0, 1, 1, 2, 3, 4, 5, 6]],
      ['5\u00a0m\tto km', '5 m to km', [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]],
      ['12 345,5 + 1', '12345.5+1', [0, 1, 2, 2, 3, 4, 5, 6, 7, 7, 8, 8, 9]],
    ])('%j reads %j', (display, canonical, map) => {
      const preferences = display.includes(',') ? DE_DE : EN_US;
      expect(canonicalizeInput(display, preferences, { stripSpaces: true })).toEqual({ text: canonical, map });
    });
  });
});

describe('groupIntegerDigits', () => {
  it.each<[string, Partial<EditingPreferences>, string]>([
    ['1234567', {}, '1,234,567'],
    ['123', {}, '123'],
    ['1234', { groupingMinDigits: 5 }, '1234'],
    ['12345', { groupingMinDigits: 5 }, '12,345'],
    ['123456', { groupingStyle: 'indian' }, '1,23,456'],
    ['1234567', { groupingStyle: 'indian' }, '12,34,567'],
    ['12345678', { groupingStyle: 'indian' }, '1,23,45,678'],
    ['1234567', { grouping: false }, '1234567'],
  ])('%s with %j', (digits, changes, grouped) => {
    expect(groupIntegerDigits(digits, { group: ',' }, prefs(changes))).toBe(grouped);
  });
});

describe('normalizeEditedText', () => {
  // previous canonical, field text, start, end, input type, canonical, caret, end
  it.each<[string, string, string, number | null, number | null, string, string, number, number]>([
    [
      'backspace after a group separator deletes the digit before it',
      '1234',
      '1234',
      1,
      1,
      'deleteContentBackward',
      '234',
      0,
      0,
    ],
    [
      'delete before a group separator deletes the digit after it',
      '1234',
      '1234',
      1,
      1,
      'deleteContentForward',
      '134',
      1,
      1,
    ],
    ['typing at the end', '1234', '1,2345', 6, 6, 'insertText', '12345', 5, 5],
    ['typing after a separator keeps the caret on its digit', '1234', '1,9234', 3, 3, 'insertText', '19234', 2, 2],
    ['a selection is mapped at both ends', '1234567', '1,234,567', 2, 7, 'select', '1234567', 1, 5],
    ['no selection means the end', '12', '123', null, null, 'insertText', '123', 3, 3],
    ['pasted blanks go', '', '1 000 + 2', 9, 9, 'insertFromPaste', '1000+2', 6, 6],
  ])('%s', (_name, previous, field, start, end, inputType, expression, caret, selectionEnd) => {
    expect(normalizeEditedText(previous, field, start, end, inputType, EN_US, { stripSpaces: true })).toEqual({
      expression,
      caret,
      end: selectionEnd,
    });
  });

  it('reads a separator deletion under a comma locale too', () => {
    expect(normalizeEditedText('1234.5', '1234,5', 1, 1, 'deleteContentBackward', DE_DE)).toEqual({
      expression: '234.5',
      caret: 0,
      end: 0,
    });
  });
});

describe('insertAtCaret and backspaceAtCaret', () => {
  const on = { cursorAwareKeypad: true, selectionReplacement: true };
  const keep = { cursorAwareKeypad: true, selectionReplacement: false };
  const off = { cursorAwareKeypad: false, selectionReplacement: true };

  it.each<[string, string, string, number, number, typeof on, string, number]>([
    ['at the caret', '12', '+', 1, 1, on, '1+2', 2],
    ['over the selection', '123', '9', 1, 3, on, '19', 2],
    ['before a selection kept', '123', '9', 1, 3, keep, '1923', 2],
    ['appended without the cursor-aware keypad', '123', 'sin(', 0, 1, off, '123sin(', 7],
    ['clamped from far outside', '12', '3', -5, 99, on, '3', 1],
    ['a caret past the end', '12', '3', 99, 99, on, '123', 3],
    ['a missing caret counts as the end', '12', '3', Number.NaN, Number.NaN, on, '123', 3],
  ])('insert %s', (_name, expression, text, start, end, flags, result, caret) => {
    expect(insertAtCaret(expression, text, start, end, flags)).toEqual({ expression: result, caret });
  });

  it.each<[string, string, number, number, typeof on, string, number]>([
    ['before the caret', '123', 2, 2, on, '13', 1],
    ['nothing at the start', '123', 0, 0, on, '123', 0],
    ['the selection', '12345', 1, 4, on, '15', 1],
    ['before a selection kept', '12345', 1, 4, keep, '2345', 0],
    ['the last character without the cursor-aware keypad', '123', 1, 1, off, '12', 2],
    ['nothing from nothing', '', 0, 0, off, '', 0],
    ['a whole surrogate pair', 'x𝑥', 3, 3, on, 'x', 1],
  ])('backspace %s', (_name, expression, start, end, flags, result, caret) => {
    expect(backspaceAtCaret(expression, start, end, flags)).toEqual({ expression: result, caret });
  });
});

describe('one-key transforms', () => {
  it.each<[(text: string) => string, string, string]>([
    [toggleSignText, '', '-'],
    [toggleSignText, '-5+3', '5+3'],
    [toggleSignText, '5+3', '-(5+3)'],
    [toggleSignText, '-(5)', '(5)'],
    [toggleSignText, '  7 ', '-(7)'],
    [percentText, '', ''],
    [percentText, '50', '(50) / 100'],
    [reciprocalText, ' ', ''],
    [reciprocalText, '4', '1 / (4)'],
    [squareText, '', ''],
    [squareText, '2+1', '(2+1) ^ 2'],
  ])('%o of %j', (transform, input, output) => {
    expect(transform(input)).toBe(output);
  });

  it.each([
    ['(1+2)', true],
    [' (1+2) ', true],
    ['((1)+(2))', true],
    ['(1)+(2)', false],
    ['(1+2', false],
    ['1+2', false],
    ['())(', false],
    ['', false],
  ])('%j is wrapped: %s', (text, wrapped) => {
    expect(isWrappedInParentheses(text)).toBe(wrapped);
  });
});

describe('parenthesizeText', () => {
  // text, start, end, Line mode -> text, start, end, changed
  it.each<[string, number, number, boolean, string, number, number, boolean]>([
    ['(1+2)', 2, 2, false, '(1+2)', 2, 2, false],
    ['(1)+(2)', 0, 0, false, '((1)+(2))', 9, 9, true],
    ['1+2', 1, 2, false, '(1+2)', 2, 3, true],
    ['  ', 1, 1, false, '  ', 1, 1, false],
    ['a = 1\nb + 2\nc', 8, 8, true, 'a = 1\n(b + 2)\nc', 9, 9, true],
    ['a = 1\n(b + 2)\nc', 8, 8, true, 'a = 1\n(b + 2)\nc', 8, 8, false],
    ['a = 1\nb + 2', 10, 11, true, 'a = 1\nb + (2)', 11, 12, true],
    ['a\n\nb', 2, 2, true, 'a\n\nb', 2, 2, false],
  ])('%j from %i to %i, Line mode %s', (text, start, end, lineMode, result, resultStart, resultEnd, changed) => {
    expect(parenthesizeText(text, start, end, lineMode)).toEqual({
      text: result,
      start: resultStart,
      end: resultEnd,
      changed,
    });
  });
});

describe('withAnsPrefix', () => {
  it.each([
    ['×2', 'ans×2'],
    ['+1', 'ans+1'],
    ['−1', 'ans−1'],
    ['^2', 'ans^2'],
    ['2', '2'],
    ['sin(', 'sin('],
    ['', ''],
  ])('%j gives %j', (text, result) => {
    expect(withAnsPrefix(text)).toBe(result);
  });
});

describe('recoverySuggestion', () => {
  it.each<[string, string, ReturnType<typeof recoverySuggestion>]>([
    [
      'Expected `)` to close this group at character 4',
      '(2+3',
      { type: 'replace-expression', label: 'Close with )', text: '(2+3)' },
    ],
    [
      'Expected `)` after function arguments at character 6',
      'sqrt((4',
      { type: 'replace-expression', label: 'Close with ))', text: 'sqrt((4))' },
    ],
    ['Unclosed parenthesis', '((1+2', { type: 'replace-expression', label: 'Close with ))', text: '((1+2))' }],
    ['Missing closing parenthesis', '(1)', undefined],
    ['Write `2*x` instead', '2x', { type: 'replace-expression', label: 'Fix: 2*x', text: '2*x' }],
    ["`x` isn't defined yet. Write `x = ` a value to define it, or check the spelling.", 'x', undefined],
    [
      'Complex mode is unavailable. Enable it to use `i` or complex arithmetic.',
      'i',
      { type: 'toggle-complex', label: 'Enable Complex mode' },
    ],
    [
      '`power` is undefined for negative base with non-integer exponent.',
      '(-8)^(1/3)',
      { type: 'toggle-complex', label: 'Enable Complex mode' },
    ],
    [
      '`power` is undefined for negative base with non-integer exponent.',
      '(-2)^2000',
      { type: 'toggle-complex', label: 'Enable Complex mode' },
    ],
    // Refused in complex mode as well: a chip that switches it on would leave the same error.
    ['`sqrt` is undefined for a negative real value.', 'sqrt(-4)', undefined],
    ['`ln` is undefined for zero or a negative real value.', 'ln(-1)', undefined],
    ['`log` is undefined for zero or a negative real value.', 'log(-10)', undefined],
    ['`power` is undefined for zero raised to a non-positive or complex power.', '0^(-1)', undefined],
    ['`asin` is undefined for a value outside -1 to 1.', 'asin(2)', undefined],
    ['Cannot divide by zero. Change the denominator and try again.', '1/0', undefined],
    ['', '(', undefined],
  ])('%s', (message, text, suggestion) => {
    expect(recoverySuggestion(message, text)).toEqual(suggestion);
  });
});
