// What the main window's buttons, tools and shortcuts do beyond the calculator panel:
// switching modes, opening settings, the theme and key-sound toggles, recalling History.
import { focusExpressionEnd, previewExpression, setExpression } from './calculator/calculator';
import { tapeExpression } from '../shared/history-tape';
import { nextTheme } from '../shared/theme';
import { modeStatusText } from './modes';
import { hapticFeedback, type HapticKind } from '../shared/sound/feedback';
import { describeError } from '../shared/native/failures';
import { showSettingsWindow } from '../shared/native/ipc';
import { closeCompletion, evaluateDocumentNow, focusLineEnd, resetLineStatus } from './line-mode/line-mode';
import { anyDialogOpen, setHistoryDrawer } from './panes';
import { openInPageSettings, requestInPageSettingsCategory } from './in-page-settings';
import { notify } from '../shared/notice';
import { currentCapabilities } from '../shared/platform';
import type { Mode } from '../shared/preferences-model';
import { playActivationSound } from '../shared/sound/sound';
import { flushState, setMode, setPreferences, state, updateState } from '../shared/store';
import { refreshUnitConverter } from './unit-converter/unit-converter';
import type { MainView } from './view';

/** A settings category the main window can open settings on. */
export type SettingsCategoryId = 'shortcuts' | 'constants';

export function switchMode(mode: Mode, focus: boolean): void {
  const previous = state.preferences.mode;
  if (mode !== 'line') closeCompletion();
  if (mode === 'line' && previous !== 'line') resetLineStatus();
  setMode(mode);
  updateState({ status: modeStatusText(mode) });
  if (mode === 'line') {
    if (previous !== 'line') void evaluateDocumentNow();
    if (focus) focusLineEnd();
  } else if (focus) {
    focusExpressionEnd();
  }
}

const INTERACTIVE = 'input, textarea, select, button, a, summary';

/** Whether the element takes keys or clicks of its own. */
export function isInteractive(element: Element | null): boolean {
  if (!element) return false;
  return (element instanceof HTMLElement && element.isContentEditable) || element.closest(INTERACTIVE) !== null;
}

/** Puts the focus into the current mode's editor unless something else holds it on purpose. */
export function focusEditor(view: MainView): void {
  // The mode's panel and the dialogs as the state has them.
  flushState();
  if (!currentCapabilities().keyboardShortcuts || view.historyDrawerOpen || anyDialogOpen()) return;
  if (isInteractive(document.activeElement)) return;
  if (state.preferences.mode === 'line') focusLineEnd();
  else focusExpressionEnd();
}

export function openSettings(view: MainView, category?: SettingsCategoryId): void {
  closeCompletion();
  if (category) requestInPageSettingsCategory(category);
  if (currentCapabilities().settingsWindow) {
    showSettingsWindow(category ?? null).catch((failure: unknown) => notify(describeError(failure)));
    return;
  }
  openInPageSettings(view);
}

const THEME_STATUS = { system: 'System theme', dark: 'Dark theme', light: 'Light theme' } as const;

export function cycleTheme(): void {
  const theme = nextTheme(state.preferences.theme);
  setPreferences({ ...state.preferences, theme });
  updateState({ status: THEME_STATUS[theme] });
}

/** A haptic tap where the shell offers one (mobile shells only; the desktop never vibrates). */
export function haptic(kind: HapticKind): void {
  const transport = window.__TALLORA__;
  hapticFeedback(kind, {
    enabled: state.preferences.haptics,
    family: currentCapabilities().family,
    invoke: transport ? (command, args) => transport.invoke(command, args) : undefined,
  });
}

export function toggleKeySound(): void {
  const preferences = { ...state.preferences, keySound: !state.preferences.keySound };
  setPreferences(preferences);
  updateState({ status: preferences.keySound ? 'Key sound on' : 'Key sound off' });
  haptic('selection');
  if (preferences.keySound) playActivationSound(preferences);
}

/** Puts a History entry back into the calculator. */
export function recallHistory(view: MainView, index: number): void {
  const expression = tapeExpression(state.tape, index);
  if (expression === undefined) return;
  setHistoryDrawer(view, false, false);
  updateState({ committedEquation: '' }, { quiet: true });
  const mode = state.preferences.mode;
  switchMode(mode === 'line' ? 'basic' : mode, true);
  // As an edit: the result and the error follow the recalled expression, not the one before it.
  setExpression(expression);
}

/** After a settings change made in this page: the current mode's results again, then the converter. */
export async function previewAfterChange(): Promise<void> {
  if (state.preferences.mode === 'line') await evaluateDocumentNow();
  else await previewExpression(false);
  refreshUnitConverter();
}
