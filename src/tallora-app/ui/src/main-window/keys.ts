// The main window's keyboard: every key down of the window is routed here, to a shortcut,
// a glyph chord, the editor or the calculator.
import { calculatorAction, setComplexMode } from './calculator/calculator';
import { isCommandSound, isKeypadActivation, type Feedback } from '../shared/sound/feedback';
import { confirmClearHistory } from './history';
import { glyphChordAction, keypadInsertText } from '../shared/key-actions';
import { keyForSwipeAction } from '../shared/keypad';
import { plainKeyAction, shortcutAction } from './shortcuts';
import { withSuperKey } from './super-key';
import { copyFocusedLineResult, insertAtLineCaret, parenthesizeLine } from './line-mode/line-mode';
import { cycleTheme, focusEditor, isInteractive, openSettings, switchMode, toggleKeySound } from './actions';
import { shellElements } from './elements';
import { anyDialogOpen, setHistoryDrawer, setInfoPanel, togglePane } from './panes';
import { notify } from '../shared/notice';
import type { Mode } from '../shared/preferences-model';
import { state } from '../shared/store';
import { termsNeeded } from '../shared/terms';
import type { MainView } from './view';

const FLASH_MS = 160;

/** Marks the keypad key that carries `action` as an alternate as if it had been pressed. */
export function flashKey(view: MainView, action: string, page: Document = document): void {
  const key = keyForSwipeAction(action);
  if (!key) return;
  const button = [...page.querySelectorAll<HTMLElement>('.keypad [data-action]')].find(
    (element) => element.dataset.action === key.action && element.getClientRects().length > 0,
  );
  if (!button) return;
  if (view.flashedKey) {
    clearTimeout(view.flashedKey.timer);
    view.flashedKey.key.removeAttribute('data-pressed');
  }
  button.dataset.pressed = 'true';
  view.flashedKey = { key: button, timer: setTimeout(() => button.removeAttribute('data-pressed'), FLASH_MS) };
}

const CALCULATOR_SHORTCUTS: ReadonlySet<string> = new Set(['clear', 'clear-all', 'copy-result']);
const MODES_BY_SHORTCUT: Readonly<Record<string, Mode>> = {
  'mode-basic': 'basic',
  'mode-scientific': 'scientific',
  'mode-line': 'line',
};

export function runShortcut(view: MainView, action: string): void {
  const inLine = state.preferences.mode === 'line';
  if (action === 'parenthesize') {
    if (inLine) parenthesizeLine();
    else calculatorAction(action);
    return;
  }
  if (CALCULATOR_SHORTCUTS.has(action) || action.startsWith('memory-')) {
    calculatorAction(action);
    return;
  }
  const mode = MODES_BY_SHORTCUT[action];
  if (mode) {
    switchMode(mode, true);
    return;
  }
  switch (action) {
    case 'toggle-history':
      togglePane(view, 'history');
      return;
    case 'toggle-tools':
      togglePane(view, 'tools');
      return;
    case 'toggle-complex':
      setComplexMode(!state.complexMode);
      return;
    case 'clear-history':
      confirmClearHistory(shellElements().clearHistoryDialog);
      return;
    case 'toggle-theme':
      cycleTheme();
      return;
    case 'toggle-sound':
      toggleKeySound();
      return;
    case 'show-shortcuts':
      openSettings(view, 'shortcuts');
      return;
    case 'show-settings':
      openSettings(view);
      return;
    case 'copy-line':
      if (inLine) copyFocusedLineResult();
      else notify('Line mode only');
      return;
  }
}

function isTextField(element: Element): boolean {
  if (element instanceof HTMLTextAreaElement) return true;
  if (!(element instanceof HTMLInputElement)) return false;
  return !['button', 'checkbox', 'radio', 'range', 'color', 'file', 'submit', 'reset', 'image'].includes(element.type);
}

function hasSelection(element: Element): boolean {
  return (
    (element instanceof HTMLTextAreaElement || element instanceof HTMLInputElement) &&
    element.selectionStart !== null &&
    element.selectionStart !== element.selectionEnd
  );
}

function ignoredTarget(view: MainView, target: Element): boolean {
  if (target.closest('.is-composing') || view.historyDrawerOpen || anyDialogOpen()) return true;
  if (target.closest('[role="dialog"]')) return true;
  if (isTextField(target) && target.id !== 'expression' && target.id !== 'line-input') return true;
  return target instanceof HTMLElement && target.isContentEditable;
}

/** Routes one key down of the window; `superHeld` says whether the Super key is down (see super-key). */
export function routeKeyDown(view: MainView, event: KeyboardEvent, feedback: Feedback, superHeld = false): void {
  if (termsNeeded(state.preferences.acceptedTermsVersion)) return;
  const target = event.target instanceof Element ? event.target : document.body;

  if (event.key === 'Escape' && view.infoPanelOpen) {
    event.preventDefault();
    const opener = view.infoPanelOpener;
    const active = document.activeElement;
    const returnFocus = active !== null && (shellElements().infoPanel.contains(active) || active === opener);
    setInfoPanel(view, false, returnFocus);
    return;
  }
  if (event.key === 'Escape' && view.historyDrawerOpen) {
    event.preventDefault();
    setHistoryDrawer(view, false);
    return;
  }

  if (event.defaultPrevented || event.isComposing || event.keyCode === 229) return;
  if (isKeypadActivation(event)) return;
  if (ignoredTarget(view, target)) return;

  const shortcut = shortcutAction(withSuperKey(event, superHeld));
  if (shortcut) {
    if (shortcut === 'copy-result' && hasSelection(target)) return;
    event.preventDefault();
    if (isCommandSound(shortcut)) feedback.action(shortcut, 'keyboard', event);
    runShortcut(view, shortcut);
    if (shortcut === 'parenthesize') flashKey(view, shortcut);
    return;
  }

  const inLine = state.preferences.mode === 'line';
  if (state.preferences.swipeGestures) {
    const chord = glyphChordAction(event);
    if (chord && !inLine) {
      event.preventDefault();
      feedback.action(chord, 'keyboard', event);
      calculatorAction(chord);
      flashKey(view, chord);
      return;
    }
    const text = chord ? keypadInsertText(chord) : undefined;
    if (chord && text !== undefined) {
      event.preventDefault();
      feedback.action(chord, 'keyboard', event);
      insertAtLineCaret(text);
      return;
    }
  }

  if (event.ctrlKey || event.metaKey || event.altKey) return;
  if (target.closest('select, a, summary') || (target.closest('button') && !target.closest('[data-action]'))) return;

  if (event.key.length === 1 && !isInteractive(target)) focusEditor(view);
  if (inLine) return;

  const plain = plainKeyAction(event.key);
  if (!plain) return;
  if (target.id === 'expression' && plain !== 'calculate' && plain !== 'clear') return;
  event.preventDefault();
  feedback.action(plain, 'keyboard', event);
  calculatorAction(plain);
}
