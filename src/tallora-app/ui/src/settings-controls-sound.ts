// The sound manager's entries the settings use: the preview phrase, the preferences it plays
// with, and its gesture hooks. Looked up by name so the settings work before the manager has them.
import * as sound from './sound';
import type { UiPreferences } from './preferences-model';

type SoundPreferences = Pick<UiPreferences, 'keySound' | 'keySoundStyle' | 'keySoundVolume'>;

interface SoundEntries {
  previewKeySound?: (preferences: SoundPreferences) => void;
  updateSoundPreferences?: (preferences: SoundPreferences) => void;
  installSoundHooks?: (page: Document) => () => void;
}

const entries = sound as unknown as SoundEntries;

/** Plays key, key, equals and clear in the chosen style, also with key sound off. */
export function previewKeySound(preferences: SoundPreferences): void {
  entries.previewKeySound?.(preferences);
}

export function updateSoundPreferences(preferences: SoundPreferences): void {
  entries.updateSoundPreferences?.(preferences);
}

/** Lets the page's gestures wake the audio; answers the remover. */
export function installSoundHooks(page: Document): () => void {
  return entries.installSoundHooks?.(page) ?? (() => undefined);
}
