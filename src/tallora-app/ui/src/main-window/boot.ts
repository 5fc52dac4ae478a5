// The main window's second start-up stage: capabilities, events, the saved preferences and
// workspace from the native side, then the reveal.
import { insertAtLineCaret, evaluateDocumentNow } from './line-mode/line-mode';
import { describeError } from '../shared/native/failures';
import {
  frontendReady,
  listenEvent,
  loadPreferences,
  loadWorkspace,
  seedPreferences,
  seedWorkspace,
  warmWidget,
  widgetShortcutStatus,
} from '../shared/native/ipc';
import { whenIdle } from './idle';
import { focusEditor, previewAfterChange, switchMode } from './actions';
import { onPreferencesChanged, onTrayToggled } from './events';
import { setHistoryDrawer } from './panes';
import type { MainView } from './view';
import { announceRestart } from './restart-notice';
import { notify } from '../shared/notice';
import { reportFailure } from '../shared/failure-notice';
import { applyCapabilityRequirements, currentCapabilities, loadPlatformCapabilities } from '../shared/platform';
import { SAMPLE_DOCUMENT } from '../shared/preferences-model';
import { updateSoundPreferences } from '../shared/sound/sound';
import {
  beginPreferencesStep,
  endPreferencesStep,
  endWorkspaceStep,
  failPreferencesStep,
  flushState,
  notifyState,
  seedDocument,
  state,
  subscribeState,
  updateState,
  workspaceRestorePatch,
  type SettingsErrors,
} from '../shared/store';
import { endBooting } from '../shared/booting';
import { followSystemColorScheme } from '../shared/theme';
import { termsNeeded } from '../shared/terms';
import { pageSignal } from '../shared/page-signal';

const WARM_WIDGET_TIMEOUT_MS = 2000;
/** How long work put off until the first frames waits for a page that stays hidden. */
const AFTER_FIRST_FRAMES_LIMIT_MS = 2000;

function setError(slot: keyof SettingsErrors, failure: unknown): void {
  updateState({ settingsErrors: { ...state.settingsErrors, [slot]: describeError(failure) } });
}

/**
 * Step 9: the native preferences, or the page's own saved as the first native copy. Changes
 * the user made meanwhile are kept, laid over the saved record. A file the load could not use
 * stays as it is until the user changes a setting.
 */
async function loadNativePreferences(): Promise<void> {
  let stored;
  try {
    stored = await loadPreferences();
  } catch (failure) {
    failPreferencesStep(describeError(failure));
    return;
  }
  if (endPreferencesStep(stored ?? undefined) || stored) return;
  try {
    // Refused where another release's file answered as nothing saved.
    await seedPreferences(state.preferences);
  } catch (failure) {
    setError('persistence', failure);
    reportFailure('preferences', describeError(failure));
  }
}

/**
 * Step 11: the saved workspace, or the sample document saved as the first one. Answers whether
 * the restored document still waits for its evaluation: outside Line mode nothing shows its
 * results, and switching to Line mode evaluates it anyway, so that waits for the first frames.
 */
async function loadNativeWorkspace(): Promise<boolean> {
  let saved;
  try {
    saved = await loadWorkspace();
  } catch (failure) {
    // What is on disk stays until the user changes the workspace.
    endWorkspaceStep({ outcome: 'failed', message: describeError(failure) });
    return false;
  }
  if (!saved) {
    if (state.document === '') {
      seedDocument(SAMPLE_DOCUMENT);
      notifyState();
      if (state.preferences.mode === 'line') void evaluateDocumentNow();
    }
    try {
      // Refused where another release's file answered as nothing saved: that one stays.
      await seedWorkspace({
        tape: state.tape,
        memory: state.memory,
        document: state.document,
        parsingMode: state.preferences.parsingMode,
      });
    } catch (failure) {
      endWorkspaceStep({ outcome: 'failed', message: describeError(failure) });
      return false;
    }
    endWorkspaceStep({ outcome: 'absent' });
    return false;
  }
  const { patch, recovered } = workspaceRestorePatch(saved, state);
  const opened = endWorkspaceStep({ outcome: 'loaded', restored: patch });
  if (recovered && opened) notify('Unsaved work restored');
  if (state.preferences.mode !== 'line') return true;
  void evaluateDocumentNow();
  return false;
}

const FRAME_WAIT_MS = 100;

/** The next animation frame, or a short wait when the page is not being drawn yet. */
function nextFrame(): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, FRAME_WAIT_MS);
    requestAnimationFrame(() => {
      clearTimeout(timer);
      resolve();
    });
  });
}

function whenVisible(): Promise<void> {
  if (!document.hidden) return Promise.resolve();
  return new Promise((resolve) => {
    const onChange = (): void => {
      if (document.hidden) return;
      document.removeEventListener('visibilitychange', onChange);
      resolve();
    };
    document.addEventListener('visibilitychange', onChange, { signal: pageSignal() });
  });
}

/**
 * Lifts the booting guard once the page shows at its real size. A window made hidden lays its
 * page out at no size at all; it gets its size only when shown, so until then the guard stays,
 * or every pane and key would animate from that empty layout as the window appears.
 */
async function endBootingWhenShown(root: HTMLElement): Promise<void> {
  await whenVisible();
  // Shown: the benchmarks split the time after the mapping here.
  performance.mark('tallora-visible');
  await nextFrame();
  await nextFrame();
  endBooting(root);
  // Booted, shown and taking keys: the benchmarks time the start to here.
  performance.mark('tallora-interactive');
}

/**
 * Boot step 13: the reveal. A hidden page asks to be shown once its first layout has run.
 * Answers once the window is asked for, with the moment the shown page has drawn its first frames.
 */
async function reveal(root: HTMLElement, deferred: boolean): Promise<{ drawn: Promise<void> }> {
  if (!document.hidden) {
    await endBootingWhenShown(root);
    if (deferred) frontendReady().catch(() => undefined);
    return { drawn: Promise.resolve() };
  }
  // The boot's changes drawn first: laid out before them, the page would be laid out again.
  flushState();
  void root.offsetHeight;
  await new Promise((resolve) => setTimeout(resolve, 0));
  if (deferred) frontendReady().catch(() => undefined);
  return { drawn: endBootingWhenShown(root) };
}

/** What the first stage hands the second. */
export interface BootHooks {
  /** The window's view. */
  view: MainView;
  /** Lets key sounds play from now on. */
  enableKeySounds(): void;
}

export async function bootMainWindow(hooks: BootHooks): Promise<void> {
  const signal = pageSignal();
  const root = document.documentElement;
  // Scripts run and the shell built: the benchmarks time the boot from here.
  performance.mark('tallora-boot');
  beginPreferencesStep();
  // A tray check item flips the saved preference, so a toggle waits for the saved record.
  let preferencesLoaded = (): void => undefined;
  const loaded = new Promise<void>((resolve) => (preferencesLoaded = resolve));
  await loadPlatformCapabilities();
  const capabilities = currentCapabilities();
  void listenEvent('insert-line-constant', (identifier) => {
    // Behind the terms gate the window acts on nothing another window asks of it.
    if (typeof identifier !== 'string' || termsNeeded(state.preferences.acceptedTermsVersion)) return;
    switchMode('line', true);
    insertAtLineCaret(identifier);
  });
  applyCapabilityRequirements(document.documentElement);
  if (capabilities.tray) void listenEvent('tray-toggled', (payload) => void loaded.then(() => onTrayToggled(payload)));
  followSystemColorScheme(() => state.preferences.theme, notifyState);
  setHistoryDrawer(hooks.view, false, false);
  notifyState();
  if (state.preferences.mode === 'line') void evaluateDocumentNow();

  await loadNativePreferences();
  preferencesLoaded();
  hooks.enableKeySounds();

  const evaluationWaits = await loadNativeWorkspace();
  if (capabilities.settingsWindow) {
    void listenEvent('preferences-changed', (payload) => onPreferencesChanged(payload, previewAfterChange));
  }

  const { drawn } = await reveal(root, capabilities.deferredReveal);
  announceRestart(window);

  focusEditor(hooks.view);
  window.addEventListener('focus', () => focusEditor(hooks.view), { signal });
  document.addEventListener(
    'visibilitychange',
    () => {
      if (!document.hidden) focusEditor(hooks.view);
    },
    { signal },
  );
  if (capabilities.globalShortcuts) {
    widgetShortcutStatus().then(
      (status) => {
        if (status.error) updateState({ settingsErrors: { ...state.settingsErrors, shortcut: status.error.message } });
      },
      () => undefined,
    );
  }
  // The audio context, the sound engine and its clips, the evaluation of a document Line mode
  // does not show and the widget's page (booted in this page's web process) wait until the
  // window has drawn its first frames; a page left hidden gets them all the same. A key pressed
  // before then loads the sounds it needs itself.
  const hiddenFor = new Promise<void>((resolve) => setTimeout(resolve, AFTER_FIRST_FRAMES_LIMIT_MS));
  await Promise.race([drawn, hiddenFor]);
  // Switched to Line mode meanwhile, the document was evaluated then.
  if (evaluationWaits && state.preferences.mode !== 'line') void evaluateDocumentNow();
  updateSoundPreferences(state.preferences);
  subscribeState(() => updateSoundPreferences(state.preferences), { immediate: true });
  if (capabilities.widget) whenIdle(() => warmWidget().catch(() => undefined), WARM_WIDGET_TIMEOUT_MS);
}
