// The widget's key sounds: the page's sound manager and feedback adapter, in one place.
import { createFeedback, type FeedbackPreferences } from '../shared/sound/feedback';
import type { UiPreferences } from '../shared/preferences-model';
import { installSoundHooks, updateSoundPreferences } from '../shared/sound/sound';

export interface WidgetSound {
  /** Sounds a keyboard command (`actionId` as the sound roles name it). */
  action(actionId: string, event: Event): void;
  /** Sounds the text changes of the field. */
  watchEditor(field: HTMLInputElement): void;
  /** New preferences are in force. */
  preferencesChanged(preferences: UiPreferences): void;
}

/**
 * Starts the page's sounds on `doc`; `preferences` answers the sound preferences at each
 * sound (key sound off until the page knows the user's).
 */
export function startWidgetSound(doc: Document, preferences: () => FeedbackPreferences): WidgetSound {
  installSoundHooks(doc);
  const feedback = createFeedback(preferences);
  return {
    action(actionId, event) {
      feedback.action(actionId, 'keyboard', event);
    },
    watchEditor(field) {
      feedback.watchEditor(field);
    },
    preferencesChanged(next) {
      updateSoundPreferences(next);
    },
  };
}
