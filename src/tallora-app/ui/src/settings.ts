// The settings window's page: boots the settings view in its own window.
import './styles/style.css';
import { closeWindow, listenEvent, loadPreferences, takeSettingsCategory } from './shared/native/ipc';
import { installLinkPolicy } from './shared/link-policy';
import { installPressRipple } from './shared/ripple';
import { applyCapabilityRequirements, loadPlatformCapabilities } from './shared/platform';
import { installSoundHooks, updateSoundPreferences } from './shared/sound/sound';
import {
  initSettingsView,
  renderSettingsView,
  requestSettingsCategory,
  selectSettingsCategory,
  showSettingsCategory,
  syncSettingsControls,
} from './settings/settings-view';
import { receivePreferences } from './settings/save';
import { SHELL_FACES, whenFacesLoaded } from './shared/shell-faces';
import { endBooting } from './shared/booting';
import {
  applyPreferences,
  flushState,
  notifyState,
  renderBeforeUserInput,
  state,
  subscribeState,
  updateState,
} from './shared/store';
import { failureStorage, mainWindowFailure, watchMainWindowFailure } from './shared/failure-notice';
import { applyTheme, followSystemColorScheme } from './shared/theme';

const page = document.documentElement;

/** The page root follows the theme, font theme and motion preferences, like the other windows. */
function applyPageLooks(): void {
  const { theme, fontTheme, motion } = state.preferences;
  applyTheme(theme, page);
  page.dataset.fontTheme = fontTheme;
  page.dataset.motion = motion;
}

async function boot(): Promise<void> {
  const root = document.getElementById('settings-root');
  if (!root) throw new Error('Tallora could not find its settings root.');
  root.innerHTML = renderSettingsView();

  renderBeforeUserInput(window);
  installLinkPolicy(document);
  installSoundHooks(document);
  installPressRipple(document);

  await loadPlatformCapabilities(page);
  applyCapabilityRequirements(document);
  followSystemColorScheme(() => state.preferences.theme, notifyState);

  initSettingsView(root, {
    isVisible: () => true,
    previewAfterChange: () => Promise.resolve(),
    // The window goes away with the page; nobody waits for the answer.
    close: () => void closeWindow().catch(() => undefined),
    nativeChrome: true,
  });
  subscribeState(syncSettingsControls);
  subscribeState(applyPageLooks);
  // The main window's failures to load or save its files show in this window's error lines too.
  const storage = failureStorage();
  const takeMainWindowFailure = (message: string | undefined): void =>
    updateState({ settingsErrors: { ...state.settingsErrors, mainWindow: message } });
  takeMainWindowFailure(mainWindowFailure(storage));
  watchMainWindowFailure(window, takeMainWindowFailure);

  try {
    const stored = await loadPreferences();
    if (stored) applyPreferences(stored);
  } catch {
    // The browser-storage copy stays in force.
  }

  updateSoundPreferences(state.preferences);
  subscribeState(() => updateSoundPreferences(state.preferences), { immediate: true });

  await listenEvent('preferences-changed', receivePreferences);
  try {
    const category = await takeSettingsCategory();
    if (category !== null) requestSettingsCategory(category);
  } catch {
    // The default category opens.
  }
  await listenEvent('settings-category', (payload) => {
    if (typeof payload === 'string') selectSettingsCategory(payload);
  });

  applyPageLooks();
  flushState();
  showSettingsCategory();
  document.getElementById('settings-search')?.focus();
  endBooting(page);
}

// Laid out before its embedded faces have loaded, the page would look up every family of the
// stacks the machine lacks.
void whenFacesLoaded(document.fonts, SHELL_FACES, 500).then(boot);
