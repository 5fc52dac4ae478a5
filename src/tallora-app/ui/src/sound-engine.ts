// The sound engine: loaded only when key sounds are first wanted.

/** The `keySoundVolume` preference. */
export type SoundVolume = 'low' | 'medium' | 'high';

/** Output gain of each volume. */
export const volumeGain: Readonly<Record<SoundVolume, number>> = {
  low: 0.3,
  medium: 0.55,
  high: 0.8,
};
