// The settings view's saves of the preferences, and the records other windows save.
import { fromStoredPreferences } from '../shared/native/preferences-record';
import type { UiPreferences } from '../shared/preferences-model';
import { applyPreferences, setPreferences, state } from '../shared/store';
import { createEchoGuard } from './echo';

const echoes = createEchoGuard();

/** Applies and saves the preferences; answers whether the native save succeeded. */
export function saveViewPreferences(preferences: UiPreferences): Promise<boolean> {
  const token = echoes.saving(preferences);
  return setPreferences(preferences).then((saved) => {
    echoes.settled(token);
    return saved;
  });
}

/** A "preferences-changed" record: applied without saving unless a newer save of this page follows it. */
export function receivePreferences(payload: unknown): void {
  if (typeof payload !== 'object' || payload === null || Array.isArray(payload)) return;
  const received = fromStoredPreferences(payload as Record<string, unknown>);
  if (echoes.shouldApply(received, state.preferences)) applyPreferences(received);
}
