// The settings controls that do more than save one field: the widget's shortcut and switch,
// "Show widget", and the desktop's own state that follows start at login, tray and Dock.
import { describeError } from '../../shared/native/failures';
import { applyDockPolicy, applyWidgetShortcut, setAutostart, showWidget, syncTrayMenu } from '../../shared/native/ipc';
import type { ShortcutStatus } from '../../shared/native/records';
import { formatShortcutLabel, isMacUserAgent } from '../../shared/shortcut-labels';
import { currentCapabilities } from '../../shared/platform';
import type { UiPreferences } from '../../shared/preferences-model';
import { shortcutChord } from './shortcut';
import { saveViewPreferences } from '../save';
import { showSettingsMessage } from '../view-state';
import { state, updateState } from '../../shared/store';
import type { SettingsErrors } from '../../shared/store';
import { pageSignal } from '../../shared/page-signal';

function setError(slot: keyof SettingsErrors, text: string | undefined): void {
  const errors = { ...state.settingsErrors };
  if (text === undefined) delete errors[slot];
  else errors[slot] = text;
  updateState({ settingsErrors: errors });
}

/** The outcome of a registration: refused, or done (with the native answer when one was asked). */
export type Registration = { ok: false } | { ok: true; status?: ShortcutStatus };

/**
 * Registers the widget's shortcut and enabled flag with the native side, which stores them
 * itself. A platform without global shortcuts has nothing to register.
 */
export async function registerWidgetShortcut(shortcut: string, enabled: boolean): Promise<Registration> {
  if (currentCapabilities().globalShortcuts !== true) return { ok: true };
  const apply = document.getElementById('settings-widget-apply');
  if (apply instanceof HTMLButtonElement) apply.disabled = true;
  apply?.setAttribute('aria-busy', 'true');
  try {
    const status = await applyWidgetShortcut(shortcut, enabled);
    setError('shortcut', undefined);
    showSettingsMessage(
      status.enabled ? `${formatShortcutLabel(status.shortcut)} is active.` : 'Floating widget shortcut disabled.',
    );
    return { ok: true, status };
  } catch (failure) {
    setError('shortcut', describeError(failure));
    return { ok: false };
  } finally {
    if (apply instanceof HTMLButtonElement) apply.disabled = false;
    apply?.removeAttribute('aria-busy');
  }
}

/** The preferences with the shortcut and flag the native side answered. */
export function withRegistration(preferences: UiPreferences, registration: Registration): UiPreferences {
  if (!registration.ok || !registration.status) return preferences;
  return { ...preferences, widgetShortcut: registration.status.shortcut, widgetEnabled: registration.status.enabled };
}

/**
 * "Apply" and the "Floating widget" switch: registers, then saves what the native side
 * answered, so that every open window hears of it and none writes the old shortcut back.
 */
export async function applyWidgetShortcutFromSettings(shortcut: string, enabled: boolean): Promise<boolean> {
  const registration = await registerWidgetShortcut(shortcut, enabled);
  if (registration.ok && registration.status) {
    void saveViewPreferences(withRegistration(state.preferences, registration));
  }
  return registration.ok;
}

/**
 * The desktop's own state behind three preferences: start at login, the tray menu's check
 * items and the Dock. Called after a change holding any of them has been saved.
 */
export function followDesktopPreferences(change: Partial<UiPreferences>): void {
  const capabilities = currentCapabilities();
  if ('autostart' in change && capabilities.autostart) setAutostart(change.autostart === true);
  if ('hideDockIcon' in change && capabilities.dockIcon) applyDockPolicy();
  const trayFields = 'autostart' in change || 'closeToTray' in change || 'hideDockIcon' in change;
  if (trayFields && capabilities.tray) syncTrayMenu();
}

/** The shortcut field: each key press builds the chord it stands for; Enter applies it. */
export function bindShortcutField(field: HTMLInputElement, apply: HTMLButtonElement): () => void {
  const signal = pageSignal();
  const onKey = (event: KeyboardEvent): void => {
    // Tab and Escape keep their meaning, so the keyboard can leave the field and its dialog.
    if (event.key === 'Tab' || event.key === 'Escape') return;
    event.preventDefault();
    const outcome = shortcutChord(event, isMacUserAgent());
    if (outcome.kind === 'apply') apply.click();
    if (outcome.kind !== 'chord') return;
    field.dataset.shortcut = outcome.shortcut;
    field.value = formatShortcutLabel(outcome.shortcut);
  };
  const onApply = (): void => {
    void applyWidgetShortcutFromSettings((field.dataset.shortcut ?? '').trim(), state.preferences.widgetEnabled);
  };
  field.addEventListener('keydown', onKey, { signal });
  apply.addEventListener('click', onApply, { signal });
  return () => {
    field.removeEventListener('keydown', onKey);
    apply.removeEventListener('click', onApply);
  };
}

/** "Show widget": a failure shares the Widget & Tray error line. */
export function showWidgetFromSettings(): void {
  showWidget().catch((failure: unknown) => setError('shortcut', describeError(failure)));
}

export { setError as setSettingsError };
