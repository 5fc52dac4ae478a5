// The calculator panel of the basic and scientific modes: the expression editor over its
// highlighted echo, the result with its badges, the error line, the keys and the memory.
import {
  backspaceAtCaret,
  canonicalizeInput,
  canonicalText,
  insertAtCaret,
  localizeExpression,
  normalizeEditedText,
  parenthesizeText,
  percentText,
  reciprocalText,
  recoverySuggestion,
  squareText,
  toggleSignText,
  withAnsPrefix,
  type EditResult,
  type RecoverySuggestion,
} from '../../shared/editing';
import { highlightExpression } from '../highlight';
import { iconMarkup } from '../../shared/icons';
import { copyText, requireElement } from '../../shared/dom';
import { describeError, errorKindOf } from '../../shared/native/failures';
import { clearResultContext, evaluateExpression } from '../../shared/native/ipc';
import { keypadInsertText } from '../../shared/key-actions';
import { notify } from '../../shared/notice';
import { flushState, setPreferences, state, updateState, withBusy } from '../../shared/store';
import { IDLE_RESULT } from '../../shared/result-fields';
import { commitStatusText, createCalculatorEvaluation } from './evaluation';
import { fitDisplay, type DisplayFit } from './fit';
import { restartAnimation } from './animation';
import { isMemoryAction, memoryAfter } from './memory';
import {
  createUndoHistory,
  editKindOf,
  recordEdit,
  redo,
  resetHistory,
  undo,
  type EditKind,
  type UndoSnapshot,
} from '../../shared/undo-history';
import { undoKeyAction, type UndoKey } from '../../shared/undo-keys';
import { pageSignal } from '../../shared/page-signal';
import { bindPageInsertion } from '../../shared/page-insertion';
import { abridged, fieldWindow, selectsWhole, withPart, type TextWindow } from '../../shared/long-text';
import type { OneLinePaste } from '../../shared/one-line-paste';

/** The panel's elements. */
interface Elements {
  stack: HTMLElement;
  card: HTMLElement;
  box: HTMLElement;
  echo: HTMLElement;
  field: HTMLTextAreaElement;
  errorContainer: HTMLElement;
  error: HTMLElement;
  chip: HTMLButtonElement;
  result: HTMLElement;
  copy: HTMLButtonElement;
  angle: HTMLElement;
  complex: HTMLElement;
  precision: HTMLElement;
  memory: HTMLElement;
  complexSwitch: HTMLButtonElement;
}

let elements: Elements | undefined;
/** Caret and selection end of the expression, in canonical positions. */
let caret = 0;
let selectionEnd = 0;
let composing = false;
let suggestion: RecoverySuggestion | undefined;
let copiedTimer: ReturnType<typeof setTimeout> | undefined;
/** What the type was last fitted to: fitting runs only when these change. */
let fittedResult = '';
let fittedExpression = '';
/** The preferences that size the type: when they change the elements are measured again. */
let fittedType = '';
/** The expression's undo history; a commit starts a new one. */
const history = createUndoHistory({ text: '', start: 0, end: 0 });
/** When the field's last key was pressed: typed runs are grouped by it. */
let keyTime: number | undefined;
/** The expression as it was when an input-method composition began. */
let composedFrom = '';
/** The part the field held when the composition began. */
let composedWindow: TextWindow = { start: 0, end: 0 };
/** The part of the expression the field holds (all of it unless it is long), and of which text. */
let shown: TextWindow = { start: 0, end: 0 };
let shownOf = '';
/** The edit under way replaces all the field holds of a longer expression: the whole of it. */
let replacingWhole = false;
/** The recovery chip's suggestion, made again only when the error or the expression changes. */
let suggested: { message: string; expression: string; suggestion: RecoverySuggestion | undefined } | undefined;

/** How much of a committed equation its echo shows: its start and end, more than its lines hold. */
const EQUATION_SHOWN = 2_000;

const COPIED_FOR_MS = 1800;

const evaluation = createCalculatorEvaluation({
  state: () => ({ ...state, historyLimit: state.preferences.historyLimit }),
  update: (patch) => updateState(patch),
  evaluate: (input, lastResult, commit) => evaluateExpression(input, state.preferences, lastResult, commit),
  withBusy,
  describeError,
  errorKindOf,
  commitStatusText,
  committing: () => {
    caret = 0;
    selectionEnd = 0;
  },
  committed: (untouched) => {
    if (untouched) resetHistory(history, { text: '', start: 0, end: 0 });
    // What was typed meanwhile may use `ans`, which the commit has just changed. A cleared
    // field keeps the commit's result, as a clear after a result does.
    else if (state.preferences.instantCalculation && state.expression.trim() !== '') scheduleInstantPreview();
  },
  restored: (typed) => {
    caret = typed.length;
    selectionEnd = caret;
  },
  now: () => performance.now(),
});

export const { previewExpression, scheduleInstantPreview, cancelPreview, commitExpression, commitPending } = evaluation;

function parts(): Elements {
  if (!elements) throw new Error('The calculator is not initialised.');
  return elements;
}

/** Sets the expression and caret, focuses the field, then previews or clears the error. */
export function setExpression(text: string, start: number = text.length, end: number = start): void {
  changeExpression(text, start, end, 'replace', performance.now());
  // A panel the state has just shown must be drawn before its field takes the focus.
  flushState();
  parts().field.focus({ preventScroll: true });
  afterEdit();
}

/** Puts an edit of the user's into the expression and its undo history. */
function changeExpression(text: string, start: number, end: number, kind: EditKind, time: number): void {
  const before = state.expression;
  updateState({ expression: text }, { quiet: true });
  caret = start;
  selectionEnd = end;
  recordEdit(history, snapshot(), kind, time, before);
}

function snapshot(): UndoSnapshot {
  return { text: state.expression, start: caret, end: selectionEnd };
}

/** What follows every edit: the preview, or else the old error goes. */
function afterEdit(): void {
  if (state.preferences.instantCalculation) scheduleInstantPreview();
  else updateState({ errorMessage: '' });
}

/** One step back or forward in the undo history; an undo is an edit like any other. */
function stepHistory(key: UndoKey): void {
  if (composing) return;
  const [start, end] = fieldSelection();
  const current = { text: state.expression, start, end };
  const next = key === 'undo' ? undo(history, current) : redo(history, current);
  if (!next) return;
  dropCommitted();
  updateState({ expression: next.text }, { quiet: true });
  caret = next.start;
  selectionEnd = next.end;
  afterEdit();
}

/** Focuses the field with the caret at the end of the expression. */
export function focusExpressionEnd(): void {
  flushState();
  caret = state.expression.length;
  selectionEnd = caret;
  const { field } = parts();
  field.focus({ preventScroll: true });
  syncExpressionField();
}

/** The field's selection in canonical positions. */
function fieldSelection(): [number, number] {
  flushState();
  const { field } = parts();
  if (selectsWhole(field, shown, state.expression.length)) return [0, state.expression.length];
  const { map, text } = canonicalizeInput(field.value, state.preferences, { stripSpaces: true });
  const at = (position: number): number => shown.start + (map[position] ?? text.length);
  return [at(field.selectionStart), at(field.selectionEnd)];
}

/** The part of the expression the field is to hold now, around the caret. */
function windowNow(): TextWindow {
  shown = fieldWindow(state.expression, caret, state.expression === shownOf ? shown : undefined);
  shownOf = state.expression;
  return shown;
}

/** Puts an edit of the field's part into the expression: the field now holds `part` there. */
function editPart(edit: EditResult, window: TextWindow, whole: string): EditResult {
  const expression = withPart(whole, window, edit.expression);
  shown = { start: window.start, end: window.start + edit.expression.length };
  shownOf = expression;
  return { expression, caret: window.start + edit.caret, end: window.start + edit.end };
}

/** A long pasted line, which goes into the expression without passing through the field. */
function pasteLong(line: string): void {
  let text = canonicalText(line, state.preferences, { stripSpaces: true });
  let [start, end] = fieldSelection();
  let base = state.expression;
  if (state.committedEquation !== '') {
    dropCommitted();
    text = withAnsPrefix(text);
    [base, start, end] = ['', 0, 0];
  }
  const at = start + text.length;
  edited(
    { expression: base.slice(0, start) + text + base.slice(end), caret: at, end: at },
    'replace',
    performance.now(),
  );
}

/** The calculator's part in the paste rule of its field. */
export const expressionPaste: Omit<OneLinePaste, 'refused'> = {
  kept: () => {
    if (state.committedEquation !== '') return 0;
    const [start, end] = fieldSelection();
    return state.expression.length - (end - start);
  },
  insertLong: pasteLong,
};

/** Puts a shown equation back into the editor. */
function reopenCommitted(): void {
  const equation = state.committedEquation;
  if (equation === '') return;
  updateState({ committedEquation: '' }, { quiet: true });
  setExpression(equation);
}

/** An expression sent from elsewhere (the unit converter) replaces the one being edited. */
export function sendToCalculator(expression: string): void {
  changeExpression(expression, expression.length, expression.length, 'replace', performance.now());
  updateState({ committedEquation: '', errorMessage: '' }, { quiet: true });
  focusExpressionEnd();
  void previewExpression(false);
}

function dropCommitted(): void {
  updateState({ committedEquation: '' }, { quiet: true });
}

export function setComplexMode(on: boolean): void {
  setPreferences({ ...state.preferences, complexMode: on });
  updateState({ status: on ? 'Complex on' : 'Complex off' });
  void previewExpression(false);
}

function applySuggestion(): void {
  const offered = suggestion;
  if (!offered) return;
  if (offered.type === 'replace-expression') setExpression(offered.text);
  else setComplexMode(true);
  focusExpressionEnd();
  void commitExpression();
}

/** Keypad insertion or backspace at the field's selection. */
function keypadEntry(inserted: string | undefined): void {
  const [start, end] = fieldSelection();
  const flags = state.preferences;
  if (inserted !== undefined && state.committedEquation !== '') {
    dropCommitted();
    setExpression(withAnsPrefix(inserted));
    return;
  }
  const edit =
    inserted !== undefined
      ? insertAtCaret(state.expression, inserted, start, end, flags)
      : backspaceAtCaret(state.expression, start, end, flags);
  setExpression(edit.expression, edit.caret);
}

function clearDisplay(): void {
  restartAnimation(parts().stack, 'is-clearing');
  focusExpressionEnd();
}

function clearAll(keepMemory: boolean): void {
  cancelPreview();
  const memory = state.memory;
  changeExpression('', 0, 0, 'replace', performance.now());
  clearResultContext();
  updateState({
    ...(keepMemory ? {} : { memory: '' }),
    committedEquation: '',
    ...IDLE_RESULT,
    lastResultContext: undefined,
    errorMessage: '',
    status: keepMemory ? 'Cleared' : 'All cleared',
  });
  clearDisplay();
  if (!keepMemory && memory !== '') {
    notify('Memory cleared', {
      label: 'Undo',
      run: () => updateState({ memory, status: 'Memory restored' }),
    });
  }
}

function clearInput(): void {
  cancelPreview();
  changeExpression('', 0, 0, 'replace', performance.now());
  updateState({ committedEquation: '', errorMessage: '', status: 'Input cleared' });
  clearDisplay();
}

function memoryAction(action: Parameters<typeof memoryAfter>[0]): void {
  const outcome = memoryAfter(action, state.memory, state.canonicalResult);
  if (action === 'memory-recall' && outcome.memory !== '') {
    dropCommitted();
    // Like any other edit: the result follows the longer expression, and an old error goes.
    setExpression(state.expression + outcome.memory);
  }
  updateState({ memory: outcome.memory, status: outcome.status });
  if (outcome.memory !== '' && action !== 'memory-recall') restartAnimation(parts().memory, 'is-pulsing');
  if (action === 'memory-recall') focusExpressionEnd();
}

async function copyResult(text: string): Promise<void> {
  if (!(await copyText(text))) {
    notify('Copy unavailable');
    return;
  }
  updateState({ status: 'Copied' });
  const { copy } = parts();
  copy.innerHTML = iconMarkup('check');
  copy.classList.add('is-copied');
  copy.title = 'Copied!';
  copy.setAttribute('aria-label', 'Copied to clipboard');
  clearTimeout(copiedTimer);
  copiedTimer = setTimeout(() => {
    copy.innerHTML = iconMarkup('copy');
    copy.classList.remove('is-copied');
    copy.title = 'Copy result';
    copy.setAttribute('aria-label', 'Copy result');
  }, COPIED_FOR_MS);
}

const ONE_KEY_TRANSFORMS: Readonly<Record<string, (text: string) => string>> = {
  sign: toggleSignText,
  percent: percentText,
  reciprocal: reciprocalText,
  square: squareText,
};

/** Carries out a key's or a shortcut's action. */
export function calculatorAction(action: string): void {
  let source = state.expression;
  if (state.committedEquation !== '') {
    if (action === 'backspace' || action === 'parenthesize') {
      reopenCommitted();
      return;
    }
    if (action in ONE_KEY_TRANSFORMS) {
      dropCommitted();
      source = 'ans';
    }
  }
  const transform = ONE_KEY_TRANSFORMS[action];
  if (transform) {
    setExpression(transform(source));
    return;
  }
  switch (action) {
    case 'copy-result':
      void copyResult(state.preferences.copyPolicy === 'displayed' ? state.displayedResult : state.copyableResult);
      return;
    case 'calculate':
      void commitExpression();
      return;
    case 'clear-all':
      clearAll(false);
      return;
    case 'clear-result':
      clearAll(true);
      return;
    case 'clear':
    case 'clear-input':
      clearInput();
      return;
    case 'backspace':
      keypadEntry(undefined);
      return;
    case 'parenthesize': {
      const [start, end] = fieldSelection();
      const wrapped = parenthesizeText(state.expression, start, end, false);
      if (wrapped.changed) setExpression(wrapped.text, wrapped.start, wrapped.end);
      return;
    }
  }
  if (isMemoryAction(action)) {
    memoryAction(action);
    return;
  }
  const inserted = keypadInsertText(action);
  if (inserted !== undefined) keypadEntry(inserted);
}

/** Writes the localised expression into the field and puts the caret back on its character. */
function syncExpressionField(): void {
  const { field } = parts();
  const window = windowNow();
  const { text, map } = localizeExpression(state.expression.slice(window.start, window.end), state.preferences);
  if (field.value !== text) field.value = text;
  if (field.ownerDocument.activeElement === field) {
    const length = window.end - window.start;
    const at = (position: number): number => map[Math.min(Math.max(position - window.start, 0), length)] ?? text.length;
    const [start, end] = [at(caret), at(selectionEnd)];
    if (field.selectionStart !== start || field.selectionEnd !== end) field.setSelectionRange(start, end);
  }
}

function renderEcho(): void {
  const { echo } = parts();
  const preferences = state.preferences;
  const equation = state.committedEquation;
  // The echo holds what the field holds, so that the two lie on each other.
  const window = shown;
  const markup =
    equation !== ''
      ? `${highlightExpression(localizeExpression(abridged(equation, EQUATION_SHOWN), preferences).text, new Set())}<span class="expression-equals"> =</span>`
      : highlightExpression(
          localizeExpression(state.expression.slice(window.start, window.end), preferences).text,
          new Set(),
        );
  if (echo.innerHTML !== markup) echo.innerHTML = markup;
}

/** Fits the texts that changed since they were last fitted (each trial costs a layout). */
function fitChanged(): void {
  const { box, echo, result } = parts();
  const { fontTheme, largeDisplay, mode, density } = state.preferences;
  const committed = state.committedEquation !== '';
  const typeKey = `${fontTheme}|${largeDisplay}|${mode}|${density}`;
  const expressionKey = `${echo.innerHTML}|${committed}`;
  const resultKey = state.displayedResult;
  const remeasure = typeKey !== fittedType;
  const fit: DisplayFit = { remeasure };
  if (remeasure || expressionKey !== fittedExpression) fit.expression = { box, echo, committed };
  if (remeasure || resultKey !== fittedResult) fit.result = result;
  fittedType = typeKey;
  fittedExpression = expressionKey;
  fittedResult = resultKey;
  if (fit.expression || fit.result) fitDisplay(fit);
}

function renderError(): void {
  const { errorContainer, error, chip } = parts();
  const message = state.errorMessage;
  error.textContent = message;
  if (suggested?.message !== message || suggested.expression !== state.expression) {
    const offered = message === '' ? undefined : (recoverySuggestion(message, state.expression) ?? undefined);
    suggested = { message, expression: state.expression, suggestion: offered };
  }
  suggestion = suggested.suggestion;
  if (suggestion) {
    chip.textContent = suggestion.label;
    chip.title = 'Press Tab or click to apply fix';
    chip.hidden = false;
  } else {
    chip.textContent = '';
    chip.hidden = true;
  }
  errorContainer.dataset.visible = String(message !== '');
}

function renderBadges(): void {
  const { angle, complex, precision, memory, complexSwitch } = parts();
  const unit = state.preferences.angleUnit;
  angle.textContent = unit === 'radians' ? 'RAD' : unit === 'gradians' ? 'GRAD' : 'DEG';
  complex.hidden = !state.complexMode;
  precision.textContent = state.resultExact ? 'EXACT' : '≈ APPROX';
  precision.classList.toggle('is-approx', !state.resultExact);
  memory.hidden = state.memory === '';
  complexSwitch.setAttribute('aria-pressed', String(state.complexMode));
  complexSwitch.classList.toggle('is-active', state.complexMode);
}

/** Redraws the panel from the page state. */
function render(): void {
  const { card, result } = parts();
  if (!composing) syncExpressionField();
  const committed = state.committedEquation !== '';
  card.dataset.committed = String(committed);
  // While its answer is on its way the equation shows, and the result is not yet its own.
  const shown = commitPending() ? 'pending' : 'committed';
  result.dataset.state = committed ? shown : state.expression.trim() === '' ? 'idle' : 'preview';
  if (result.textContent !== state.displayedResult) result.textContent = state.displayedResult;
  renderEcho();
  renderError();
  renderBadges();
  fitChanged();
}

function bindField(): void {
  const signal = pageSignal();
  const { field, box, chip, copy, complexSwitch } = parts();
  const modified = (event: KeyboardEvent): boolean => event.metaKey || event.ctrlKey || event.altKey;
  const reopeningKeys = new Set(['Backspace', 'Delete', 'ArrowLeft', 'ArrowRight', 'Home', 'End']);

  field.addEventListener(
    'keydown',
    (event) => {
      keyTime = event.timeStamp;
      const step = event.isComposing ? undefined : undoKeyAction(event);
      if (step) {
        event.preventDefault();
        stepHistory(step);
      } else if (state.committedEquation !== '' && reopeningKeys.has(event.key) && !modified(event)) {
        event.preventDefault();
        reopenCommitted();
      } else if (event.key === 'Tab' && !event.shiftKey && !parts().chip.hidden) {
        event.preventDefault();
        applySuggestion();
      }
    },
    { signal },
  );
  box.addEventListener('click', () => reopenCommitted(), { signal });
  // The field scrolls to its caret when its text is taller than the box: the echo under it
  // follows, or what was typed on a lower line would not show.
  field.addEventListener(
    'scroll',
    () => {
      const top = field.scrollTop;
      const { echo } = parts();
      const shift = top > 0 ? `0 ${-top}px` : '';
      if (echo.style.translate !== shift) echo.style.translate = shift;
    },
    { signal },
  );

  field.addEventListener(
    'input',
    (event) => {
      const inputType = (event as InputEvent).inputType ?? '';
      const time = keyTime ?? event.timeStamp;
      keyTime = undefined;
      if (composing) {
        const expression = withPart(composedFrom, composedWindow, field.value);
        shown = { start: composedWindow.start, end: composedWindow.start + field.value.length };
        shownOf = expression;
        updateState({ expression, errorMessage: '' });
        return;
      }
      if (state.committedEquation !== '') {
        const fresh = normalizeEditedText(
          '',
          field.value,
          field.selectionStart,
          field.selectionEnd,
          inputType,
          state.preferences,
          { stripSpaces: true },
        );
        dropCommitted();
        const text = withAnsPrefix(fresh.expression);
        const added = text.length - fresh.expression.length;
        changeExpression(text, fresh.caret + added, fresh.end + added, editKindOf(inputType), time);
        afterEdit();
        return;
      }
      const window = replacingWhole ? { start: 0, end: state.expression.length } : shown;
      replacingWhole = false;
      const whole = state.expression;
      const edit = normalizeEditedText(
        whole.slice(shown.start, shown.end),
        field.value,
        field.selectionStart,
        field.selectionEnd,
        inputType,
        state.preferences,
        { stripSpaces: true },
      );
      edited(editPart(edit, window, whole), editKindOf(inputType), time);
    },
    { signal },
  );

  field.addEventListener(
    'beforeinput',
    () => {
      replacingWhole = !composing && selectsWhole(field, shown, state.expression.length);
    },
    { signal },
  );
  bindPageInsertion(field, () => composing);
  // A copy or cut of all the field holds of a longer expression takes the whole expression.
  for (const type of ['copy', 'cut'] as const) {
    field.addEventListener(
      type,
      (event) => {
        if (!selectsWhole(field, shown, state.expression.length)) return;
        event.preventDefault();
        event.clipboardData?.setData('text/plain', localizeExpression(state.expression, state.preferences).text);
        if (type === 'cut') edited({ expression: '', caret: 0, end: 0 }, 'replace', performance.now());
      },
      { signal },
    );
  }

  const recordSelection = (): void => {
    if (composing) return;
    [caret, selectionEnd] = fieldSelection();
  };
  for (const type of ['select', 'keyup', 'click']) field.addEventListener(type, recordSelection, { signal });

  field.addEventListener(
    'compositionstart',
    () => {
      composedFrom = state.expression;
      composedWindow = { ...shown };
      composing = true;
      dropCommitted();
      field.classList.add('is-composing');
    },
    { signal },
  );
  field.addEventListener(
    'compositionend',
    () => {
      composing = false;
      field.classList.remove('is-composing');
      const { text, map } = canonicalizeInput(field.value, state.preferences, { stripSpaces: true });
      const at = map[field.selectionStart] ?? text.length;
      // The composition is one edit, from the text it began with.
      updateState({ expression: composedFrom }, { quiet: true });
      edited(
        editPart({ expression: text, caret: at, end: at }, composedWindow, composedFrom),
        'replace',
        performance.now(),
      );
    },
    { signal },
  );

  chip.addEventListener('click', () => applySuggestion(), { signal });
  copy.addEventListener('click', () => calculatorAction('copy-result'), { signal });
  complexSwitch.addEventListener('click', () => setComplexMode(!state.complexMode), { signal });
  // The display stack's size follows the window, and the result card's the rows above it (an
  // error line takes room from it): neither follows its own text.
  const resized = new ResizeObserver(() => {
    const { echo, result } = parts();
    fitDisplay({ expression: { box, echo, committed: state.committedEquation !== '' }, result, remeasure: true });
  });
  resized.observe(parts().stack);
  resized.observe(parts().result.closest('.result-card') ?? parts().result);
}

/** An edit of the field: the new canonical text and selection, then a preview or a cleared error. */
function edited(edit: EditResult, kind: EditKind, time: number): void {
  changeExpression(edit.expression, edit.caret, edit.end, kind, time);
  afterEdit();
}

/** Binds the panel's elements and events; answers the render function for the store. */
export function initCalculator(page: Document = document): () => void {
  const stack = page.querySelector<HTMLElement>('.calculator .display-stack');
  const card = page.querySelector<HTMLElement>('.calculator .expression-card');
  if (!stack || !card) throw new Error('Missing Tallora element: calculator');
  elements = {
    stack,
    card,
    box: requireElement('expression-field', page),
    echo: requireElement('expression-echo', page),
    field: requireElement<HTMLTextAreaElement>('expression', page),
    errorContainer: requireElement('error-container', page),
    error: requireElement('error-message', page),
    chip: requireElement<HTMLButtonElement>('error-recovery-chip', page),
    result: requireElement('result', page),
    copy: requireElement<HTMLButtonElement>('copy-result', page),
    angle: requireElement('ambient-angle', page),
    complex: requireElement('ambient-complex', page),
    precision: requireElement('ambient-precision', page),
    memory: requireElement('ambient-memory', page),
    complexSwitch: requireElement<HTMLButtonElement>('complex-mode', page),
  };
  bindField();
  return render;
}
