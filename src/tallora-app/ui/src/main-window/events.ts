// The native events aimed at the main window: tray toggles and preferences saved elsewhere.
import { applyDockPolicy, setAutostart, syncTrayMenu } from '../shared/native/ipc';
import { fromStoredPreferences } from '../shared/native/preferences-record';
import type { UiPreferences } from '../shared/preferences-model';
import { isResetPreferences, takeWorkspaceErasedElsewhere } from '../settings/reset';
import { applyPreferences, notifyState, setPreferences, state } from '../shared/store';

/** The tray's check items and the preference each one flips. */
const TRAY_TOGGLES = {
  autostart: 'autostart',
  'close-to-tray': 'closeToTray',
  'hide-dock-icon': 'hideDockIcon',
} as const;

/** A tray check item was chosen: the page flips the preference, saves it, then the native side follows. */
export function onTrayToggled(payload: unknown): void {
  if (typeof payload !== 'string' || !Object.hasOwn(TRAY_TOGGLES, payload)) return;
  const item = payload as keyof typeof TRAY_TOGGLES;
  const field = TRAY_TOGGLES[item];
  const value = !state.preferences[field];
  setPreferences({ ...state.preferences, [field]: value });
  if (item === 'autostart') setAutostart(value);
  if (item === 'hide-dock-icon') applyDockPolicy();
  syncTrayMenu();
}

/** Whether two preference records hold the same values, whatever their keys' order. */
export function samePreferences(a: UiPreferences, b: UiPreferences): boolean {
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
  for (const key of keys) {
    const left = (a as unknown as Record<string, unknown>)[key];
    const right = (b as unknown as Record<string, unknown>)[key];
    if (JSON.stringify(left) !== JSON.stringify(right)) return false;
  }
  return true;
}

// Counts the records taken, so that one held up by a workspace load never undoes a later one.
let received = 0;

/** Preferences saved by another window: applied when they differ, then the results follow. */
export function onPreferencesChanged(payload: unknown, previewAfterChange: () => Promise<void>): void {
  if (typeof payload !== 'object' || payload === null || Array.isArray(payload)) return;
  const preferences = fromStoredPreferences(payload as Record<string, unknown>);
  if (samePreferences(preferences, state.preferences)) return;
  received += 1;
  if (!isResetPreferences(preferences)) {
    applyPreferences(preferences);
    void previewAfterChange();
    return;
  }
  // A reset: when it was "Reset everything", the erased workspace is taken first, so that
  // applying the defaults does not save the old tape, memory and document again.
  const turn = received;
  void takeWorkspaceErasedElsewhere().then((erased) => {
    if (turn === received) applyPreferences(preferences);
    else if (erased) notifyState();
    if (turn === received || erased) void previewAfterChange();
  });
}
