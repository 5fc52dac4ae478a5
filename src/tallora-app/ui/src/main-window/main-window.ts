// The main window's page: the shell written into the page, its handlers bound, then the boot
// that brings the saved preferences and workspace and reveals the window.
import {
  calculatorAction,
  expressionPaste,
  focusExpressionEnd,
  initCalculator,
  sendToCalculator,
} from './calculator/calculator';
import { calculatorMarkup } from './calculator/markup';
import { modeForKey } from './modes';
import { createFeedback, type Feedback } from '../shared/sound/feedback';
import { bindClearHistory } from './history';
import { focusLineEnd, initLineMode, lineModeMarkup } from './line-mode/line-mode';
import { installLinkPolicy } from '../shared/link-policy';
import {
  cycleTheme,
  focusEditor,
  haptic,
  openSettings,
  previewAfterChange,
  recallHistory,
  switchMode,
  toggleKeySound,
} from './actions';
import { bootMainWindow } from './boot';
import { findShellElements, shellElements } from './elements';
import { routeKeyDown } from './keys';
import { anyDialogOpen, bindPanes } from './panes';
import { createMainView, type MainView } from './view';
import { beforePaint } from '../shared/frames';
import { keepFocusOffControls, takesText } from './pointer-focus';
import { renderShell } from './render';
import { bindInPageSettings, syncInPageSettings } from './in-page-settings';
import { bindNotice, notify } from '../shared/notice';
import { failureStorage, publishFailuresTo, reportFailure, reportRecovery } from '../shared/failure-notice';
import { bindOneLinePaste } from '../shared/one-line-paste';
import { onConstantsCatalog } from '../shared/constants-catalog';
import { installPadFitting } from './pad-fitting';
import { installPressRipple } from '../shared/ripple';
import { installScrollFades } from './scroll-fades';
import { shellMarkup } from './markup';
import { installSoundHooks } from '../shared/sound/sound';
import { currentCapabilities } from '../shared/platform';
import { requireElement } from '../shared/dom';
import {
  renderBeforeUserInput,
  reportFailuresTo,
  setPreferences,
  state,
  subscribeState,
  updateState,
} from '../shared/store';
import { clearKeyPressed, installKeyGestures, markKeyPressed, type KeyGestures } from './swipe';
import { trackModifierKeys } from './modifier-keys';
import { followSuperKey } from './super-key';
import { takeModifierPresses } from '../shared/modifier-presses';
import { installTouchProbe } from './touch-probe';
import { bindTermsAgree, guardTermsGate, termsNeeded } from '../shared/terms';
import { initUnitConverter, openUnitConverter } from './unit-converter/unit-converter';
import { unitConverterMarkup } from './unit-converter/markup';
import type { Mode } from '../shared/preferences-model';
import { pageSignal } from '../shared/page-signal';

function bindSwitcher(): void {
  const signal = pageSignal();
  const { switcher } = shellElements();
  switcher.addEventListener(
    'click',
    (event) => {
      const radio = (event.target as Element).closest<HTMLElement>('[data-mode]');
      if (radio?.dataset.mode) switchMode(radio.dataset.mode as Mode, true);
    },
    { signal },
  );
  switcher.addEventListener(
    'keydown',
    (event) => {
      const mode = modeForKey(state.preferences.mode, event.key);
      if (!mode) return;
      event.preventDefault();
      switchMode(mode, false);
      shellElements().modeRadios.get(mode)?.focus();
    },
    { signal },
  );
}

function openTool(view: MainView, tool: string): void {
  if (tool === 'functions') switchMode('scientific', true);
  else if (tool === 'variables') {
    switchMode('line', true);
    updateState({ variablesOpen: true });
  } else if (tool === 'settings') openSettings(view);
  else if (tool === 'constants') openSettings(view, 'constants');
  else if (tool === 'units') openUnitConverter();
}

/** Pointer presses on the keys: sound, pressed mark, and the calculator's action on release. */
function installGestures(app: HTMLElement, feedback: Feedback): KeyGestures {
  return installKeyGestures(app, {
    enabled: () => state.preferences.swipeGestures,
    preview: () => state.preferences.swipePreview && currentCapabilities().swipePreview,
    perform: calculatorAction,
    onPress: (key, event) => {
      feedback.action(key.dataset.action ?? '', 'pointer', event);
      haptic('impact');
      markKeyPressed(key, event);
    },
    onRelease: clearKeyPressed,
    onArm: () => haptic('selection'),
  });
}

/** Clicks on the app root: keys, History entries and tools. */
function routeClick(view: MainView, event: MouseEvent, feedback: Feedback, gestures: KeyGestures): void {
  const target = event.target instanceof Element ? event.target : null;
  const key = target?.closest<HTMLElement>('[data-action]');
  if (key) {
    const action = key.dataset.action;
    if (!action || key.matches(':disabled') || gestures.clickRepeatsPointerAction(key, event)) return;
    feedback.action(action, 'activation', event);
    calculatorAction(action);
    return;
  }
  const entry = target?.closest<HTMLElement>('[data-history]');
  if (entry) {
    recallHistory(view, Number(entry.dataset.history));
    return;
  }
  const tool = target?.closest<HTMLElement>('[data-tool]')?.dataset.tool;
  if (tool) openTool(view, tool);
}

/**
 * After a click on one of the shell's buttons the keys go to the current mode's editor (see
 * pointer-focus), unless the click opened the drawer or a dialog, or put them in a text field.
 */
function keepKeysWithEditor(view: MainView, app: HTMLElement, page: Document): void {
  keepFocusOffControls(app, {
    // A modal dialog's controls keep the usual focus: there the focus belongs to the dialog.
    control: (target) => (target.closest('dialog') ? null : target.closest('button, #history-scrim')),
    afterActivation: (before) => {
      if (!currentCapabilities().keyboardShortcuts || view.historyDrawerOpen || anyDialogOpen(page)) return;
      if (takesText(page.activeElement)) return;
      const line = state.preferences.mode === 'line';
      const editor = page.getElementById(line ? 'line-input' : 'expression');
      // The editor that had the keys takes them back with its caret where it was.
      if (editor && editor === before) editor.focus({ preventScroll: true });
      else if (line) focusLineEnd();
      else focusExpressionEnd();
    },
  });
}

/** Starts the main window's page; stops with a message when the page has no root. */
export function startMainWindow(page: Document = document): void {
  const signal = pageSignal();
  const app = page.getElementById('app');
  if (!app) throw new Error('Tallora could not find its application root.');
  const view = createMainView();

  app.innerHTML = shellMarkup({
    calculator: calculatorMarkup(),
    lineMode: lineModeMarkup(),
    unitConverter: unitConverterMarkup(),
  });
  renderBeforeUserInput(window);
  installLinkPolicy(page);
  const elements = findShellElements(page);
  bindNotice(requireElement('notice', page));
  // Failed loads and saves of the two files are shown here, and published for the settings window.
  publishFailuresTo(failureStorage());
  reportFailuresTo({ failure: reportFailure, recovery: reportRecovery });

  // Key sounds stay off until the boot has loaded the preferences.
  const feedback = createFeedback(() =>
    view.keySoundsEnabled ? state.preferences : { ...state.preferences, keySound: false },
  );
  const gestures = installGestures(app, feedback);

  subscribeState(() => renderShell(view, gestures, page));
  subscribeState(syncInPageSettings);
  subscribeState(initCalculator(page));
  subscribeState(initLineMode(page));
  onConstantsCatalog(() => updateState({}));
  const fades = installScrollFades(app, ['.pad-stack', '#history-list', '#expression-field']);
  const fitting = installPadFitting(app, '.pad-stack', () => fades.updateScrollFades());
  // Fades read the layout: they wait for the frame that lays the change out anyway.
  let fadeFrame: number | undefined;
  subscribeState(() => {
    fadeFrame ??= beforePaint(() => {
      fadeFrame = undefined;
      fades.updateScrollFades();
    });
  });
  subscribeState(() => fitting.fitPadStacks());

  bindSwitcher();
  bindPanes(view, {
    openUnits: openUnitConverter,
    openSettings: () => openSettings(view),
    cycleTheme,
    currentModeRadio: () => elements.modeRadios.get(state.preferences.mode) ?? elements.switcher,
    redraw: () => renderShell(view, gestures, page),
  });
  elements.theme.addEventListener('click', cycleTheme, { signal });
  elements.toggleSound.addEventListener('click', toggleKeySound, { signal });
  bindClearHistory(elements.clearHistory, elements.clearHistoryDialog);
  guardTermsGate(elements.termsDialog, () => !termsNeeded(state.preferences.acceptedTermsVersion));
  bindTermsAgree(elements.termsAgree, (version) => {
    setPreferences({ ...state.preferences, acceptedTermsVersion: version });
    // The closed gate's button keeps the focus in WebKit: hand it to the editor.
    elements.termsAgree.blur();
    focusEditor(view);
  });
  bindInPageSettings(view, previewAfterChange);
  initUnitConverter({ sendToCalculator }, page);

  bindOneLinePaste(requireElement<HTMLTextAreaElement>('expression', page), {
    refused: (message) => notify(message),
    ...expressionPaste,
  });
  for (const id of ['expression', 'line-input']) {
    const editor = page.getElementById(id);
    if (editor instanceof HTMLTextAreaElement) feedback.watchEditor(editor);
  }
  trackModifierKeys(() => state.preferences.swipeGestures);
  installSoundHooks(page);
  installPressRipple(page);
  installTouchProbe(app);

  window.addEventListener(
    'blur',
    () => {
      for (const key of page.querySelectorAll('[data-pressed]')) key.removeAttribute('data-pressed');
    },
    { signal },
  );
  app.addEventListener('click', (event) => routeClick(view, event, feedback, gestures), { signal });
  keepKeysWithEditor(view, app, page);
  const superKey = followSuperKey();
  // Closed to the tray by Alt+F4, the window must not lose the first key typed when it comes back.
  takeModifierPresses();
  window.addEventListener('keydown', (event) => routeKeyDown(view, event, feedback, superKey.held()), { signal });

  void bootMainWindow({
    view,
    enableKeySounds: () => {
      view.keySoundsEnabled = true;
    },
  });
}
