// Edits of the widget's expression: typing into its field and the keyboard commands that
// change the text. Each takes the field as it stands (its display text and selection) and
// changes the state only.
import {
  canonicalizeInput,
  canonicalText,
  insertAtCaret,
  normalizeEditedText,
  parenthesizeText,
  percentText,
  type CanonicalizeOptions,
} from '../shared/editing';
import { heldPart, patchWidget, replaceExpression, type WidgetState } from './state';
import { selectsWhole, withPart } from '../shared/long-text';

/** The field as the user sees it: display text and selection. */
export interface FieldSnapshot {
  value: string;
  selectionStart: number | null;
  selectionEnd: number | null;
}

// Blanks typed or pasted into the widget's one line are dropped from its source text.
const SOURCE_OPTIONS: CanonicalizeOptions = { stripSpaces: true };

export const ANS_SWITCHED_OFF = 'ans is switched off in Settings.';

/**
 * The source text with the field's part of it read from the field, and the field's selection
 * mapped into it.
 */
export function sourceOfField(
  field: FieldSnapshot,
  state: Pick<WidgetState, 'preferences' | 'source' | 'shown' | 'shownOf'>,
): {
  text: string;
  start: number;
  end: number;
} {
  const held = heldPart(state);
  if (selectsWhole(field, held, state.source.length)) return { text: state.source, start: 0, end: state.source.length };
  const { text, map } = canonicalizeInput(field.value, state.preferences, SOURCE_OPTIONS);
  const start = held.start + (map[field.selectionStart ?? field.value.length] ?? text.length);
  const end =
    held.start + (map[field.selectionEnd ?? field.selectionStart ?? field.value.length] ?? start - held.start);
  return { text: withPart(state.source, held, text), start, end: Math.max(start, end) };
}

/**
 * Takes the field's new text after an edit (`inputType` as the input event names it; empty
 * when a composition ended): the source text and caret follow it, and the draft is edited again.
 * `replacingWhole`: the edit replaced a selection of all the field held (`selectsWhole`).
 */
export function takeEditedField(
  state: WidgetState,
  field: FieldSnapshot,
  inputType: string,
  replacingWhole = false,
): void {
  const held = heldPart(state);
  // An edit over all the field held of a longer text replaces the whole text.
  const window = replacingWhole ? { start: 0, end: state.source.length } : held;
  const edited = normalizeEditedText(
    state.source.slice(held.start, held.end),
    field.value,
    field.selectionStart,
    field.selectionEnd,
    inputType,
    state.preferences,
    SOURCE_OPTIONS,
  );
  const text = withPart(state.source, window, edited.expression);
  replaceExpression(state, text, window.start + edited.caret);
  patchWidget(state, { shown: { start: window.start, end: window.start + edited.expression.length }, shownOf: text });
}

/** A long pasted line: it replaces the selection without passing through the field. */
export function insertPasted(state: WidgetState, field: FieldSnapshot, line: string): void {
  const source = sourceOfField(field, state);
  const text = canonicalText(line, state.preferences, SOURCE_OPTIONS);
  replaceExpression(
    state,
    source.text.slice(0, source.start) + text + source.text.slice(source.end),
    source.start + text.length,
  );
}

/** Text from a key chord: it replaces the selection, or goes in at the caret. */
export function insertText(state: WidgetState, field: FieldSnapshot, text: string): void {
  const source = sourceOfField(field, state);
  const inserted = insertAtCaret(source.text, text, source.start, source.end, {
    cursorAwareKeypad: true,
    selectionReplacement: true,
  });
  replaceExpression(state, inserted.expression, inserted.caret);
}

/**
 * Wraps the selection, or the whole line when nothing is selected, in parentheses; the caret
 * goes after the closing one. Answers false when there was nothing to wrap.
 */
export function parenthesize(state: WidgetState, field: FieldSnapshot): boolean {
  const source = sourceOfField(field, state);
  // The one line is a document of one line: its selection, or the line.
  const wrapped = parenthesizeText(source.text, source.start, source.end, true);
  if (!wrapped.changed) return false;
  const caret = source.start === source.end ? wrapped.text.length : source.end + 2;
  replaceExpression(state, wrapped.text, caret);
  return true;
}

/** The expression as a percentage; nothing for a blank one. */
export function percent(state: WidgetState): boolean {
  const text = percentText(state.source);
  if (text === '') return false;
  replaceExpression(state, text);
  return true;
}

export function clearExpression(state: WidgetState): void {
  replaceExpression(state, '', 0);
}

/** Inserts "ans" while the previous result is used; otherwise says why not. Answers whether it went in. */
export function insertAns(state: WidgetState, field: FieldSnapshot): boolean {
  if (!state.preferences.automaticAns) {
    patchWidget(state, { error: ANS_SWITCHED_OFF });
    return false;
  }
  insertText(state, field, 'ans');
  return true;
}

/**
 * The expression to evaluate: the source text, or, while a composition is still open or the
 * source is empty, the field's own text read from scratch.
 */
export function expressionToEvaluate(state: WidgetState, field: FieldSnapshot): string {
  const source = state.source.trim();
  if (!state.composing && source !== '') return source;
  const part = canonicalizeInput(field.value, state.preferences, SOURCE_OPTIONS).text;
  return withPart(state.source, heldPart(state), part).trim();
}
