// Text helpers of the expression editors. Canonical text is what the engine reads ("." as the
// decimal point, no group separators, "×"); display text is what the user sees and types. The
// offset maps between the two keep the caret on its character.
import { localeSeparators, type LocaleSeparators } from './locale-separators';
import type { UiPreferences } from './preferences-model';

type SeparatorPreferences = Pick<UiPreferences, 'locale' | 'decimalSeparator' | 'groupingSeparator'>;
type GroupingPreferences = Pick<UiPreferences, 'grouping' | 'groupingMinDigits' | 'groupingStyle'>;
export type EditingPreferences = SeparatorPreferences & GroupingPreferences;

/** A text with, for each position of its source (0 to its length), the matching position in it. */
export interface MappedText {
  text: string;
  map: number[];
}

export interface CanonicalizeOptions {
  /** Drops white space, except a run that separates two words of which one is not a number. */
  stripSpaces?: boolean;
}

const WHITE_SPACE = /\s/;
const WORD_CHARACTER = /[\p{L}\p{Nd}_]/u;
const DIGIT = /\p{Nd}/u;
const NUMBER_FOLLOWER = /[.\p{L}\p{Nd}_]/u;

const isWord = (character: string | undefined): boolean => character !== undefined && WORD_CHARACTER.test(character);
const isDigit = (character: string | undefined): boolean => character !== undefined && DIGIT.test(character);

/**
 * Whether the white-space run [start, end) of `text` must stay: it separates two words of which
 * at least one is not a number ("5 m to km"), where removing it would join them into one name.
 * Between two numbers ("1 000") or beside an operator ("2 + 3") it goes.
 */
function separatesWords(text: string, start: number, end: number): boolean {
  const before = text[start - 1];
  const after = text[end];
  return isWord(before) && isWord(after) && !(isDigit(before) && isDigit(after));
}

/** The canonical text of a display text, with the map from display to canonical positions. */
export function canonicalizeInput(
  input: unknown,
  preferences: SeparatorPreferences,
  options: CanonicalizeOptions = {},
): MappedText {
  const text = typeof input === 'string' ? input : '';
  const { decimal, group } = localeSeparators(preferences);
  const map = [0];
  let canonical = '';
  let runEnd = 0;
  let keepRun = false;
  for (let index = 0; index < text.length; index += 1) {
    const character = text[index]!;
    if (options.stripSpaces && WHITE_SPACE.test(character)) {
      if (index >= runEnd) {
        runEnd = index;
        while (runEnd < text.length && WHITE_SPACE.test(text[runEnd]!)) runEnd += 1;
        keepRun = separatesWords(text, index, runEnd);
      }
      // A blank that separates words is kept as a plain blank, whatever white space it was.
      if (keepRun) canonical += ' ';
      map.push(canonical.length);
      continue;
    }
    if (character === decimal) canonical += '.';
    else if (
      character === group ||
      character === '\u00a0' ||
      character === '\u202f' ||
      (character === ' ' && group === ' ')
    ) {
      // a group separator: dropped
    } else if (character === '*') canonical += '×';
    else canonical += character;
    map.push(canonical.length);
  }
  return { text: canonical, map };
}

/**
 * The canonical text alone, for a text too long to map position by position (a paste): one
 * search finds most texts canonical already.
 */
export function canonicalText(
  input: string,
  preferences: SeparatorPreferences,
  options: CanonicalizeOptions = {},
): string {
  const { decimal, group } = localeSeparators(preferences);
  const changed = (character: string): boolean =>
    character === '*' ||
    character === '\u00a0' ||
    character === '\u202f' ||
    character === group ||
    (character === decimal && decimal !== '.') ||
    (options.stripSpaces === true && WHITE_SPACE.test(character));
  for (let index = 0; index < input.length; index += 1) {
    if (changed(input[index]!)) return canonicalizeInput(input, preferences, options).text;
  }
  return input;
}

/** Groups a string of integer digits as the preferences ask. */
export function groupIntegerDigits(
  digits: string,
  separators: Pick<LocaleSeparators, 'group'>,
  preferences: GroupingPreferences,
): string {
  if (!preferences.grouping || digits.length < preferences.groupingMinDigits) return digits;
  const groups: string[] = [];
  if (preferences.groupingStyle === 'indian') {
    if (digits.length <= 3) return digits;
    groups.unshift(digits.slice(-3));
    for (let end = digits.length - 3; end > 0; end -= 2) groups.unshift(digits.slice(Math.max(0, end - 2), end));
  } else {
    for (let end = digits.length; end > 0; end -= 3) groups.unshift(digits.slice(Math.max(0, end - 3), end));
  }
  return groups.join(separators.group);
}

// A number of canonical text: an optional sign, digits, and a fraction after ".".
const NUMBER = /-?([0-9]+)(?:\.([0-9]+))?/y;

/** The display text of a canonical text, with the map from canonical to display positions. */
export function localizeExpression(canonical: string, preferences: EditingPreferences): MappedText {
  const text = canonical.replaceAll('*', '×');
  const separators = localeSeparators(preferences);
  const map: number[] = [];
  let display = '';
  let index = 0;
  while (index < text.length) {
    NUMBER.lastIndex = index;
    const match = isWord(text[index - 1]) ? null : NUMBER.exec(text);
    const next = match ? text[index + match[0].length] : undefined;
    if (!match || (next !== undefined && NUMBER_FOLLOWER.test(next))) {
      const character = text[index]!;
      map.push(display.length);
      display += character === '.' ? separators.decimal : character;
      index += 1;
      continue;
    }
    const [whole, integer = '', fraction] = match;
    if (whole.startsWith('-')) {
      map.push(display.length);
      display += '-';
    }
    // Digits right after a point are a fraction written without its integer part (".001"):
    // only integer parts are grouped.
    const fractionOnly = text[index - 1] === '.' && !whole.startsWith('-');
    const grouped = fractionOnly ? integer : groupIntegerDigits(integer, separators, preferences);
    for (let position = 0; position < grouped.length; position += 1) {
      if (grouped[position] !== separators.group) map.push(display.length + position);
    }
    display += grouped;
    if (fraction !== undefined) {
      map.push(display.length);
      display += separators.decimal;
      for (let position = 0; position < fraction.length; position += 1) map.push(display.length + position);
      display += fraction;
    }
    index += whole.length;
  }
  map.push(display.length);
  return { text: display, map };
}

/** The expression and selection after an edit of its field. */
export interface EditResult {
  expression: string;
  caret: number;
  end: number;
}

/**
 * Reads a field's new display text back into canonical text, mapping the field's selection.
 * A deletion that removed only a group separator deletes the digit beside it instead.
 */
export function normalizeEditedText(
  previous: string,
  fieldText: string,
  start: number | null,
  end: number | null,
  inputType: string,
  preferences: EditingPreferences,
  options: CanonicalizeOptions = {},
): EditResult {
  const shown = localizeExpression(previous, preferences).text;
  const { text, map } = canonicalizeInput(fieldText, preferences, options);
  const caret = map[start ?? fieldText.length] ?? text.length;
  const selectionEnd = map[end ?? start ?? fieldText.length] ?? caret;
  if (text === previous && fieldText.length < shown.length) {
    if (inputType === 'deleteContentBackward' && caret > 0) {
      return { expression: text.slice(0, caret - 1) + text.slice(caret), caret: caret - 1, end: caret - 1 };
    }
    if (inputType === 'deleteContentForward' && caret < text.length) {
      return { expression: text.slice(0, caret) + text.slice(caret + 1), caret, end: caret };
    }
    return { expression: text, caret, end: caret };
  }
  return { expression: text, caret, end: selectionEnd };
}

/** The keypad preferences that decide where its text goes. */
export type KeypadFlags = Pick<UiPreferences, 'cursorAwareKeypad' | 'selectionReplacement'>;

/** An expression with its caret. */
export interface CaretText {
  expression: string;
  caret: number;
}

function clampSelection(length: number, start: number, end: number): [number, number] {
  const from = Math.min(Math.max(Number.isFinite(start) ? Math.trunc(start) : length, 0), length);
  const to = Math.min(Math.max(Number.isFinite(end) ? Math.trunc(end) : from, from), length);
  return [from, to];
}

/** Keypad text entered into an expression at its canonical selection. */
export function insertAtCaret(
  expression: string,
  text: string,
  start: number,
  end: number,
  flags: KeypadFlags,
): CaretText {
  if (!flags.cursorAwareKeypad) return { expression: expression + text, caret: expression.length + text.length };
  const [from, to] = clampSelection(expression.length, start, end);
  const rest = flags.selectionReplacement ? to : from;
  return { expression: expression.slice(0, from) + text + expression.slice(rest), caret: from + text.length };
}

/** The length of the character that ends at `position` (two for a surrogate pair). */
function characterBefore(text: string, position: number): number {
  const low = text.charCodeAt(position - 1);
  const high = text.charCodeAt(position - 2);
  return low >= 0xdc00 && low <= 0xdfff && high >= 0xd800 && high <= 0xdbff ? 2 : 1;
}

/**
 * The keypad's backspace at a canonical selection. A selection is removed when keypad text
 * replaces selections; otherwise it counts as a caret at its start, as it does for insertion.
 */
export function backspaceAtCaret(expression: string, start: number, end: number, flags: KeypadFlags): CaretText {
  if (!flags.cursorAwareKeypad) {
    const kept =
      expression.length === 0
        ? ''
        : expression.slice(0, expression.length - characterBefore(expression, expression.length));
    return { expression: kept, caret: kept.length };
  }
  const [from, to] = clampSelection(expression.length, start, end);
  if (to > from && flags.selectionReplacement) {
    return { expression: expression.slice(0, from) + expression.slice(to), caret: from };
  }
  if (from === 0) return { expression, caret: 0 };
  const width = characterBefore(expression, from);
  return { expression: expression.slice(0, from - width) + expression.slice(from), caret: from - width };
}

/** "-" for nothing; drops a leading "-"; else negates the whole expression. */
export function toggleSignText(expression: string): string {
  const text = expression.trim();
  if (text === '') return '-';
  return text.startsWith('-') ? text.slice(1) : `-(${text})`;
}

export function percentText(expression: string): string {
  const text = expression.trim();
  return text === '' ? '' : `(${text}) / 100`;
}

export function reciprocalText(expression: string): string {
  const text = expression.trim();
  return text === '' ? '' : `1 / (${text})`;
}

export function squareText(expression: string): string {
  const text = expression.trim();
  return text === '' ? '' : `(${text}) ^ 2`;
}

/** Whether the text is one parenthesised group, as (1+2) but not (1)+(2). */
export function isWrappedInParentheses(text: string): boolean {
  const trimmed = text.trim();
  if (!trimmed.startsWith('(') || !trimmed.endsWith(')')) return false;
  let depth = 0;
  for (let index = 0; index < trimmed.length; index += 1) {
    const character = trimmed[index];
    if (character === '(') depth += 1;
    else if (character === ')') depth -= 1;
    if (depth < 0 || (depth === 0 && index < trimmed.length - 1)) return false;
  }
  return depth === 0;
}

export interface ParenthesizeResult {
  text: string;
  start: number;
  end: number;
  changed: boolean;
}

/**
 * Wraps a span in parentheses: in Line mode the selection, or the caret's line when nothing is
 * selected; elsewhere always the whole text.
 */
export function parenthesizeText(text: string, start: number, end: number, lineMode: boolean): ParenthesizeResult {
  const [from, to] = clampSelection(text.length, start, end);
  let spanStart = 0;
  let spanEnd = text.length;
  if (lineMode && from === to) {
    spanStart = text.lastIndexOf('\n', from - 1) + 1;
    const lineEnd = text.indexOf('\n', from);
    spanEnd = lineEnd === -1 ? text.length : lineEnd;
  } else if (lineMode) {
    [spanStart, spanEnd] = [from, to];
  }
  const span = text.slice(spanStart, spanEnd);
  if (span.trim() === '' || isWrappedInParentheses(span)) return { text, start: from, end: to, changed: false };
  const wrapped = `${text.slice(0, spanStart)}(${span})${text.slice(spanEnd)}`;
  if (from !== to) return { text: wrapped, start: from + 1, end: to + 1, changed: true };
  const caret = lineMode ? from + 1 : spanEnd + 2;
  return { text: wrapped, start: caret, end: caret, changed: true };
}

const OPERATOR_STARTS = new Set(['+', '-', '*', '/', '^', '!', '%', '×', '÷', '\u2212']);

/** The text with "ans" in front when it starts with an operator, so it continues the previous result. */
export function withAnsPrefix(text: string): string {
  return OPERATOR_STARTS.has(text[0] ?? '') ? `ans${text}` : text;
}

/** The chip offered under an error. */
export type RecoverySuggestion =
  | { type: 'replace-expression'; label: string; text: string }
  | { type: 'toggle-complex'; label: string };

const count = (text: string, character: string): number => text.split(character).length - 1;

/** A one-click repair for an error of `text`, or undefined. */
export function recoverySuggestion(message: string, text: string): RecoverySuggestion | undefined {
  if (message === '') return undefined;
  const fragment = /write\s+`([^`]*)`/i.exec(message)?.[1];
  if (fragment?.includes('*')) return { type: 'replace-expression', label: `Fix: ${fragment}`, text: fragment };
  // The engine says "Expected `)` ..." for a group or call left open.
  const missing = count(text, '(') - count(text, ')');
  if (/closing parenthesis|unclosed|expected `\)`/i.test(message) && missing > 0) {
    const closing = ')'.repeat(missing);
    return { type: 'replace-expression', label: `Close with ${closing}`, text: text + closing };
  }
  // Only where complex mode answers: `i` without it, and a negative base to a fractional power.
  // sqrt, ln and log of a negative real fail in complex mode too.
  if (/complex mode is unavailable|negative base with non-integer exponent/i.test(message)) {
    return { type: 'toggle-complex', label: 'Enable Complex mode' };
  }
  return undefined;
}
