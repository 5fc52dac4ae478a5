// Which "preferences-changed" records the settings view takes. The native side sends the event
// to every window after each save, the saving window included, in the order it saved; so an
// echo of one of this page's earlier saves, or a save from elsewhere that one of this page's
// later saves will overwrite, must not replace what the user has changed since.
import { PREFERENCE_FIELDS, type UiPreferences } from '../shared/preferences-model';

/** The values of the record's fields, in a fixed order: two records with one key hold the same settings. */
export function preferencesKey(preferences: UiPreferences): string {
  return JSON.stringify(PREFERENCE_FIELDS.map((field) => preferences[field]));
}

export interface EchoGuard {
  /** Notes a save about to be sent; answers the token to settle it with. */
  saving(preferences: UiPreferences): number;
  /** The save has answered; its echo, when there was one, came before the answer. */
  settled(token: number): void;
  /** Whether a received record is to be applied over the page's own. */
  shouldApply(received: UiPreferences, current: UiPreferences): boolean;
}

export function createEchoGuard(): EchoGuard {
  const pending: { token: number; key: string }[] = [];
  let tokens = 0;
  return {
    saving(preferences) {
      tokens += 1;
      pending.push({ token: tokens, key: preferencesKey(preferences) });
      return tokens;
    },
    settled(token) {
      const index = pending.findIndex((save) => save.token === token);
      if (index >= 0) pending.splice(index, 1);
    },
    shouldApply(received, current) {
      const key = preferencesKey(received);
      const echoed = pending.findIndex((save) => save.key === key);
      // Saves come back in the order they were made: those before the echoed one are done too.
      if (echoed >= 0) pending.splice(0, echoed + 1);
      // A later save of this page is still on its way and will be the file's last word.
      if (pending.length > 0) return false;
      return JSON.stringify(received) !== JSON.stringify(current);
    },
  };
}
