// The widget's state and the rules that change it, apart from the page: the terms rule of its
// field, browsing its own history, which evaluation answer may be shown, what is copied, and
// what a change of preferences re-applies to the page root.
import type { DeepReadonly } from '../shared/deep-readonly';
import type { CalculationResponse, TapeEntry } from '../shared/native/records';
import { defaultPreferences, type UiPreferences } from '../shared/preferences-model';
import { termsNeeded } from '../shared/terms';
import { resolveTheme, type ResolvedTheme } from '../shared/theme';
import { fieldWindow, type TextWindow } from '../shared/long-text';

/** One widget's fields; the page holds one record for its whole life. */
interface WidgetFields {
  /** The preferences in force: the defaults until the boot has read them. */
  preferences: UiPreferences;
  /** Whether the preferences are known; until then key sounds stay off. */
  loaded: boolean;
  /** The expression in source form: "." as decimal point, no group separators, "×" for "*". */
  source: string;
  /** The caret in `source`. */
  caret: number;
  /** The part of `source` the field holds (all of it unless it is long), and of which text. */
  shown: TextWindow;
  shownOf: string;
  /** Earlier calculations, newest first: the saved tape read at boot, then the widget's own. */
  tape: TapeEntry[];
  /** -1 while editing the draft; otherwise the tape entry shown. */
  browseIndex: number;
  /** The source text as it was when browsing started. */
  draft: string;
  /** An input-method composition is in progress. */
  composing: boolean;
  /** Raised by every evaluation and every new text: only the answer to the latest is shown. */
  evaluation: number;
  /** `copy_text` of the result shown. */
  copyText: string;
  /** The result shown; empty for none. */
  result: string;
  /** "ready" with a result, "error" after a failed calculation, empty before either. */
  resultState: '' | 'ready' | 'error';
  /** The error line; empty for none. */
  error: string;
  /** Whether the shortcut list is open. */
  shortcutsOpen: boolean;
}

/** One widget's state as the page reads it: `patchWidget` and the rules below change it. */
export type WidgetState = DeepReadonly<WidgetFields>;

export function createWidgetState(preferences: UiPreferences = defaultPreferences()): WidgetState {
  return {
    preferences,
    loaded: false,
    source: '',
    caret: 0,
    shown: { start: 0, end: 0 },
    shownOf: '',
    tape: [],
    browseIndex: -1,
    draft: '',
    composing: false,
    evaluation: 0,
    copyText: '',
    result: '',
    resultState: '',
    error: '',
    shortcutsOpen: false,
  };
}

/** The one way to change the state: merges the patch. The page draws what it changed. */
export function patchWidget(state: WidgetState, patch: Partial<WidgetState>): void {
  Object.assign(state, patch);
}

// ---------------------------------------------------------------------------------------
// The field

export const PLACEHOLDER = 'Calculate';
export const TERMS_PLACEHOLDER = 'Agree to the Terms in Tallora first';

/** Whether the field takes input, and what it says while empty. */
export interface InputGate {
  disabled: boolean;
  placeholder: string;
}

/** The field stays shut until the preferences are read and say the current terms were agreed to. */
export function inputGate(state: Pick<WidgetState, 'preferences' | 'loaded'>): InputGate {
  return !state.loaded || termsNeeded(state.preferences.acceptedTermsVersion)
    ? { disabled: true, placeholder: TERMS_PLACEHOLDER }
    : { disabled: false, placeholder: PLACEHOLDER };
}

/** The part of the source text the field holds: as last drawn, or all of a text not drawn yet. */
export function heldPart(state: Pick<WidgetState, 'source' | 'shown' | 'shownOf'>): TextWindow {
  return state.source === state.shownOf ? state.shown : { start: 0, end: state.source.length };
}

/** The part of the source text the field is to hold now, around the caret. */
export function fieldPart(state: WidgetState): TextWindow {
  patchWidget(state, {
    shown: fieldWindow(state.source, state.caret, state.source === state.shownOf ? state.shown : undefined),
    shownOf: state.source,
  });
  return state.shown;
}

/** Removes the result and its copy text. */
export function clearResult(state: WidgetState): void {
  patchWidget(state, { result: '', copyText: '', resultState: '' });
}

/**
 * Shows a new expression with its caret (the end by default): the error line and the result
 * go, since they belonged to the old one, and so does the answer still on its way for the old
 * one. Browsing is left as it is; see `replaceExpression`.
 */
export function setExpression(state: WidgetState, text: string, caret: number = text.length): void {
  patchWidget(state, { source: text, caret: Math.min(Math.max(caret, 0), text.length), error: '' });
  clearResult(state);
  patchWidget(state, { evaluation: state.evaluation + 1 });
}

/** A new expression from an edit or a command: the user is editing the draft again. */
export function replaceExpression(state: WidgetState, text: string, caret: number = text.length): void {
  setExpression(state, text, caret);
  patchWidget(state, { browseIndex: -1 });
}

/** Whether an edit should be followed by an instant evaluation. */
export function wantsInstantEvaluation(state: WidgetState): boolean {
  return state.preferences.instantCalculation && state.source.trim() !== '';
}

// ---------------------------------------------------------------------------------------
// History

/** Earlier (+1) or later (-1) in the tape. */
export type BrowseStep = 1 | -1;

/**
 * One step through the tape: the first step back keeps the source text as the draft, and
 * stepping forward past the newest entry brings it back. Answers false, changing nothing, at
 * either end.
 */
export function browseTape(state: WidgetState, step: BrowseStep): boolean {
  const index = state.browseIndex + step;
  if (index < -1 || index >= state.tape.length) return false;
  if (state.browseIndex === -1) patchWidget(state, { draft: state.source });
  setExpression(state, index === -1 ? state.draft : state.tape[index]!.expression);
  patchWidget(state, { browseIndex: index });
  return true;
}

// ---------------------------------------------------------------------------------------
// Evaluation

/** One evaluation in flight. */
export interface EvaluationRequest {
  /** The evaluation number it was given. */
  number: number;
  /** The expression sent. */
  input: string;
  /** A preview as the user types, or a calculation the user asked for. */
  instant: boolean;
}

/**
 * Starts an evaluation of `input`: answers the request to send, or undefined when there is
 * nothing to evaluate (a calculation of nothing clears the result).
 */
export function startEvaluation(state: WidgetState, input: string, instant: boolean): EvaluationRequest | undefined {
  if (input === '') {
    if (!instant) clearResult(state);
    return undefined;
  }
  patchWidget(state, { evaluation: state.evaluation + 1 });
  return { number: state.evaluation, input, instant };
}

/** Whether the answer to `request` may still be shown. */
export function isLatest(state: WidgetState, request: EvaluationRequest): boolean {
  return request.number === state.evaluation;
}

/**
 * Takes the answer to `request`. A calculation always goes onto the tape, even when a newer
 * evaluation or a new text has come since (the calculation happened, and the native side has
 * taken its value as `ans`); only the answer to the latest is shown. Answers whether it was shown.
 */
export function acceptAnswer(state: WidgetState, request: EvaluationRequest, answer: CalculationResponse): boolean {
  const latest = isLatest(state, request);
  if (!request.instant) {
    const entry: TapeEntry = {
      expression: request.input,
      canonical: answer.canonical_text,
      displayed: answer.displayed_text,
      exact: answer.exact,
      rounded: answer.rounded,
    };
    patchWidget(state, { tape: [entry, ...state.tape] });
    // While browsing, keep showing the same entry: it has moved one place back.
    if (!latest && state.browseIndex >= 0) patchWidget(state, { browseIndex: state.browseIndex + 1 });
  }
  if (!latest) return false;
  patchWidget(state, { error: '', copyText: answer.copy_text, result: answer.displayed_text, resultState: 'ready' });
  if (!request.instant) patchWidget(state, { browseIndex: -1 });
  return true;
}

/** Takes the failure of `request`: a latest calculation shows it; previews never do. */
export function acceptFailure(state: WidgetState, request: EvaluationRequest, message: string): boolean {
  if (!isLatest(state, request) || request.instant) return false;
  clearResult(state);
  patchWidget(state, { error: message, resultState: 'error' });
  return true;
}

// ---------------------------------------------------------------------------------------
// Copying

/** What a copy puts on the clipboard: the shown result or the copy text, as the user chose. */
export function textToCopy(state: Pick<WidgetState, 'preferences' | 'result' | 'copyText'>): string {
  return state.preferences.copyPolicy === 'displayed' ? state.result : state.copyText;
}

/** Whether Mod+C has something of the widget's own to copy; otherwise the key keeps its default. */
export function hasResultToCopy(state: Pick<WidgetState, 'result' | 'copyText'>): boolean {
  return state.result !== '' || state.copyText !== '';
}

// ---------------------------------------------------------------------------------------
// Preferences

/** The attributes the widget writes on its page root. */
export interface RootAttributes {
  theme: ResolvedTheme;
  fontTheme: string;
  motion: string;
}

/** The page root's attributes for these preferences and system colour scheme. */
export function rootAttributes(preferences: UiPreferences, systemDark: boolean): RootAttributes {
  return {
    theme: resolveTheme(preferences.theme, systemDark),
    fontTheme: preferences.fontTheme,
    motion: preferences.motion,
  };
}

/** Puts new preferences in force; from then on they are known. */
export function takePreferences(state: WidgetState, preferences: UiPreferences): void {
  patchWidget(state, { preferences, loaded: true });
}
