// The feedback adapter: turns key presses, keyboard commands and text edits into sounds, and
// asks a mobile shell for haptic taps.
import { playForAction, roleForAction } from './sound';
import type { SoundOrigin, SoundPreferences } from './types';
import { pageSignal } from '../page-signal';

/**
 * The preferences the adapter reads at every action. Style and volume may be left out by a
 * source that only says whether key sound is on; they then take their defaults.
 */
export type FeedbackPreferences = Pick<SoundPreferences, 'keySound'> & Partial<SoundPreferences>;

/** Where an action came from: a key pressed with a pointer, a key button clicked, a keyboard command, an edit. */
export type FeedbackOrigin = Exclude<SoundOrigin, 'preview'>;

export interface Feedback {
  /** Sounds the role of `actionId`, timed from `event` when given. */
  action(actionId: string, origin: FeedbackOrigin, event?: Event): void;
  /** Sounds "edit" whenever the field's text changes; answers the function that stops watching. */
  watchEditor(field: HTMLInputElement | HTMLTextAreaElement): () => void;
}

/** The keyboard commands of the main window that sound. */
export function isCommandSound(actionId: string): boolean {
  return (
    actionId === 'clear' || actionId === 'clear-all' || actionId === 'parenthesize' || actionId.startsWith('memory-')
  );
}

/**
 * Enter or Space without Control, Command or Alt, aimed at a keypad button inside the page:
 * the page leaves such a key to the button, whose click sounds as an activation.
 */
export function isKeypadActivation(event: KeyboardEvent): boolean {
  if (event.key !== 'Enter' && event.key !== ' ') return false;
  if (event.ctrlKey || event.metaKey || event.altKey) return false;
  const target = event.target;
  if (!(target instanceof Element) || !target.isConnected) return false;
  return target.closest('[data-action]') !== null;
}

/** The input types that carry the text of a composition that has just ended. */
const COMPOSED_INPUT = new Set(['insertFromComposition', 'insertCompositionText']);

/** An adapter that reads the current preferences from `preferences` at every action. */
export function createFeedback(
  preferences: () => FeedbackPreferences,
  play: typeof playForAction = playForAction,
): Feedback {
  const sound = (actionId: string, origin: FeedbackOrigin, event?: Event): void => {
    const current = preferences();
    if (!current.keySound) return;
    play(
      {
        keySound: true,
        keySoundStyle: current.keySoundStyle ?? 'pocket',
        keySoundVolume: current.keySoundVolume ?? 'medium',
      },
      roleForAction(actionId),
      event?.timeStamp,
      origin,
    );
  };

  return {
    action: sound,
    watchEditor(field) {
      let last = field.value;
      let composing = false;
      let composedFrom = '';
      // The inputs that carry a composition's text right after it ends were already sounded.
      let composed = false;
      const onFocus = (): void => {
        last = field.value;
      };
      const onBeforeInput = (event: Event): void => {
        if (!composing && !(event as InputEvent).isComposing) last = field.value;
      };
      const onInput = (event: Event): void => {
        const input = event as InputEvent;
        if (composing || input.isComposing) return;
        const carriesComposition = composed && COMPOSED_INPUT.has(input.inputType);
        composed = false;
        if (!carriesComposition && field.value !== last) sound('edit', 'input', event);
        last = field.value;
      };
      const onCompositionStart = (): void => {
        composing = true;
        composedFrom = field.value;
      };
      const onCompositionEnd = (event: Event): void => {
        composing = false;
        composed = field.value !== composedFrom;
        if (composed) sound('edit', 'input', event);
        last = field.value;
      };
      const listeners: [string, (event: Event) => void][] = [
        ['focus', onFocus],
        ['beforeinput', onBeforeInput],
        ['input', onInput],
        ['compositionstart', onCompositionStart],
        ['compositionend', onCompositionEnd],
      ];
      for (const [type, listener] of listeners) field.addEventListener(type, listener, { signal: pageSignal() });
      return () => {
        for (const [type, listener] of listeners) field.removeEventListener(type, listener);
      };
    },
  };
}

/** A light tap for a key press, a selection tick for an armed swipe or the key-sound toggle. */
export type HapticKind = 'impact' | 'selection';

/** What decides whether a page may ask for haptics, and how it asks. */
export interface HapticSource {
  /** The `haptics` preference. */
  enabled: boolean;
  /** The platform family: only "mobile" shells vibrate, never the desktop. */
  family: string;
  /** The native command call, absent without a native shell. */
  invoke: ((command: string, args?: Record<string, unknown>) => Promise<unknown>) | undefined;
}

/** Asks a mobile shell for a haptic; failures are ignored. */
export function hapticFeedback(kind: HapticKind, source: HapticSource): void {
  if (!source.enabled || source.family !== 'mobile' || !source.invoke) return;
  try {
    const request =
      kind === 'impact'
        ? source.invoke('plugin:haptics|impact_feedback', { style: 'light' })
        : source.invoke('plugin:haptics|selection_feedback');
    request.catch(() => undefined);
  } catch {
    // A shell without haptics: nothing to feel.
  }
}
