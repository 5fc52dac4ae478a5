// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { DEFAULT_PREFERENCES, type UiPreferences } from '../../src/shared/preferences-model';
import {
  ANS_SWITCHED_OFF,
  clearExpression,
  expressionToEvaluate,
  insertAns,
  insertText,
  parenthesize,
  percent,
  sourceOfField,
  takeEditedField,
  type FieldSnapshot,
} from '../../src/widget/edits';
import { createWidgetState, fieldPart, patchWidget, takePreferences, type WidgetState } from '../../src/widget/state';

function stateWith(source: string, changes: Partial<UiPreferences> = {}): WidgetState {
  const state = createWidgetState();
  takePreferences(state, { ...DEFAULT_PREFERENCES, ...changes });
  patchWidget(state, { source, caret: source.length, result: 'old', copyText: 'old', browseIndex: 2 });
  return state;
}

/** A field written with "|" for the caret, or "[" and "]" round the selection. */
function field(text: string): FieldSnapshot {
  const start = text.search(/[|[]/);
  const value = text.replace(/[|[\]]/g, '');
  if (start === -1) return { value, selectionStart: value.length, selectionEnd: value.length };
  const end = text.includes(']') ? text.indexOf(']') - 1 : start;
  return { value, selectionStart: start, selectionEnd: end };
}

/** The state's source text with its caret as "|". */
const shown = (state: WidgetState): string =>
  `${state.source.slice(0, state.caret)}|${state.source.slice(state.caret)}`;

const COMMA = { decimalSeparator: 'comma', groupingSeparator: 'period' } as const;

describe('typing', () => {
  it.each([
    ['blanks are dropped', '', '2 + 3|', {}, '2+3|'],
    ['"*" becomes "×"', '2', '2*|', {}, '2×|'],
    ['the locale decimal separator becomes "."', '1', '1,5|', COMMA, '1.5|'],
    ['group separators go', '', '1.234,5|', COMMA, '1234.5|'],
    ['the caret stays on its character', '12345', '12,3|45', {}, '123|45'],
    ['a blank between words stays', '', '5 m to km|', {}, '5 m to km|'],
  ])('%s', (_name, previous, typed, changes: Partial<UiPreferences>, expected) => {
    const state = stateWith(previous, changes);
    takeEditedField(state, field(typed), 'insertText');
    expect(shown(state)).toBe(expected);
    expect(state).toMatchObject({ browseIndex: -1, result: '', copyText: '' });
  });

  it('deleting a group separator deletes the digit before it', () => {
    const state = stateWith('1234');
    takeEditedField(state, field('1|234'), 'deleteContentBackward');
    expect(shown(state)).toBe('|234');
  });
});

describe('key commands', () => {
  it.each([
    ['at the caret', '2+|', 'sin(', '2+sin(|'],
    ['over the selection', '2+[12]+1', 'sin(', '2+sin(|+1'],
    ['into grouped digits', '1,2|34', '0', '120|34'],
  ])('inserts %s', (_name, text, insert, expected) => {
    const state = stateWith(field(text).value.replaceAll(',', ''));
    insertText(state, field(text), insert);
    expect(shown(state)).toBe(expected);
    expect(state.browseIndex).toBe(-1);
  });

  it.each([
    ['the whole line without a selection', '1+2|×3', '(1+2×3)|'],
    ['the selection, caret after it', '[1+2]×3', '(1+2)|×3'],
    ['the selection in the middle', '4-[1+2]×3', '4-(1+2)|×3'],
  ])('parenthesizes %s', (_name, text, expected) => {
    const state = stateWith(field(text).value);
    expect(parenthesize(state, field(text))).toBe(true);
    expect(shown(state)).toBe(expected);
  });

  it.each([
    ['a blank line', '  |'],
    ['a line already wrapped', '(1+2)|'],
  ])('leaves %s alone', (_name, text) => {
    const state = stateWith(field(text).value);
    expect(parenthesize(state, field(text))).toBe(false);
    expect(state).toMatchObject({ source: field(text).value, result: 'old', browseIndex: 2 });
  });

  it('percent', () => {
    const state = stateWith('50+5');
    expect(percent(state)).toBe(true);
    expect(shown(state)).toBe('(50+5) / 100|');
    const blank = stateWith(' ');
    expect(percent(blank)).toBe(false);
    expect(blank.source).toBe(' ');
  });

  it('clear empties the text, the result and the error', () => {
    const state = stateWith('2+3');
    patchWidget(state, { error: 'Expected a number' });
    clearExpression(state);
    expect(state).toMatchObject({ source: '', caret: 0, result: '', error: '', browseIndex: -1 });
  });

  it('insert ans while the previous result is used', () => {
    const state = stateWith('2×');
    expect(insertAns(state, field('2×|'))).toBe(true);
    expect(shown(state)).toBe('2×ans|');
  });

  it('insert ans while it is switched off says so and inserts nothing', () => {
    const state = stateWith('2×', { automaticAns: false });
    expect(insertAns(state, field('2×|'))).toBe(false);
    expect(state).toMatchObject({ source: '2×', error: ANS_SWITCHED_OFF });
  });
});

describe('the expression to evaluate', () => {
  it.each([
    ['the trimmed source text', ' 2+3 ', false, '9', '2+3'],
    ['the field during a composition', '2', true, '2 + 3', '2+3'],
    ['the field when the source is blank', '', false, '1,5', '1.5'],
  ])('%s', (_name, source, composing, fieldText, expected) => {
    const state = stateWith(source, COMMA);
    patchWidget(state, { composing });
    expect(expressionToEvaluate(state, field(fieldText))).toBe(expected);
  });
});

describe('a long expression, of which the field holds a part', () => {
  const long = `${'1+'.repeat(50_000)}1`;
  /** The state drawn: its field holds the part around the caret, at the end. */
  function drawn(): { state: WidgetState; part: string } {
    const state = stateWith(long);
    const window = fieldPart(state);
    return { state, part: long.slice(window.start, window.end) };
  }

  it('takes an edit of the part into the whole', () => {
    const { state, part } = drawn();
    expect(part.length).toBeLessThan(long.length);
    takeEditedField(state, field(`${part}+2|`), 'insertText');
    expect(state.source).toBe(`${long}+2`);
    expect(state.caret).toBe(long.length + 2);
  });

  it('reads a selection of all the field holds as the whole expression, for typing and commands', () => {
    const { state, part } = drawn();
    expect(sourceOfField(field(`[${part}]`), state)).toEqual({ text: long, start: 0, end: long.length });
    takeEditedField(state, field('9|'), 'insertText', true);
    expect(state.source).toBe('9');
  });
});
