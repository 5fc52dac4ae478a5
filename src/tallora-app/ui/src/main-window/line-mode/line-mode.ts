// Line mode: a document of calculations, one per line, with each line's result in a gutter beside
// it, the error of the line being worked on, the defined variables and a result bar.
import { constantSearchText } from '../../settings/constants-browser/model';
import { constantsCatalog, onConstantsCatalog } from '../../shared/constants-catalog';
import { parenthesizeText, recoverySuggestion } from '../../shared/editing';
import { createDocumentHighlighter, learnConstantIdentifiers } from '../highlight';
import { copyText, requireElement } from '../../shared/dom';
import { describeError } from '../../shared/native/failures';
import { evaluateDocumentLines } from '../../shared/native/ipc';
import {
  CALCULATED_LINES,
  definedVariables,
  documentLine,
  firstDocumentLines,
  isNoteOrBlankLine,
  lineErrorText,
  lineIndexAt,
  lineStatus,
  requestedLines,
  splitDocumentLines,
  uncalculatedResults,
  valueCopyText,
  type LineStatus,
} from './document';
import { createCompletion, insertAtOffset, type Completion } from './completion';
import { blockMarkup, childOfLine, echoSpot, firstLineOf, snapToChild, splitRows } from './echo-rows';
import { createDocumentEvaluation, type DocumentEvaluation } from './evaluation';
import { isReplacingText, replaceFieldText } from './insert';
import { bindPageInsertion } from '../../shared/page-insertion';
import { gutterCell, gutterCells, valueCellLabel, variablesCountText, variablesMarkup, widestCells } from './markup';
import type { LineResult } from '../../shared/native/records';
import { patchRows, patchRowsInPlace } from './patch';
import { canonicalDocument, canonicalPart, localizedDocument, localizedPart, type ConvertedDocument } from './text';
import { lineCount, lineWindow, linesOf, spanOffsets, withLines, WHOLE_LINES, type LineSpan } from './line-window';
import { notify } from '../../shared/notice';
import { documentBoundFailure } from '../../shared/text-bounds';
import {
  flushState,
  setDocument,
  setPreferences,
  state,
  updateState,
  withBusy,
  type PageState,
} from '../../shared/store';
import {
  createUndoHistory,
  editKindOf,
  recordEdit,
  redo,
  undo,
  type EditKind,
  type UndoHistory,
} from '../../shared/undo-history';
import { undoKeyAction, type UndoKey } from '../../shared/undo-keys';
import { pageSignal } from '../../shared/page-signal';
import { beforePaint } from '../../shared/frames';

export { highlightDocument, highlightExpression, tokenClass } from '../highlight';
export { lineModeMarkup, lineModeMarkup as lineModePanelMarkup } from './markup';

const COPY_FEEDBACK_MS = 1400;
const CHIP_TITLE = 'Click to apply fix to focused line';

interface Elements {
  input: HTMLTextAreaElement;
  /** The card that scrolls the document. */
  card: HTMLElement;
  echo: HTMLElement;
  gutter: HTMLElement;
  /** Holds the widest cells, out of sight, to size the gutter. */
  gutterProbe: HTMLElement;
  errorBox: HTMLElement;
  error: HTMLElement;
  chip: HTMLButtonElement;
  copy: HTMLButtonElement;
  handle: HTMLButtonElement;
  count: HTMLElement;
  variables: HTMLElement;
  strip: HTMLElement;
}

let elements: Elements | undefined;
let evaluation: DocumentEvaluation | undefined;
let completion: Completion | undefined;
let composing = false;
/** The result bar follows the focused line from the first caret report until `resetLineStatus`. */
let followsFocus = false;
/** The line the caret left last, whose error shows while the focused line has none. */
let previousLine: number | undefined;
let copyFeedback: string | undefined;
let copyFeedbackTimer: ReturnType<typeof setTimeout> | undefined;
/** The markup of each row the echo and the gutter show, so that a redraw touches only new rows. */
const drawnEcho: string[] = [];
const drawnGutter: string[] = [];
const highlightRows = createDocumentHighlighter();
/** The document's undo history, made at the first edit from the document as it stood then. */
let history: UndoHistory | undefined;
/** When the editor's last key was pressed: typed runs are grouped by it. */
let keyTime: number | undefined;
/** The document as it was when an input-method composition began, and the lines the editor held. */
let composedFrom: string | undefined;
let composedWindow: LineSpan | undefined;
/** The lines of the document the editor holds, the document they are of and its line count. */
let shown: LineSpan = { start: 0, end: 1 };
let shownOf: string | undefined;
let shownCount = 1;
/** The selection (canonical positions) while the editor holds lines on screen away from it. */
let away: Selection | undefined;
/** The edit under way replaces all of a long document (its whole text was selected). */
let replacingWhole = false;
/** A pointer is down on the editor: its selection may be growing, so the window stays. */
let pointerDown = false;

interface Selection {
  start: number;
  end: number;
  backward: boolean;
}

function lines(): string[] {
  return splitDocumentLines(state.document);
}

function localized(text: string): ConvertedDocument {
  return localizedDocument(text, state.preferences);
}

// ---------------------------------------------------------------------------------------
// Evaluation

/** Evaluates the document at once; answers when its results are shown (or were superseded). */
export function evaluateDocumentNow(): Promise<void> {
  return (evaluation ??= createEvaluation()).evaluateNow();
}

/** Evaluates the document once the current task is done: the edits of one turn send one request. */
export function scheduleDocumentEvaluation(): void {
  (evaluation ??= createEvaluation()).schedule();
}

function markOnce(name: string): void {
  performance.mark(name);
  performance.clearMarks(name);
}

function createEvaluation(): DocumentEvaluation {
  return createDocumentEvaluation({
    lines,
    evaluate: (documentLines) =>
      withBusy(async () => {
        // The keystroke benchmark splits its time at these marks and the one after the results
        // (through an observer: the timeline keeps every mark until it is cleared, so each goes
        // once it is made).
        markOnce('tallora-line-request');
        try {
          const sent = requestedLines(documentLines);
          const results = await evaluateDocumentLines(sent, state.preferences);
          // An answer of another length than asked is applied as it came.
          return results.length === sent.length ? uncalculatedResults(results, documentLines.length) : results;
        } finally {
          markOnce('tallora-line-answer');
        }
      }),
    applyResults: (results) => {
      updateState({ lineResults: results });
      markOnce('tallora-line-results');
    },
    applyFailure: (failure) => {
      updateState({ lineResults: [] });
      notify(describeError(failure));
    },
    inLineMode: () => state.preferences.mode === 'line',
    announce: (text) => updateState({ status: text }),
  });
}

// ---------------------------------------------------------------------------------------
// Editing

/** Notes in the undo history an edit that took the document from `before` to where it is now. */
function recordDocumentEdit(before: string, start: number, end: number, kind: EditKind, time: number): void {
  history ??= createUndoHistory({ text: before, start: before.length, end: before.length });
  recordEdit(history, { text: state.document, start, end }, kind, time, before);
}

// ---------------------------------------------------------------------------------------
// The editor's window of a long document

/** Whether the field's selection of all it holds stands for the whole of a longer document. */
function selectsWholeDocument(input: HTMLTextAreaElement): boolean {
  return (
    (shown.start > 0 || shown.end < shownCount) &&
    input.value !== '' &&
    input.selectionStart === 0 &&
    input.selectionEnd === input.value.length
  );
}

/** The field's selection in canonical positions of the whole document. */
function fieldSelection(input: HTMLTextAreaElement): Selection {
  if (away) return away;
  const document = state.document;
  if (selectsWholeDocument(input)) return { start: 0, end: document.length, backward: false };
  const base = shownOf === document ? spanOffsets(document, shown).start : 0;
  const part = canonicalPart(input.value, state.preferences);
  return {
    start: base + part.position(input.selectionStart),
    end: base + part.position(input.selectionEnd),
    backward: input.selectionDirection === 'backward',
  };
}

/** The document line at the field's position `at`. */
function fieldLine(input: HTMLTextAreaElement, at: number): number {
  return (shownOf === state.document ? shown.start : 0) + lineIndexAt(input.value, at);
}

/** The lines holding a selection of the document. */
function selectionLines(selection: Selection): LineSpan {
  const document = state.document;
  const start = lineIndexAt(document, selection.start);
  const end = selection.end === selection.start ? start : lineIndexAt(document, selection.end);
  return { start, end: end + 1 };
}

/**
 * Makes the field hold lines `span` of the document, placed over their rows, with `selection`
 * (canonical positions) when it lies within them; one outside them is kept aside until a key
 * or the focus brings it back.
 */
function showWindow(input: HTMLTextAreaElement, span: LineSpan, selection?: Selection): void {
  const document = state.document;
  const { start } = spanOffsets(document, span);
  const part = linesOf(document, span);
  const display = localizedPart(part, state.preferences);
  shown = span;
  shownOf = document;
  shownCount = lineCount(document);
  // Where the field's text starts in the document, for whoever reads the field from outside.
  input.dataset.firstLine = String(span.start);
  if (input.value !== display.text) input.value = display.text;
  drawEcho();
  placeField();
  if (selection) {
    const inside = selection.start >= start && selection.end <= start + part.length;
    away = inside ? undefined : selection;
    if (inside) {
      input.setSelectionRange(
        display.position(selection.start - start),
        display.position(selection.end - start),
        selection.backward ? 'backward' : 'forward',
      );
    } else input.setSelectionRange(0, 0);
  }
  input.classList.toggle('is-away', away !== undefined);
}

/** The window for lines `need` of the document, the current one when it still serves. */
function windowFor(need: LineSpan, keep = true): LineSpan {
  const next = lineWindow(shownCount, need, keep && shownOf === state.document ? shown : undefined, snapToChild);
  return next.start === shown.start && next.end === shown.end && shownOf === state.document ? shown : next;
}

/** Moves the window when the caret or the selection came near its edges. */
function keepSelectionInWindow(input: HTMLTextAreaElement): void {
  if (composing || away) return;
  const next = windowFor({
    start: fieldLine(input, input.selectionStart),
    end: fieldLine(input, input.selectionEnd) + 1,
  });
  if (next !== shown) showWindow(input, next, fieldSelection(input));
}

/** Brings back the selection that the window left aside. */
function bringBackSelection(input: HTMLTextAreaElement): void {
  if (!away || composing) return;
  const selection = away;
  away = undefined;
  showWindow(input, windowFor(selectionLines(selection), false), selection);
}

/** Shows the document afresh (changed other than in the editor) with the caret at `caret`. */
function showDocumentAt(input: HTMLTextAreaElement, selection: Selection): void {
  away = undefined;
  shownCount = lineCount(state.document);
  showWindow(input, lineWindow(shownCount, selectionLines(selection), undefined, snapToChild), selection);
}

/**
 * Places the field over the rows of the lines it holds: the rows above and below it keep their
 * heights while it is typed in, so this is needed only when the window moves or the rows are
 * laid out anew.
 */
function placeField(): void {
  if (!elements) return;
  const { input, echo } = elements;
  const style = input.style;
  if (shown.start === 0 && shown.end >= shownCount) {
    for (const property of ['top', 'bottom', 'height', 'padding-top', 'padding-bottom']) style.removeProperty(property);
    return;
  }
  const first = echo.children[childOfLine(shown.start)] as HTMLElement | undefined;
  const last = echo.children[childOfLine(shown.end - 1)] as HTMLElement | undefined;
  const layers = input.parentElement;
  if (!first || !last || !layers) return;
  const top = shown.start === 0 ? 0 : first.offsetTop;
  const bottom = shown.end >= shownCount ? 0 : layers.clientHeight - (last.offsetTop + last.offsetHeight);
  style.setProperty('top', `${top}px`);
  style.setProperty('bottom', `${Math.max(0, bottom)}px`);
  style.setProperty('height', 'auto');
  if (shown.start > 0) style.setProperty('padding-top', '0');
  else style.removeProperty('padding-top');
  if (shown.end < shownCount) style.setProperty('padding-bottom', '0');
  else style.removeProperty('padding-bottom');
}

/** The lines the card shows now. */
function linesOnScreen(): LineSpan | undefined {
  if (!elements) return undefined;
  const { card, echo } = elements;
  const rows = echo.children;
  if (rows.length === 0) return undefined;
  const top = card.getBoundingClientRect().top - echo.getBoundingClientRect().top;
  const bottom = top + card.clientHeight;
  // The first child that reaches below the top, and the first that starts below the bottom.
  const firstBelow = (y: number, reach: boolean): number => {
    let low = 0;
    let high = rows.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      const row = rows[middle] as HTMLElement;
      const edge = reach ? row.offsetTop + row.offsetHeight : row.offsetTop;
      if (edge > y) high = middle;
      else low = middle + 1;
    }
    return low;
  };
  const first = firstBelow(top, true);
  const after = firstBelow(bottom, false);
  return { start: firstLineOf(first), end: Math.max(firstLineOf(first) + 1, Math.min(shownCount, firstLineOf(after))) };
}

/** After a scroll, the window follows the lines on screen, with the selection when it is near. */
function followScroll(): void {
  if (gutterWaiting) patchGutter(nearLines());
  if (!elements || composing || pointerDown || shownCount <= WHOLE_LINES || shownOf !== state.document) return;
  const { input } = elements;
  const screen = linesOnScreen();
  if (!screen) return;
  const selection = fieldSelection(input);
  const selected = selectionLines(selection);
  const both = { start: Math.min(screen.start, selected.start), end: Math.max(screen.end, selected.end) };
  // The selection comes along while it is near what is on screen; else it waits aside.
  const need = both.end - both.start <= 2 * (screen.end - screen.start) + 40 ? both : screen;
  const next = windowFor(need);
  if (next !== shown) showWindow(input, next, selection);
}

/** Lines a page key may move the caret: a screen's height of the smallest rows. */
function pageLines(): number {
  return Math.ceil((elements?.card.ownerDocument.defaultView?.innerHeight ?? 1000) / 12) + 1;
}

/**
 * Before a key moves the caret, the window takes the lines it moves to. Ctrl+Home and Ctrl+End
 * without Shift go straight to the start or end of the document. Answers whether it took the key.
 */
function windowBeforeKey(input: HTMLTextAreaElement, event: KeyboardEvent): boolean {
  if (composing || event.isComposing || shownCount <= WHOLE_LINES) return false;
  if (['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'Super', 'Hyper', 'CapsLock'].includes(event.key)) return false;
  bringBackSelection(input);
  const control = event.ctrlKey || event.metaKey;
  const backward = input.selectionDirection === 'backward';
  const focus = fieldLine(input, backward ? input.selectionStart : input.selectionEnd);
  const anchor = fieldLine(input, backward ? input.selectionEnd : input.selectionStart);
  let target: number | undefined;
  if (event.key === 'ArrowUp' || event.key === 'ArrowLeft') target = focus - 1;
  else if (event.key === 'ArrowDown' || event.key === 'ArrowRight') target = focus + 1;
  else if (event.key === 'PageUp') target = focus - pageLines();
  else if (event.key === 'PageDown') target = focus + pageLines();
  else if (control && (event.key === 'Home' || event.key === 'End')) {
    target = event.key === 'Home' ? 0 : shownCount - 1;
    if (!event.shiftKey) {
      const document = state.document;
      const at = event.key === 'Home' ? 0 : document.length;
      event.preventDefault();
      showDocumentAt(input, { start: at, end: at, backward: false });
      revealCaret();
      trackFocusedLine();
      return true;
    }
  }
  if (target === undefined) return false;
  target = Math.max(0, Math.min(shownCount - 1, target));
  const next = windowFor({
    start: Math.min(anchor, focus, target),
    end: Math.max(anchor, focus, target) + 1,
  });
  if (next !== shown) showWindow(input, next, fieldSelection(input));
  return false;
}

/** Stores the field's text as the canonical document and writes it back localised, caret kept. */
function takeFieldText(input: HTMLTextAreaElement, kind: EditKind = 'replace', time = performance.now()): void {
  const part = canonicalPart(input.value, state.preferences);
  const partLines = lineCount(part.text);
  if (composing) {
    // The field is left alone while the input method works; what is stored is canonical still.
    const from = composedFrom ?? state.document;
    const span = composedWindow ?? shown;
    const document = withLines(from, span, part.text);
    setDocument(document);
    shown = { start: span.start, end: span.start + partLines };
    shownOf = document;
    shownCount = lineCount(document);
  } else {
    const before = composedFrom ?? state.document;
    // A field not yet written since the document changed elsewhere holds it whole.
    const current = shownOf === before;
    const span = composedWindow ?? (replacingWhole || !current ? { start: 0, end: lineCount(before) } : shown);
    composedFrom = undefined;
    composedWindow = undefined;
    replacingWhole = false;
    const base = spanOffsets(before, span).start;
    const start = base + part.position(input.selectionStart);
    const end = base + part.position(input.selectionEnd);
    const document = withLines(before, span, part.text);
    setDocument(document);
    recordDocumentEdit(before, start, end, kind, time);
    const count = (current ? shownCount : lineCount(before)) - (span.end - span.start) + partLines;
    const whole = span.start === 0 && span.end >= (current ? shownCount : count);
    shown = { start: span.start, end: span.start + partLines };
    shownOf = document;
    shownCount = count;
    const display = localizedPart(part.text, state.preferences);
    if (input.value !== display.text) {
      input.value = display.text;
      input.setSelectionRange(display.position(start - base), display.position(end - base));
    }
    drawEcho();
    if (whole) placeField();
    keepSelectionInWindow(input);
  }
  drawEcho();
  trackFocusedLine();
  void completion?.update(true);
  scheduleDocumentEvaluation();
}

/** From this length on, a typed key that the page would write back goes in localised at once. */
const LOCALIZED_TYPING_FROM = 100_000;

/**
 * In a long document, typing that the page would at once write back otherwise (a digit that
 * moves the group separators) goes into the field already localised, in one change: every change
 * of a text area lays out all of its text again, and a long document would pay for it twice. (In
 * a short one the browser's own typing and a rewrite cost less than doing it here.) The input
 * event follows as for any typing. Answers whether it took the key.
 */
function typeLocalized(input: HTMLTextAreaElement, event: InputEvent): boolean {
  if (composing || event.isComposing || event.inputType !== 'insertText' || !event.data) return false;
  const value = input.value;
  if (value.length < LOCALIZED_TYPING_FROM) return false;
  const start = Math.min(input.selectionStart, input.selectionEnd);
  const end = Math.max(input.selectionStart, input.selectionEnd);
  const typed = value.slice(0, start) + event.data + value.slice(end);
  const canonical = canonicalDocument(typed, state.preferences);
  const display = localized(canonical.text);
  if (display.text === typed) return false;
  const caret = display.position(canonical.position(start + event.data.length));
  // Only the span that differs is replaced.
  let head = 0;
  const shorter = Math.min(value.length, display.text.length);
  while (head < shorter && value.charCodeAt(head) === display.text.charCodeAt(head)) head += 1;
  let tail = 0;
  while (
    tail < shorter - head &&
    value.charCodeAt(value.length - 1 - tail) === display.text.charCodeAt(display.text.length - 1 - tail)
  ) {
    tail += 1;
  }
  event.preventDefault();
  input.setRangeText(display.text.slice(head, display.text.length - tail), head, value.length - tail);
  input.setSelectionRange(caret, caret);
  input.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText', data: event.data }));
  return true;
}

/**
 * A paste or a drop that would take the document over the native side's bounds is refused at
 * once with the bound's message, before the field has taken it in.
 */
function refuseOverBound(input: HTMLTextAreaElement, event: ClipboardEvent | DragEvent): void {
  const dropped = 'dataTransfer' in event;
  const data = dropped ? event.dataTransfer : event.clipboardData;
  const text = (data?.getData('text/plain') ?? '').replace(/\r\n?/g, '\n');
  if (text === '') return;
  const value = input.value;
  // A drop goes in beside the selection; a paste replaces it.
  const start = dropped ? value.length : Math.min(input.selectionStart, input.selectionEnd);
  const end = dropped ? value.length : Math.max(input.selectionStart, input.selectionEnd);
  const part = value.slice(0, start) + text + value.slice(end);
  // The field may hold a window of the document: the bounds are the whole document's.
  const whole = !dropped && selectsWholeDocument(input);
  let after = part;
  if (whole) after = text;
  else if (shown.start > 0 || shown.end < shownCount) after = withLines(localized(state.document).text, shown, part);
  // The document is sent without the group separators the field shows.
  const failure = documentBoundFailure(after) && documentBoundFailure(canonicalDocument(after, state.preferences).text);
  if (!failure) return;
  event.preventDefault();
  notify(failure);
}

/** One step back or forward in the undo history; an undo is an edit like any other. */
function stepHistory(input: HTMLTextAreaElement, key: UndoKey): void {
  if (composing) return;
  const selection = fieldSelection(input);
  const current = { text: state.document, start: selection.start, end: selection.end };
  history ??= createUndoHistory(current);
  const next = key === 'undo' ? undo(history, current) : redo(history, current);
  if (!next) return;
  setDocument(next.text);
  showDocumentAt(input, { start: next.start, end: next.end, backward: false });
  revealCaret();
  trackFocusedLine();
  void completion?.update(true);
  scheduleDocumentEvaluation();
}

/** Follows the caret's line: the result bar switches to it and the line left behind is noted. */
function trackFocusedLine(): void {
  const input = elements?.input;
  if (!input) return;
  const firstReport = !followsFocus;
  followsFocus = true;
  const line = away ? lineIndexAt(state.document, away.start) : fieldLine(input, input.selectionStart);
  if (line !== state.focusedLine) {
    previousLine = state.focusedLine;
    updateState({ focusedLine: line });
  } else if (firstReport) {
    updateState({});
  }
}

/** Inserts `text` at the Line-mode caret, replacing any selection, as one undoable edit. */
export function insertAtLineCaret(text: string): void {
  const input = elements?.input;
  if (!input) return;
  bringBackSelection(input);
  replaceFieldText(input, input.selectionStart, input.selectionEnd, text, 'insertText');
  revealCaret();
}

/** Wraps the caret's line, or the selection, in parentheses as one undoable edit. */
export function parenthesizeLine(): void {
  const input = elements?.input;
  if (!input) return;
  bringBackSelection(input);
  const text = input.value;
  const start = Math.min(input.selectionStart, input.selectionEnd);
  const end = Math.max(input.selectionStart, input.selectionEnd);
  const wrapped = parenthesizeText(text, start, end, true);
  if (!wrapped.changed) return;
  const spanStart = start === end ? text.lastIndexOf('\n', start - 1) + 1 : start;
  const lineEnd = text.indexOf('\n', start);
  const spanEnd = start === end ? (lineEnd === -1 ? text.length : lineEnd) : end;
  replaceFieldText(input, spanStart, spanEnd, `(${text.slice(spanStart, spanEnd)})`, 'insertReplacementText');
  input.setSelectionRange(wrapped.start, wrapped.end);
  trackFocusedLine();
}

/** Brings the caret's line into view; placing the caret from a script does not. */
function revealCaret(): void {
  if (!elements) return;
  drawEcho();
  const { input, echo } = elements;
  const spot = echoSpot(echo, input.value, input.selectionEnd, shown.start);
  if (!spot) return;
  // jsdom, where the page's logic is tested, lays nothing out and has no scrolling.
  if (spot.element.classList.contains('line-row')) {
    spot.element.scrollIntoView?.({ block: 'nearest' });
    return;
  }
  // In a block of lines after the rows, a mark at the caret is what comes into view.
  const mark = echo.ownerDocument.createElement('span');
  insertAtOffset(spot.element, spot.offset, mark);
  mark.scrollIntoView?.({ block: 'nearest' });
  mark.remove();
  spot.element.normalize();
}

/** Focuses the editor with the caret after the last character. */
export function focusLineEnd(): void {
  const input = elements?.input;
  if (!input) return;
  // A panel the state has just shown must be drawn before its editor takes the focus.
  flushState();
  input.focus();
  const end = state.document.length;
  showDocumentAt(input, { start: end, end, backward: false });
  revealCaret();
}

export function closeCompletion(): void {
  completion?.close();
}

/** The result bar shows the latest result again instead of the focused line's. */
export function resetLineStatus(): void {
  followsFocus = false;
  endCopyFeedback();
}

// ---------------------------------------------------------------------------------------
// Result bar and copying

function currentStatus(): LineStatus {
  return lineStatus({
    document: state.document,
    results: state.lineResults,
    focusedLine: state.focusedLine,
    followsFocus,
    copyPolicy: state.preferences.copyPolicy,
  });
}

/** The result bar's text: copy feedback, the focused line's outcome or the latest result. */
export function lineStatusText(): string {
  return copyFeedback ?? currentStatus().text;
}

/** What the result bar's copy button copies, or undefined when it shows no result. */
export function lineResultCopyText(): string | undefined {
  return currentStatus().copyText;
}

function endCopyFeedback(): void {
  if (copyFeedbackTimer !== undefined) clearTimeout(copyFeedbackTimer);
  copyFeedbackTimer = undefined;
  copyFeedback = undefined;
}

/** Copies the result the bar shows; the bar says whether it worked. */
export async function copyShownLineResult(): Promise<void> {
  const text = lineResultCopyText();
  if (text === undefined) return;
  const copied = await copyText(text);
  endCopyFeedback();
  copyFeedback = copied ? 'Copied' : 'Copy unavailable';
  copyFeedbackTimer = setTimeout(() => {
    copyFeedbackTimer = undefined;
    copyFeedback = undefined;
    updateState({});
  }, COPY_FEEDBACK_MS);
  updateState(copied ? { status: 'Copied' } : {});
}

/** Copies the focused line's value (the "copy-line" shortcut). */
export async function copyFocusedLineResult(): Promise<void> {
  const value = state.lineResults[state.focusedLine]?.value;
  if (!value) {
    notify('No result to copy');
    return;
  }
  if (await copyText(valueCopyText(value, state.preferences.copyPolicy))) updateState({ status: 'Copied' });
  else notify('Copy unavailable');
}

// ---------------------------------------------------------------------------------------
// Drawing

/** Whether the catalog was asked for, to colour the constants a document names. */
let catalogAsked = false;

function drawEcho(): void {
  if (!elements) return;
  if (!catalogAsked && state.document.includes('_')) {
    catalogAsked = true;
    void constantsCatalog();
  }
  const names = new Set(definedVariables(state.lineResults).keys());
  const composed =
    composing && composedFrom !== undefined && composedWindow !== undefined
      ? withLines(localized(composedFrom).text, composedWindow, elements.input.value)
      : undefined;
  // A key draws the echo from its input handler and again from the render that follows: the
  // second finds the same document, names and preferences, and a long document is not converted
  // and highlighted again for nothing.
  const from =
    composed !== undefined
      ? undefined
      : { document: state.document, names: [...names].join('\n'), preferences: state.preferences };
  if (
    from &&
    echoFrom &&
    from.document === echoFrom.document &&
    from.names === echoFrom.names &&
    from.preferences === echoFrom.preferences &&
    elements.echo.children.length === drawnEcho.length
  )
    return;
  echoFrom = from;
  const source = composed ?? localized(state.document).text;
  const { rows: rowText, blocks } = splitRows(source);
  const highlighted = highlightRows(rowText, names);
  // The highlighter answers the same lines for the same text and names: nothing to draw.
  if (
    highlighted === echoDrawn.lines &&
    sameTexts(blocks, echoDrawn.blocks) &&
    elements.echo.children.length === drawnEcho.length
  )
    return;
  // Each row's and block's markup is made once: a key redraws one row, the others are the same
  // texts as before, compared at once.
  const rows = highlighted.map((line, index) =>
    line === echoDrawn.lines[index] ? echoDrawn.rows[index]! : `<div class="line-row">${line}</div>`,
  );
  const blockRows = blocks.map((block, index) =>
    block === echoDrawn.blocks[index] ? echoDrawn.blockRows[index]! : blockMarkup(block),
  );
  echoDrawn = { lines: highlighted, rows, blocks, blockRows };
  if (patchRows(elements.echo, drawnEcho, [...rows, ...blockRows])) completion?.placeMarker();
  fitGutterRowsSoon();
}

/** The document, variable names and preferences the echo was last drawn from (none while composing). */
let echoFrom: { document: string; names: string; preferences: PageState['preferences'] } | undefined;

/** What the echo was drawn from: the highlighted rows and the blocks, and the markup of each. */
let echoDrawn: { lines: readonly string[]; rows: string[]; blocks: string[]; blockRows: string[] } = {
  lines: [],
  rows: [],
  blocks: [],
  blockRows: [],
};

function sameTexts(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((text, index) => text === b[index]);
}

let fitFrame: number | undefined;

/** Fits the gutter to the rows before the next frame: reading the rows' heights lays the page out. */
function fitGutterRowsSoon(): void {
  fitFrame ??= beforePaint(() => {
    fitFrame = undefined;
    fitGutterRows();
    placeField();
  });
}

/** Gives each gutter cell the height of its line's row, which grows when the line wraps. */
function fitGutterRows(): void {
  if (!elements) return;
  const rows = elements.echo.children;
  const cells = elements.gutter.children;
  const heights: number[] = [];
  for (let index = 0; index < cells.length; index += 1)
    heights.push((rows[index] as HTMLElement | undefined)?.offsetHeight ?? 0);
  for (let index = 0; index < cells.length; index += 1) {
    const height = `${heights[index]}px`;
    const cell = cells[index] as HTMLElement;
    if (cell.style.height !== height) cell.style.height = height;
  }
}

let gutterFor:
  | { document: string; results: PageState['lineResults']; policy: string; lines: string[]; cells: string[] }
  | undefined;

function drawGutter(current: PageState): void {
  if (!elements) return;
  const { document, lineResults: results } = current;
  const policy = current.preferences.copyPolicy;
  if (gutterFor?.document === document && gutterFor.results === results && gutterFor.policy === policy) return;
  // Only the lines the native side calculates have cells: a cell past them would stay empty, and
  // each cell more is one more for the gutter's layout to walk whenever a result changes.
  const documentLines = firstDocumentLines(document, CALCULATED_LINES);
  const before = gutterFor;
  const sameResults = before?.results === results && before.policy === policy;
  // With the same results a cell reads its line only for whether it is a note or blank: a key
  // that changes a line's text leaves its cell, and the others, as they were.
  const cells = sameResults
    ? keptCells(before.lines, before.cells, documentLines, results, policy)
    : gutterCells(documentLines, results, policy);
  gutterFor = { document, results, policy, lines: documentLines, cells };
  if (sameResults && sameTexts(cells, before.cells)) {
    // Nothing the gutter shows changed: no cell to patch, no width to measure (either reads the
    // layout, which a key in a burst would otherwise pay for at once).
    if (gutterWaiting) {
      gutterWaiting = { cells, lines: documentLines, results, policy };
      patchGutterLater();
    }
    return;
  }
  gutterWaiting = { cells, lines: documentLines, results, policy };
  patchGutter(nearLines());
  sizeGutter(widestCells(cells, results).join(''));
}

/** The cells of `lines` for the results the cells `cells` of `previous` lines were made from. */
function keptCells(
  previous: readonly string[],
  cells: readonly string[],
  lines: readonly string[],
  results: readonly LineResult[],
  policy: PageState['preferences']['copyPolicy'],
): string[] {
  return lines.map((line, index) => {
    const was = previous[index];
    const cell = cells[index];
    return cell !== undefined && was !== undefined && isNoteOrBlankLine(was) === isNoteOrBlankLine(line)
      ? cell
      : gutterCell(line, results[index], index, policy);
  });
}

/** Gutter cells drawn from older results, off screen, still to be brought up to date. */
let gutterWaiting:
  | { cells: string[]; lines: string[]; results: readonly LineResult[]; policy: PageState['preferences']['copyPolicy'] }
  | undefined;
let gutterLater: ReturnType<typeof setTimeout> | undefined;
/** Cells brought up to date at a time while the page's idle time lasts. */
const CELLS_AT_ONCE = 40;
/**
 * How long the gutter waits after its last change before the cells off screen follow: each pass
 * draws a frame, and a frame costs the page more than the cells do, so typing keys at a normal
 * pace draws none.
 */
const GUTTER_REST_MS = 300;

/**
 * Brings the waiting gutter cells up to date, those of lines `only` when it is given: a result
 * changed far off screen costs no layout while keys come in (a running total changes every
 * result below the edited line); the rest follow when the page is idle.
 */
function patchGutter(only?: LineSpan): void {
  if (patchGutterCells(only)) patchGutterLater();
}

/** Patches the waiting cells (those of lines `only` when given); answers whether some still wait. */
function patchGutterCells(only?: LineSpan): boolean {
  if (!elements || !gutterWaiting) return false;
  const { cells, lines: cellLines, results, policy } = gutterWaiting;
  const { anew, left } = patchRowsInPlace(
    elements.gutter,
    drawnGutter,
    cells,
    (cell, index) => updateValueCell(cell, cellLines[index] ?? '', results[index], index, policy),
    only,
  );
  // A cell changed in place keeps its height; one made anew takes its row's.
  if (anew) fitGutterRowsSoon();
  if (!left) gutterWaiting = undefined;
  return left;
}

/** The waiting cells follow once the page is idle, as many in one frame as its idle time allows. */
function patchGutterLater(): void {
  if (gutterLater !== undefined) clearTimeout(gutterLater);
  gutterLater = setTimeout(() => {
    gutterLater = undefined;
    const view = elements?.card.ownerDocument.defaultView;
    const step = (deadline?: IdleDeadline): void => {
      let from = 0;
      for (;;) {
        const waiting = gutterWaiting?.cells;
        const next = drawnGutter.findIndex((drawn, index) => index >= from && drawn !== waiting?.[index]);
        from = next;
        const left = patchGutterCells(next === -1 ? undefined : { start: next, end: next + CELLS_AT_ONCE });
        if (!left) return;
        if (!deadline || deadline.didTimeout || deadline.timeRemaining() <= 1) break;
      }
      patchGutterLater();
    };
    if (view?.requestIdleCallback) view.requestIdleCallback(step, { timeout: 2000 });
    else step();
  }, GUTTER_REST_MS);
}

/** The lines on screen and some around them; undefined where nothing is laid out (all lines). */
function nearLines(): LineSpan | undefined {
  if (!elements || elements.card.clientHeight === 0) return undefined;
  const screen = linesOnScreen();
  if (!screen) return undefined;
  const around = screen.end - screen.start;
  return { start: Math.max(0, screen.start - around), end: screen.end + around };
}

/**
 * Changes a drawn result cell to show `result` where both show a value the same way (with or
 * without a name): the cell keeps its element. Answers whether it did.
 */
function updateValueCell(
  cell: Element,
  line: string,
  result: LineResult | undefined,
  index: number,
  policy: PageState['preferences']['copyPolicy'],
): boolean {
  const value = result?.value;
  const button = cell.firstElementChild;
  if (value == null || result?.error != null || isNoteOrBlankLine(line) || !(button instanceof HTMLElement))
    return false;
  if (!button.classList.contains('line-value')) return false;
  const assigned = button.querySelector('.line-assigned');
  const displayed = button.querySelector('.line-displayed');
  if (!displayed || (assigned === null) !== (result?.assigned == null)) return false;
  if (assigned && assigned.textContent !== result?.assigned) assigned.textContent = result?.assigned ?? '';
  displayed.textContent = value.displayed_text;
  button.dataset.value = valueCopyText(value, policy);
  button.setAttribute('aria-label', valueCellLabel(index, value.displayed_text));
  return true;
}

let probed: string | undefined;

/**
 * The gutter is as wide as its widest cell. It keeps the layout of its cells to itself (a new
 * result laid out would otherwise lay out the whole document beside it again), so its width is
 * set from the widest cells, measured in a probe, and changes only when they do.
 */
function sizeGutter(widest: string): void {
  if (!elements || widest === probed) return;
  probed = widest;
  const { gutterProbe } = elements;
  gutterProbe.innerHTML = widest;
  const box = gutterProbe.parentElement;
  // jsdom lays nothing out: its widths are 0.
  const width = gutterProbe.getBoundingClientRect().width;
  if (!box || width <= 0) return;
  // The width is written only when the gutter's own width changes: a new width laid out lays
  // out every row of the document beside it again, and a running total's widest result grows
  // with each key while the gutter stays at its largest width.
  const style = box.ownerDocument.defaultView?.getComputedStyle(box);
  const px = (value: string | undefined, fallback: number): number => {
    const parsed = value?.endsWith('px') ? Number.parseFloat(value) : Number.NaN;
    return Number.isFinite(parsed) ? parsed : fallback;
  };
  const used = Math.max(px(style?.minWidth, 0), Math.min(px(style?.maxWidth, Infinity), width));
  if (Math.abs(used - box.getBoundingClientRect().width) < 0.5) return;
  box.style.width = `${width}px`;
}

function drawError(current: PageState): void {
  if (!elements) return;
  const { error, chip, errorBox } = elements;
  const text = lineErrorText(current.lineResults, current.focusedLine, previousLine);
  if (error.textContent !== text) error.textContent = text;
  errorBox.dataset.visible = String(text !== '');
  // The chip repairs the focused line, so it is offered only for that line's own error.
  const own = current.lineResults[current.focusedLine]?.error === text;
  const suggestion =
    text !== '' && own
      ? recoverySuggestion(text, documentLine(current.document, current.focusedLine) ?? '')
      : undefined;
  // Only what changed is written: a chip rewritten while the button is down under the pointer
  // is no longer the node the press landed on, and the release makes no click.
  const hidden = suggestion === undefined;
  if (chip.hidden !== hidden) chip.hidden = hidden;
  const label = suggestion?.label ?? '';
  if (chip.textContent !== label) chip.textContent = label;
  if (suggestion) {
    if (chip.title !== CHIP_TITLE) chip.title = CHIP_TITLE;
  } else if (chip.hasAttribute('title')) chip.removeAttribute('title');
}

function drawVariables(current: PageState): void {
  if (!elements) return;
  const variables = definedVariables(current.lineResults);
  const count = variablesCountText(variables.size);
  if (elements.count.textContent !== count) elements.count.textContent = count;
  elements.count.toggleAttribute('data-empty', variables.size === 0);
  const markup = variablesMarkup(variables);
  if (elements.variables.innerHTML !== markup) elements.variables.innerHTML = markup;
  elements.handle.setAttribute('aria-expanded', String(current.variablesOpen));
  elements.strip.classList.toggle('is-open', current.variablesOpen);
}

function render(current: PageState): void {
  if (!elements) return;
  const { input } = elements;
  if (!composing) {
    if (shownOf !== current.document) {
      // Changed other than in the editor: the window stays near where the caret was.
      const line = Math.min(fieldLine(input, input.selectionStart), lineCount(current.document) - 1);
      shownCount = lineCount(current.document);
      away = undefined;
      showWindow(input, lineWindow(shownCount, { start: line, end: line + 1 }, undefined, snapToChild));
    } else {
      const text = localizedPart(linesOf(current.document, shown), current.preferences).text;
      if (input.value !== text) input.value = text;
    }
  }
  drawGutter(current);
  drawEcho();
  drawError(current);
  drawVariables(current);
}

// ---------------------------------------------------------------------------------------
// Events

function applyChip(): void {
  if (!elements) return;
  const text = elements.error.textContent ?? '';
  const documentLines = lines();
  const line = documentLines[state.focusedLine];
  const suggestion = line === undefined ? undefined : recoverySuggestion(text, line);
  if (!suggestion) return;
  if (suggestion.type === 'toggle-complex') {
    setPreferences({ ...state.preferences, complexMode: true });
    updateState({ status: 'Complex on' });
    void evaluateDocumentNow();
    return;
  }
  documentLines[state.focusedLine] = suggestion.text;
  const before = state.document;
  setDocument(documentLines.join('\n'));
  const end = documentLines.slice(0, state.focusedLine + 1).join('\n').length;
  recordDocumentEdit(before, end, end, 'replace', performance.now());
  showDocumentAt(elements.input, { start: end, end, backward: false });
  updateState({});
  scheduleDocumentEvaluation();
}

function onGutterClick(event: Event): void {
  const button = event.target instanceof Element ? event.target.closest<HTMLElement>('.line-value') : null;
  const value = button?.dataset.value;
  if (value === undefined) return;
  void copyText(value).then((copied) => {
    if (copied) updateState({ status: 'Copied' });
    else notify('Copy unavailable');
  });
}

function onVariableClick(event: Event): void {
  const chip = event.target instanceof Element ? event.target.closest<HTMLElement>('[data-variable-name]') : null;
  const name = chip?.dataset.variableName;
  if (name !== undefined) insertAtLineCaret(name);
}

function bindEvents(page: Document, els: Elements): void {
  const signal = pageSignal();
  const { input } = els;
  input.addEventListener(
    'input',
    (event) => {
      const kind = isReplacingText() ? 'replace' : editKindOf((event as InputEvent).inputType ?? '');
      const time = keyTime ?? event.timeStamp;
      keyTime = undefined;
      takeFieldText(input, kind, time);
    },
    { signal },
  );
  input.addEventListener(
    'paste',
    (event) => {
      bringBackSelection(input);
      refuseOverBound(input, event);
    },
    { signal },
  );
  input.addEventListener('drop', (event) => refuseOverBound(input, event), { signal });
  input.addEventListener(
    'beforeinput',
    (event) => {
      replacingWhole = !composing && selectsWholeDocument(input);
      typeLocalized(input, event);
    },
    { signal },
  );
  // Typing, Enter and plain deletions go in through the same input handler, native undo spared;
  // a text change of the page's own (a completion, an inserted name) stays the engine's.
  bindPageInsertion(input, () => composing || isReplacingText(), { lineBreaks: true });
  // A copy or cut of all the editor holds of a longer document takes the whole document.
  for (const type of ['copy', 'cut'] as const) {
    input.addEventListener(
      type,
      (event) => {
        if (!selectsWholeDocument(input)) return;
        event.preventDefault();
        event.clipboardData?.setData('text/plain', localized(state.document).text);
        if (type !== 'cut') return;
        const before = state.document;
        setDocument('');
        recordDocumentEdit(before, 0, 0, 'replace', performance.now());
        showDocumentAt(input, { start: 0, end: 0, backward: false });
        trackFocusedLine();
        void completion?.update(true);
        scheduleDocumentEvaluation();
      },
      { signal },
    );
  }
  input.addEventListener(
    'compositionstart',
    () => {
      composedFrom = state.document;
      composedWindow = { ...shown };
      composing = true;
      completion?.close();
      input.classList.add('is-composing');
    },
    { signal },
  );
  input.addEventListener(
    'compositionend',
    () => {
      composing = false;
      input.classList.remove('is-composing');
      takeFieldText(input);
    },
    { signal },
  );
  input.addEventListener(
    'keydown',
    (event) => {
      keyTime = event.timeStamp;
      if (windowBeforeKey(input, event)) return;
      const step = undoKeyAction(event);
      if (step && !event.isComposing) {
        event.preventDefault();
        stepHistory(input, step);
        return;
      }
      if (completion?.handleKey(event)) {
        event.preventDefault();
        event.stopPropagation();
        return;
      }
      // After the new line is in the field.
      if (event.key === 'Enter' && !event.isComposing) setTimeout(() => void evaluateDocumentNow(), 0);
    },
    { signal },
  );
  input.addEventListener(
    'blur',
    () => {
      void evaluateDocumentNow();
      // Later, so that a click on the list still lands.
      setTimeout(() => completion?.close(), 0);
    },
    { signal },
  );
  for (const type of ['click', 'keyup']) {
    input.addEventListener(
      type,
      () => {
        trackFocusedLine();
        void completion?.update(false);
      },
      { signal },
    );
  }
  input.addEventListener('select', () => void completion?.update(false), { signal });
  input.addEventListener('pointerup', trackFocusedLine, { signal });
  // A press places the caret itself: a selection kept aside is dropped.
  input.addEventListener(
    'pointerdown',
    () => {
      pointerDown = true;
      if (away) {
        away = undefined;
        input.classList.remove('is-away');
      }
    },
    { signal },
  );
  for (const type of ['pointerup', 'pointercancel']) {
    page.defaultView?.addEventListener(
      type,
      () => {
        if (!pointerDown) return;
        pointerDown = false;
        followScroll();
      },
      { signal },
    );
  }
  input.addEventListener('focus', () => bringBackSelection(input), { signal });
  els.card.addEventListener('scroll', followScroll, { signal, passive: true });
  page.addEventListener(
    'selectionchange',
    () => {
      if (page.activeElement !== input) return;
      // A selection placed in the field (the window parks the field's own at its start while
      // the selection is aside) replaces the one kept aside.
      if (away && (input.selectionStart !== 0 || input.selectionEnd !== 0)) {
        away = undefined;
        input.classList.remove('is-away');
      }
      trackFocusedLine();
    },
    { signal },
  );
  if (typeof ResizeObserver !== 'undefined')
    new ResizeObserver(() => {
      fitGutterRows();
      placeField();
    }).observe(els.echo);
  const view = page.defaultView;
  view?.visualViewport?.addEventListener('resize', () => completion?.close(), { signal });
  view?.addEventListener('orientationchange', () => completion?.close(), { signal });

  els.gutter.addEventListener('click', onGutterClick, { signal });
  els.variables.addEventListener('click', onVariableClick, { signal });
  els.handle.addEventListener('click', () => updateState({ variablesOpen: !state.variablesOpen }), { signal });
  els.copy.addEventListener('click', () => void copyShownLineResult(), { signal });
  els.chip.addEventListener('click', applyChip, { signal });
}

/** Binds the panel's elements and events; answers the render function to subscribe to the store. */
export function initLineMode(page: Document = document): (current: PageState) => void {
  const input = requireElement<HTMLTextAreaElement>('line-input', page);
  const handle = requireElement<HTMLButtonElement>('variables-handle', page);
  elements = {
    input,
    card: input.closest<HTMLElement>('.line-document') ?? input,
    echo: requireElement('line-echo', page),
    gutter: requireElement('line-gutter', page),
    gutterProbe: requireElement('line-gutter', page).parentElement!.querySelector<HTMLElement>('.line-gutter-probe')!,
    errorBox: requireElement('line-error-container', page),
    error: requireElement('line-error', page),
    chip: requireElement<HTMLButtonElement>('line-recovery-chip', page),
    copy: requireElement<HTMLButtonElement>('line-status-copy', page),
    handle,
    count: requireElement('variables-count', page),
    variables: requireElement('variables-list', page),
    strip: handle.parentElement ?? handle,
  };
  completion = createCompletion({
    field: input,
    echo: elements.echo,
    loadCatalog: constantsCatalog,
    searchText: constantSearchText,
    composing: () => composing,
    firstLine: () => shown.start,
  });
  bindEvents(page, elements);
  onConstantsCatalog((catalog) => {
    learnConstantIdentifiers(catalog.map((constant) => constant.identifier));
    // The same text is highlighted anew with the constants' names.
    echoFrom = undefined;
    drawEcho();
  });
  return render;
}
