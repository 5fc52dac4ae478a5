// The widget page: a one-line calculator in a small floating window. It shares the
// preferences and the previous result (`ans`) with the main window and keeps a history of
// its own, which it never saves.
import { copyText, requireElement } from '../shared/dom';
import { describeError } from '../shared/native/failures';
import {
  evaluateExpression,
  hideWidget,
  listenEvent,
  loadPreferences,
  loadWorkspace,
  showMainWindow,
} from '../shared/native/ipc';
import { fromStoredPreferences } from '../shared/native/preferences-record';
import { localizeExpression } from '../shared/editing';
import { createUndoHistory, editKindOf, recordEdit, redo, undo, type EditKind } from '../shared/undo-history';
import { undoKeyAction, type UndoKey } from '../shared/undo-keys';
import { bindOneLinePaste } from '../shared/one-line-paste';
import { selectsWhole } from '../shared/long-text';
import { bindPageInsertion } from '../shared/page-insertion';
import { pageSignal, stopPage } from '../shared/page-signal';
import { takeModifierPresses } from '../shared/modifier-presses';
import { browserStorage, loadLocalPreferences, type UiPreferences } from '../shared/preferences-model';
import { bindWindowDrag } from './drag';
import {
  clearExpression,
  expressionToEvaluate,
  insertAns,
  insertPasted,
  insertText,
  parenthesize,
  percent,
  sourceOfField,
  takeEditedField,
  type FieldSnapshot,
} from './edits';
import { copyWhenReady } from './clipboard';
import { widgetCommandForKey, type WidgetCommand } from './keys';
import { widgetMarkup } from './markup';
import { startWidgetSound } from './sound';
import {
  acceptAnswer,
  acceptFailure,
  browseTape,
  createWidgetState,
  fieldPart,
  heldPart,
  hasResultToCopy,
  inputGate,
  patchWidget,
  replaceExpression,
  rootAttributes,
  startEvaluation,
  takePreferences,
  textToCopy,
  wantsInstantEvaluation,
  type BrowseStep,
  type WidgetState,
} from './state';

export const ROOT_MISSING = 'Tallora could not find the widget root.';
export const COPY_UNAVAILABLE = 'Copy is unavailable. Select the result to copy it.';
const SWITCH_FAILED = 'Tallora widget failed to switch to main window:';
/** How long the copy button shows its check after a copy. */
const COPIED_MS = 900;

/** The running page, for whoever needs to look inside (tests, the console). */
export interface WidgetPage {
  readonly state: WidgetState;
  /** Resolves once the boot has read the preferences and the tape and drawn the page. */
  readonly booted: Promise<void>;
  /** Removes every listener the page added, for a page that replaces it. */
  stop(): void;
}

/** Starts the widget in the document's element `widget`. */
export function startWidgetPage(doc: Document = document): WidgetPage {
  const host = doc.getElementById('widget');
  if (!host) throw new Error(ROOT_MISSING);
  host.innerHTML = widgetMarkup();
  return runWidget(host);
}

function runWidget(host: HTMLElement): WidgetPage {
  const doc = host.ownerDocument;
  const view = doc.defaultView ?? window;
  const root = doc.documentElement;
  const input = requireElement<HTMLInputElement>('widget-input', doc);
  const helpButton = requireElement<HTMLButtonElement>('widget-help', doc);
  const openButton = requireElement<HTMLButtonElement>('widget-open', doc);
  const resultRow = requireElement('widget-result-row', doc);
  const result = requireElement<HTMLOutputElement>('widget-result', doc);
  const copyButton = requireElement<HTMLButtonElement>('widget-copy', doc);
  const errorLine = requireElement('widget-error', doc);
  const shortcuts = requireElement('widget-shortcuts', doc);

  const state = createWidgetState();
  const signal = pageSignal();
  // Hidden by Alt+F4, the widget must not lose the first key typed when it is summoned again.
  takeModifierPresses(view);
  let instantTimer: number | undefined;
  let copiedTimer: number | undefined;
  /** The field's undo history, in source text. */
  const history = createUndoHistory({ text: '', start: 0, end: 0 });
  /** When the field's last key was pressed: typed runs are grouped by it. */
  let keyTime: number | undefined;

  const field = (): FieldSnapshot => ({
    value: input.value,
    selectionStart: input.selectionStart,
    selectionEnd: input.selectionEnd,
  });

  // ---- Drawing

  const darkScheme = view.matchMedia?.('(prefers-color-scheme: dark)');
  const systemDark = (): boolean => darkScheme?.matches ?? false;

  const writeTheme = (): void => {
    root.dataset.theme = rootAttributes(state.preferences, systemDark()).theme;
  };

  const writeRootAttributes = (): void => {
    const attributes = rootAttributes(state.preferences, systemDark());
    root.dataset.motion = attributes.motion;
    root.dataset.fontTheme = attributes.fontTheme;
    root.dataset.theme = attributes.theme;
  };

  // Live regions: text is written only when it changes, so a redraw announces nothing again.
  const drawResult = (): void => {
    if (result.textContent !== state.result) result.textContent = state.result;
    resultRow.hidden = state.result === '';
    copyButton.hidden = state.result === '';
    if (state.resultState === '') delete result.dataset.state;
    else result.dataset.state = state.resultState;
  };

  const drawError = (): void => {
    if (errorLine.textContent !== state.error) errorLine.textContent = state.error;
    if (state.error === '') errorLine.removeAttribute('title');
    else errorLine.title = state.error;
  };

  const drawShortcuts = (): void => {
    shortcuts.hidden = !state.shortcutsOpen;
    helpButton.setAttribute('aria-expanded', String(state.shortcutsOpen));
  };

  /**
   * Draws the state. The caret is placed from the state only after an edit (`placeCaret`) or
   * when the field's text had to be rewritten: an answer arriving later must not move a caret
   * the user has moved since.
   */
  const render = (placeCaret = false): void => {
    const gate = inputGate(state);
    const wasDisabled = input.disabled;
    input.disabled = gate.disabled;
    input.placeholder = gate.placeholder;
    if (wasDisabled && !gate.disabled) input.focus();
    drawResult();
    drawError();
    drawShortcuts();
    if (state.composing) return;
    const window = fieldPart(state);
    const shown = localizeExpression(state.source.slice(window.start, window.end), state.preferences);
    let rewritten = false;
    if (input.value !== shown.text) {
      input.value = shown.text;
      rewritten = true;
    }
    if ((placeCaret || rewritten) && doc.activeElement === input) {
      const position = shown.map[state.caret - window.start] ?? shown.text.length;
      input.setSelectionRange(position, position);
    }
  };

  const restartEntering = (): void => {
    result.classList.remove('is-entering');
    void result.offsetWidth;
    result.classList.add('is-entering');
  };

  // ---- Evaluation

  const cancelInstant = (): void => {
    if (instantTimer !== undefined) view.clearTimeout(instantTimer);
    instantTimer = undefined;
  };

  /** Evaluates the expression; answers whether its result is now shown. */
  const calculate = async (instant: boolean): Promise<boolean> => {
    if (!instant) cancelInstant();
    const request = startEvaluation(state, expressionToEvaluate(state, field()), instant);
    if (!request) {
      render();
      return false;
    }
    try {
      const answer = await evaluateExpression(request.input, state.preferences, undefined, !instant);
      if (!acceptAnswer(state, request, answer)) return false;
      render();
      restartEntering();
      return true;
    } catch (failure) {
      if (acceptFailure(state, request, describeError(failure))) render();
      return false;
    }
  };

  const scheduleInstant = (): void => {
    if (!wantsInstantEvaluation(state)) return;
    cancelInstant();
    instantTimer = view.setTimeout(() => {
      instantTimer = undefined;
      void calculate(true);
    }, 0);
  };

  /** Draws an edit of the expression and previews it when the user wants that. */
  const edited = (): void => {
    render(true);
    scheduleInstant();
  };

  /** Notes an edit that changed the source text from `before` in the undo history. */
  const record = (before: string, kind: EditKind = 'replace', time: number = view.performance.now()): void => {
    recordEdit(history, { text: state.source, start: state.caret, end: state.caret }, kind, time, before);
  };

  /** One step back or forward; an undo is an edit like any other. */
  const stepHistory = (key: UndoKey): void => {
    const selection = sourceOfField(field(), state);
    const current = { text: state.source, start: selection.start, end: selection.end };
    const next = key === 'undo' ? undo(history, current) : redo(history, current);
    if (!next) return;
    replaceExpression(state, next.text, next.end);
    edited();
    if (next.start !== next.end && doc.activeElement === input) {
      const window = state.shown;
      const { map, text } = localizeExpression(state.source.slice(window.start, window.end), state.preferences);
      const at = (position: number): number => map[Math.max(position - window.start, 0)] ?? text.length;
      input.setSelectionRange(at(next.start), at(next.end));
    }
  };

  // ---- Copying

  const showCopied = (): void => {
    if (copiedTimer !== undefined) view.clearTimeout(copiedTimer);
    copyButton.dataset.copied = 'true';
    copiedTimer = view.setTimeout(() => {
      copiedTimer = undefined;
      delete copyButton.dataset.copied;
    }, COPIED_MS);
  };

  /** Shows how a copy went: true copied, false refused, undefined nothing to copy. */
  const copied = (outcome: boolean | undefined): void => {
    if (outcome === undefined) return;
    patchWidget(state, { error: outcome ? '' : COPY_UNAVAILABLE });
    drawError();
    if (outcome) showCopied();
  };

  const copy = async (): Promise<void> => {
    const text = textToCopy(state);
    if (text === '') return;
    copied(await copyText(text, doc));
  };

  // ---- Shortcut list

  const setShortcutsOpen = (open: boolean): void => {
    if (state.shortcutsOpen === open) return;
    patchWidget(state, { shortcutsOpen: open });
    drawShortcuts();
  };

  // ---- Keys

  const sound = startWidgetSound(doc, () => (state.loaded ? state.preferences : { keySound: false }));

  /** Carries out a keyboard command; answers false when it leaves the key to its default. */
  const runCommand = (command: WidgetCommand, event: KeyboardEvent): boolean => {
    if (command.kind !== 'help') setShortcutsOpen(false);
    const before = state.source;
    const handled = carryOut(command, event);
    if (state.source !== before) record(before);
    return handled;
  };

  const carryOut = (command: WidgetCommand, event: KeyboardEvent): boolean => {
    switch (command.kind) {
      case 'insert':
        sound.action('insert', event);
        insertText(state, field(), command.text);
        edited();
        return true;
      case 'parenthesize':
        sound.action('parenthesize', event);
        if (parenthesize(state, field())) edited();
        return true;
      case 'percent':
        sound.action('percent', event);
        if (percent(state)) edited();
        return true;
      case 'clear':
        sound.action('clear', event);
        cancelInstant();
        clearExpression(state);
        render(true);
        return true;
      case 'calculate-copy':
        sound.action('calculate-copy', event);
        // The clipboard is claimed during the key press, to be filled by the result.
        void copyWhenReady(
          calculate(false).then((shown) => (shown ? textToCopy(state) : '')),
          doc,
        ).then(copied);
        return true;
      case 'copy-result':
        if (!hasResultToCopy(state)) return false;
        void copy();
        return true;
      case 'insert-ans':
        if (state.preferences.automaticAns) sound.action('insert-ans', event);
        if (insertAns(state, field())) edited();
        else drawError();
        return true;
      case 'help':
        setShortcutsOpen(!state.shortcutsOpen);
        return true;
    }
  };

  const browse = (step: BrowseStep): void => {
    if (!browseTape(state, step)) return;
    edited();
    input.select();
  };

  /** Escape closes the shortcut list, or else hides the widget. */
  const escape = (event: KeyboardEvent): void => {
    event.preventDefault();
    if (state.shortcutsOpen) setShortcutsOpen(false);
    else hideWidget().catch(() => undefined);
  };

  input.addEventListener(
    'keydown',
    (event) => {
      if (state.composing || event.isComposing || event.keyCode === 229) return;
      keyTime = event.timeStamp;
      const step = undoKeyAction(event);
      if (step) {
        event.preventDefault();
        stepHistory(step);
        return;
      }
      const command = widgetCommandForKey(event, input.selectionStart !== input.selectionEnd);
      if (command) {
        if (runCommand(command, event)) event.preventDefault();
        return;
      }
      switch (event.key) {
        case 'Enter':
          event.preventDefault();
          sound.action('calculate', event);
          void calculate(false);
          break;
        case 'Escape':
          escape(event);
          break;
        case 'ArrowUp':
        case 'ArrowDown':
          if (state.tape.length === 0) break;
          event.preventDefault();
          browse(event.key === 'ArrowUp' ? 1 : -1);
          break;
      }
    },
    { signal: signal },
  );

  // ---- Typing

  /** The edit under way replaces all the field holds of a longer expression: the whole of it. */
  let replacingWhole = false;
  input.addEventListener(
    'input',
    (event) => {
      if (state.composing || (event as InputEvent).isComposing) {
        patchWidget(state, { error: '' });
        drawError();
        return;
      }
      const before = state.source;
      const inputType = (event as InputEvent).inputType ?? '';
      takeEditedField(state, field(), inputType, replacingWhole);
      replacingWhole = false;
      record(before, editKindOf(inputType), keyTime ?? event.timeStamp);
      keyTime = undefined;
      edited();
    },
    { signal: signal },
  );
  input.addEventListener(
    'beforeinput',
    () => {
      replacingWhole = !state.composing && selectsWhole(input, heldPart(state), state.source.length);
    },
    { signal: signal },
  );
  bindPageInsertion(input, () => state.composing);
  // A copy or cut of all the field holds of a longer expression takes the whole expression.
  for (const type of ['copy', 'cut'] as const) {
    input.addEventListener(
      type,
      (event) => {
        if (!selectsWhole(input, heldPart(state), state.source.length)) return;
        event.preventDefault();
        event.clipboardData?.setData('text/plain', localizeExpression(state.source, state.preferences).text);
        if (type !== 'cut') return;
        const before = state.source;
        replaceExpression(state, '', 0);
        record(before);
        edited();
      },
      { signal: signal },
    );
  }
  input.addEventListener(
    'compositionstart',
    () => {
      patchWidget(state, { composing: true });
    },
    { signal: signal },
  );
  input.addEventListener(
    'compositionend',
    () => {
      patchWidget(state, { composing: false });
      const before = state.source;
      takeEditedField(state, field(), '');
      record(before);
      edited();
    },
    { signal: signal },
  );
  sound.watchEditor(input);
  bindOneLinePaste(input, {
    refused: (message) => {
      patchWidget(state, { error: message });
      drawError();
    },
    kept: () => {
      const selection = sourceOfField(field(), state);
      return selection.text.length - (selection.end - selection.start);
    },
    insertLong: (line) => {
      const before = state.source;
      insertPasted(state, field(), line);
      record(before);
      edited();
    },
  });

  // ---- Pointer

  // A press on a button leaves the focus, and the typing, in the field.
  for (const button of [helpButton, copyButton, openButton]) {
    button.addEventListener('mousedown', (event) => event.preventDefault(), { signal: signal });
  }
  helpButton.addEventListener('click', () => setShortcutsOpen(!state.shortcutsOpen), { signal: signal });
  copyButton.addEventListener('click', () => void copy(), { signal: signal });
  result.addEventListener('click', () => void copy(), { signal: signal });
  openButton.addEventListener(
    'click',
    () => {
      void (async () => {
        try {
          await showMainWindow();
          await hideWidget();
        } catch (error) {
          console.error(SWITCH_FAILED, error);
        }
      })();
    },
    { signal: signal },
  );
  doc.addEventListener(
    'pointerdown',
    (event) => {
      if (!state.shortcutsOpen || !(event.target instanceof Node)) return;
      if (shortcuts.contains(event.target) || helpButton.contains(event.target)) return;
      setShortcutsOpen(false);
    },
    { signal },
  );
  // Outside the field too, so that a widget whose field is shut, or that a button holds the
  // focus of, can still be sent away from the keyboard.
  doc.addEventListener(
    'keydown',
    (event) => {
      if (event.key === 'Escape' && event.target !== input) escape(event);
    },
    { signal },
  );
  bindWindowDrag(host);

  // Shown by the shortcut: typing replaces what the field held.
  view.addEventListener(
    'focus',
    () => {
      if (input.disabled) return;
      input.focus();
      input.select();
    },
    { signal },
  );

  // ---- Preferences

  // The palette follows the system's colour scheme while the theme says "system".
  darkScheme?.addEventListener('change', writeTheme, { signal });

  const preferencesArrived = (preferences: UiPreferences): void => {
    // The caret the user moved since the last edit, read with the separators it was shown with.
    if (!state.composing) patchWidget(state, { caret: sourceOfField(field(), state).start });
    takePreferences(state, preferences);
    sound.preferencesChanged(preferences);
    writeRootAttributes();
  };

  const boot = async (): Promise<void> => {
    try {
      preferencesArrived((await loadPreferences()) ?? loadLocalPreferences(browserStorage()));
    } catch {
      // The defaults stay, and the field stays shut, until preferences arrive.
    }
    try {
      const workspace = await loadWorkspace();
      // Calculations made meanwhile stay in front.
      patchWidget(state, { tape: [...state.tape, ...(workspace?.tape ?? [])] });
    } catch {
      // The widget starts with an empty history.
    }
    await listenEvent('preferences-changed', (payload) => {
      if (typeof payload !== 'object' || payload === null) return;
      preferencesArrived(fromStoredPreferences(payload as Record<string, unknown>));
      render();
    }).catch(() => undefined);
    render();
  };

  input.focus();
  return { state, booted: boot(), stop: stopPage };
}
