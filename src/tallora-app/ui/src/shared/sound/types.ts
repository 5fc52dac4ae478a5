// The types the sound manager, its engine and its diagnostics share.
import type { KeySoundStyle, KeySoundVolume, UiPreferences } from '../preferences-model';

/** What a sound stands for. */
export type SoundRole = 'key' | 'equals' | 'clear';

/** The `keySoundStyle` preference. */
export type SoundStyle = KeySoundStyle;

/** The `keySoundVolume` preference. */
export type SoundVolume = KeySoundVolume;

/** The three preferences the manager follows. */
export type SoundPreferences = Pick<UiPreferences, 'keySound' | 'keySoundStyle' | 'keySoundVolume'>;

/** Where a sound request came from. */
export type SoundOrigin = 'pointer' | 'keyboard' | 'activation' | 'input' | 'preview';

/** One play request. */
export interface SoundRequest {
  role: SoundRole;
  origin: SoundOrigin;
  /** The triggering event's time stamp, in ms. */
  eventTimeStamp: number | undefined;
  /** Monotonic time of the request, in ms. */
  requested: number;
  /** The longer deadline applies. */
  preview: boolean;
  /** The preview phrase follows. */
  phrase: boolean;
}

export type StopReason = 'voice-capacity' | 'start-failed' | 'context-interrupted' | 'disposed';
export type PlayOutcome = 'scheduled' | 'replaced' | 'unavailable';

/** What a voice observer hears when a voice starts and when it ends or is stopped. */
export interface VoiceReport {
  phase: 'started' | 'ended' | 'stopped';
  reason: StopReason | null;
  contextTimeSeconds: number;
  durationSeconds: number;
  elapsedSeconds: number;
  level: number;
  mixGain: number;
}
