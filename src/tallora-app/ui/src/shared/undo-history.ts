// The undo history of one text editor, kept as the editor's canonical text: the page rewrites
// its fields (localised separators, keypad insertion, transforms), which empties the browser's
// own history, so each editor keeps this one and steps through it itself.
//
// Typed characters join the step before them the way a text editor groups them: one run of
// typing is one step, and the run ends at a pause, a caret moved elsewhere, a switch between
// typing and deleting, a word begun after white space, or any other kind of edit. Every other
// edit (paste, cut, keypad insertion, a transform, a completion, a recall) is a step of its own.

/** An editor's text with its selection, in canonical positions. */
export interface UndoSnapshot {
  text: string;
  start: number;
  end: number;
}

/** How an edit joins the history: typed text and typed deletions group into runs. */
export type EditKind = 'insert' | 'delete-backward' | 'delete-forward' | 'replace';

export interface UndoLimits {
  /** Most steps kept; the oldest go first. */
  steps: number;
  /** Most characters kept over all steps (a few large pastes must not hold the memory). */
  characters: number;
  /** A pause longer than this between two key presses ends a run of typing. */
  pauseMs: number;
}

export const DEFAULT_UNDO_LIMITS: UndoLimits = { steps: 200, characters: 16_000_000, pauseMs: 1000 };

interface Run {
  kind: EditKind;
  /** When the run's last key was pressed. */
  time: number;
  /** Whether the run has typed white space: a word begun after it starts a new step. */
  spaced: boolean;
}

export interface UndoHistory {
  readonly limits: UndoLimits;
  /** Texts to go back to, oldest first. */
  past: string[];
  /** Texts undone, most recently undone last. */
  future: string[];
  /** The editor's text as last recorded, with the caret after that edit. */
  present: UndoSnapshot;
  run: Run | undefined;
  /** Characters held in `past` and `future`. */
  held: number;
}

export function createUndoHistory(initial: UndoSnapshot, limits: UndoLimits = DEFAULT_UNDO_LIMITS): UndoHistory {
  return { limits, past: [], future: [], present: { ...initial }, run: undefined, held: 0 };
}

/** Starts afresh from `snapshot` with nothing to undo or redo. */
export function resetHistory(history: UndoHistory, snapshot: UndoSnapshot): void {
  history.past = [];
  history.future = [];
  history.present = { ...snapshot };
  history.run = undefined;
  history.held = 0;
}

/** The kind of an edit the browser names by its input type (`InputEvent.inputType`). */
export function editKindOf(inputType: string): EditKind {
  switch (inputType) {
    case 'insertText':
    case 'insertLineBreak':
    case 'insertParagraph':
      return 'insert';
    case 'deleteContentBackward':
      return 'delete-backward';
    case 'deleteContentForward':
      return 'delete-forward';
    default:
      return 'replace';
  }
}

const isSpace = (character: string | undefined): boolean => character !== undefined && /\s/.test(character);

/**
 * Whether an edit from `present` to `after` continues the typing run: the same kind of key,
 * soon after the last one, one character at the caret with nothing selected before or after.
 */
function continuesRun(history: UndoHistory, after: UndoSnapshot, kind: EditKind, time: number): boolean {
  const { run, present } = history;
  if (!run || run.kind !== kind || kind === 'replace') return false;
  if (!(time - run.time >= 0 && time - run.time <= history.limits.pauseMs)) return false;
  if (present.start !== present.end || after.start !== after.end) return false;
  const grown = after.text.length - present.text.length;
  switch (kind) {
    case 'insert': {
      if (grown !== 1 || after.start !== present.end + 1) return false;
      // A word begun after typed white space is a new step.
      return !(run.spaced && !isSpace(after.text[after.start - 1]));
    }
    case 'delete-backward':
      return grown === -1 && after.start === present.end - 1;
    case 'delete-forward':
      return grown === -1 && after.start === present.end;
  }
  return false;
}

function pushPast(history: UndoHistory, text: string): void {
  if (history.past.at(-1) === text) return;
  history.past.push(text);
  history.held += text.length;
}

function dropFuture(history: UndoHistory): void {
  for (const text of history.future) history.held -= text.length;
  history.future = [];
}

/** Drops the oldest steps beyond the limits; the newest step always stays. */
function trim(history: UndoHistory): void {
  const { steps, characters } = history.limits;
  while (history.past.length > Math.max(1, steps) || (history.held > characters && history.past.length > 1)) {
    history.held -= history.past.shift()!.length;
  }
}

/**
 * Records an edit that left the editor at `after`. `before` is the text the edit started from
 * when the caller knows it: a change the history did not see (a page's own replacement of the
 * text) then becomes a step of its own instead of being lost. `time` is when the key that made
 * the edit was pressed.
 */
export function recordEdit(
  history: UndoHistory,
  after: UndoSnapshot,
  kind: EditKind,
  time: number,
  before?: string,
): void {
  if (before !== undefined && before !== history.present.text) {
    pushPast(history, history.present.text);
    history.present = { text: before, start: before.length, end: before.length };
    history.run = undefined;
  }
  if (after.text === history.present.text) {
    history.present = { ...after };
    return;
  }
  if (continuesRun(history, after, kind, time)) {
    const typed = after.text[after.start - 1];
    history.run = { ...history.run!, time, spaced: history.run!.spaced || (kind === 'insert' && isSpace(typed)) };
    history.present = { ...after };
    dropFuture(history);
    return;
  }
  pushPast(history, history.present.text);
  dropFuture(history);
  history.present = { ...after };
  history.run =
    kind === 'replace' ? undefined : { kind, time, spaced: kind === 'insert' && isSpace(after.text[after.start - 1]) };
  trim(history);
}

/** Where two texts differ: the common start, and the lengths of the differing middles. */
function changedSpan(from: string, to: string): { at: number; fromLength: number; toLength: number } {
  let at = 0;
  const shorter = Math.min(from.length, to.length);
  while (at < shorter && from.charCodeAt(at) === to.charCodeAt(at)) at += 1;
  let tail = 0;
  while (tail < shorter - at && from.charCodeAt(from.length - 1 - tail) === to.charCodeAt(to.length - 1 - tail))
    tail += 1;
  return { at, fromLength: from.length - at - tail, toLength: to.length - at - tail };
}

/**
 * The selection after going back from `from` to `to`: where the undone edit was. Undone typing
 * leaves the caret where the typing began; deleted text comes back with the caret after it, as
 * it stood before a backspace; replaced text comes back selected.
 */
export function undoSelection(from: string, to: string): { start: number; end: number } {
  const { at, fromLength, toLength } = changedSpan(from, to);
  if (toLength === 0) return { start: at, end: at };
  if (fromLength === 0) return { start: at + toLength, end: at + toLength };
  return { start: at, end: at + toLength };
}

/** The selection after redoing from `from` to `to`: the caret after the redone edit. */
export function redoSelection(from: string, to: string): { start: number; end: number } {
  const { at, toLength } = changedSpan(from, to);
  return { start: at + toLength, end: at + toLength };
}

/**
 * One step back from the editor's `current` state; undefined when there is nothing to undo.
 * A change the history did not see is itself the step undone.
 */
export function undo(history: UndoHistory, current: UndoSnapshot): UndoSnapshot | undefined {
  if (current.text !== history.present.text) recordEdit(history, current, 'replace', Number.NaN);
  const text = history.past.pop();
  if (text === undefined) return undefined;
  history.held -= text.length;
  const from = history.present.text;
  history.future.push(from);
  history.held += from.length;
  history.present = { text, ...undoSelection(from, text) };
  history.run = undefined;
  return { ...history.present };
}

/**
 * One step forward again; undefined when nothing was undone, or when the editor was changed
 * since (an edit after an undo drops what could have been redone).
 */
export function redo(history: UndoHistory, current: UndoSnapshot): UndoSnapshot | undefined {
  if (current.text !== history.present.text) {
    dropFuture(history);
    return undefined;
  }
  const text = history.future.pop();
  if (text === undefined) return undefined;
  history.held -= text.length;
  const from = history.present.text;
  pushPast(history, from);
  history.present = { text, ...redoSelection(from, text) };
  history.run = undefined;
  return { ...history.present };
}
