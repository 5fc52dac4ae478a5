// The widget's key sounds: the page's sound manager and feedback adapter, in one place.
import { createFeedback, type FeedbackPreferences } from './feedback';
import type { UiPreferences } from './preferences-model';

export interface WidgetSound {
  /** Sounds a keyboard command (`actionId` as the sound roles name it). */
  action(actionId: string, event: Event): void;
  /** Sounds the text changes of the field. */
  watchEditor(field: HTMLInputElement): void;
  /** New preferences are in force. */
  preferencesChanged(preferences: UiPreferences): void;
}

/** Starts the page's sounds; `preferences` answers the sound preferences at each sound. */
export function startWidgetSound(preferences: () => FeedbackPreferences): WidgetSound {
  const feedback = createFeedback(preferences);
  return {
    action(actionId) {
      feedback.action(actionId, 'keyboard');
    },
    watchEditor() {
      // Text changes sound once the sound manager can watch a field.
    },
    preferencesChanged() {
      // The adapter reads the preferences at every sound.
    },
  };
}
