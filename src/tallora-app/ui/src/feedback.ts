// The feedback adapter: turns key presses and keyboard commands into sounds.
import { loadSoundEngine, roleForAction, type SoundRole } from './sound';

/** The preferences the adapter reads at every action. */
export interface FeedbackPreferences {
  keySound: boolean;
}

/** Where an action came from. */
export type FeedbackOrigin = 'pointer' | 'keyboard' | 'activation' | 'input';

export interface Feedback {
  /** Reacts to an action; answers the role it would sound, or undefined when sound is off. */
  action(actionId: string, origin: FeedbackOrigin): SoundRole | undefined;
}

/** The keyboard commands of the main window that sound. */
export function isCommandSound(actionId: string): boolean {
  return actionId === 'clear' || actionId === 'clear-all' || actionId === 'parenthesize' ||
    actionId.startsWith('memory-');
}

/** An adapter reading the current preferences from `preferences` at every action. */
export function createFeedback(preferences: () => FeedbackPreferences): Feedback {
  return {
    action(actionId) {
      if (!preferences().keySound) return undefined;
      // Sounds are a best effort: a failed load stays silent.
      loadSoundEngine().catch(() => undefined);
      return roleForAction(actionId);
    },
  };
}

/** Sounds a click on a key (an element with data-action) as an activation; answers the remover. */
export function bindKeyActivation(target: Document, feedback: Feedback): () => void {
  const onClick = (event: Event): void => {
    const key = event.target instanceof Element ? event.target.closest<HTMLElement>('[data-action]') : null;
    if (key?.dataset.action) feedback.action(key.dataset.action, 'activation');
  };
  target.addEventListener('click', onClick);
  return () => target.removeEventListener('click', onClick);
}
