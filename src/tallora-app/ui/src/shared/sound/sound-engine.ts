// The sound engine: decodes one style's clips, plays them as voices under a cap of eight and a
// peak limiter, and falls back to synthesized beeps. Loaded only when key sounds are first wanted.
import clipPaths from 'virtual:key-clips';
import type { PlayOutcome, SoundRole, SoundStyle, SoundVolume, StopReason, VoiceReport } from './types';

/** Output gain of each volume. */
export const volumeGain: Readonly<Record<SoundVolume, number>> = {
  low: 0.3,
  medium: 0.55,
  high: 0.8,
};

/** The styles that have clips; "lcd" only ever synthesizes. */
export type ClipStyle = Exclude<SoundStyle, 'lcd'>;

const CLIP_STYLES: readonly ClipStyle[] = [
  'pocket',
  'thock',
  'typewriter',
  'classic',
  'desktop',
  'soft',
  'keyboard-crisp',
  'keyboard-deep',
];

/** The clip names of each role, in round-robin order. */
const CLIP_NAMES: Readonly<Record<SoundRole, readonly string[]>> = {
  key: ['key-1', 'key-2', 'key-3'],
  equals: ['equals'],
  clear: ['clear'],
};

export type SoundFiles = Readonly<Record<ClipStyle, Readonly<Record<SoundRole, readonly string[]>>>>;

/**
 * The served path of every clip, by style and role, from the build's paths by clip name
 * ("pocket-key-1"). A clip the build lacks is left out; its role then synthesizes.
 */
export function clipTable(paths: Readonly<Record<string, string>>): SoundFiles {
  const pathsOf = (style: ClipStyle, role: SoundRole): string[] =>
    CLIP_NAMES[role].flatMap((name) => paths[`${style}-${name}`] ?? []);
  return Object.fromEntries(
    CLIP_STYLES.map((style) => [
      style,
      {
        key: pathsOf(style, 'key'),
        equals: pathsOf(style, 'equals'),
        clear: pathsOf(style, 'clear'),
      },
    ]),
  ) as unknown as SoundFiles;
}

/** The clips of every style, as the build serves them. */
export const soundFiles: SoundFiles = clipTable(clipPaths);

/** The most voices that sound at once, besides the one fading out to make room. */
export const MAX_VOICES = 8;
/** The limiter keeps the summed remaining peaks of all voices at or below this. */
const MIX_CEILING = 0.9;
/** Width of one `remainingPeak` window, in seconds. */
const PEAK_WINDOW = 0.005;
/** How quickly a voice pushed out by a new one fades, in seconds. */
const CAPACITY_FADE = 0.004;
/** How long the output stays awake after the last sound or gesture, in seconds. */
const WARM_SPAN = 20;

/** The part of an audio context the engine uses. */
export type EngineContext = Pick<
  BaseAudioContext,
  | 'currentTime'
  | 'sampleRate'
  | 'state'
  | 'destination'
  | 'createBuffer'
  | 'createBufferSource'
  | 'createGain'
  | 'decodeAudioData'
>;

/** A decoded or synthesized sound, with the peak that remains from each 5 ms window to its end. */
export interface Clip {
  buffer: AudioBuffer;
  remainingPeak: Float32Array;
}

export type VoiceObserver = (report: VoiceReport) => void;

interface Voice {
  source: AudioBufferSourceNode;
  gain: GainNode;
  clip: Clip;
  /** Audio time of the start. */
  start: number;
  level: number;
  stopReason: StopReason | null;
  /** Runs once, when the source ends or the voice is stopped. */
  cleanUp: () => void;
}

/** How the engine fetches a clip; tests pass their own. */
export type ClipFetch = (path: string, signal: AbortSignal) => Promise<Response>;

export interface SoundEngineOptions {
  files?: SoundFiles;
  fetch?: ClipFetch;
}

const ROLES: readonly SoundRole[] = ['key', 'equals', 'clear'];

/** The largest absolute sample, over all channels, from each 5 ms window to the end. */
export function remainingPeak(buffer: AudioBuffer): Float32Array {
  const window = Math.max(1, Math.round(buffer.sampleRate * PEAK_WINDOW));
  const table = new Float32Array(Math.ceil(buffer.length / window));
  const channels = Array.from({ length: buffer.numberOfChannels }, (_, c) => buffer.getChannelData(c));
  let peak = 0;
  for (let w = table.length - 1; w >= 0; w--) {
    const end = Math.min(buffer.length, (w + 1) * window);
    for (const data of channels) {
      for (let i = w * window; i < end; i++) peak = Math.max(peak, Math.abs(data[i]!));
    }
    table[w] = peak;
  }
  return table;
}

/** A clip's remaining peak `elapsed` seconds after its start; 0 past its end. */
export function peakAfter(clip: Clip, elapsed: number): number {
  return clip.remainingPeak[Math.max(0, Math.floor(elapsed / PEAK_WINDOW))] ?? 0;
}

/** One beep: a 1.5 ms linear attack and an exponential decay. */
function beep(frequency: number, t: number): number {
  return Math.sin(2 * Math.PI * frequency * t) * Math.min(1, t / 0.0015) * Math.exp(-55 * t) * 0.28;
}

/** The synthesized sound of a role, at `rate`: what lcd plays and what a missing clip falls back to. */
export function synthesizedSamples(role: SoundRole, rate: number): Float32Array {
  const seconds = role === 'equals' ? 0.13 : 0.075;
  const samples = new Float32Array(Math.round(rate * seconds));
  for (let i = 0; i < samples.length; i++) {
    const t = i / rate;
    if (role === 'key') samples[i] = beep(2300, t);
    else if (role === 'clear') samples[i] = beep(1700, t);
    else samples[i] = t < 0.06 ? beep(2100, t) : beep(2600, t - 0.06);
  }
  return samples;
}

function emptyBank(): Record<SoundRole, Clip[]> {
  return { key: [], equals: [], clear: [] };
}

/** Plays the sounds of one style on one audio context. */
export class SoundEngine {
  readonly ctx: EngineContext;
  /** Between all voices and the output; its gain is the limiter's. */
  readonly mix: GainNode;
  bank: Record<SoundRole, Clip[]> = emptyBank();
  /** Round-robin counters, by role. */
  readonly next: Record<SoundRole, number> = { key: 0, equals: 0, clear: 0 };
  /** Cancels the clip downloads. */
  readonly request = new AbortController();
  /** The sounding voices, oldest first. */
  voices: Voice[] = [];
  /** The one voice fading out to make room, if any. */
  tail: Voice | null = null;
  disposed = false;
  ready = false;
  /** A second of near-silence that keeps the output from falling asleep between presses. */
  warmBed: AudioBuffer | null = null;
  warmth: AudioBufferSourceNode | null = null;
  /** Audio time of the last keep-awake. */
  warmed = -Infinity;
  failedAssets = 0;

  private readonly files: SoundFiles;
  private readonly fetchClip: ClipFetch;

  constructor(ctx: EngineContext, options: SoundEngineOptions = {}) {
    this.ctx = ctx;
    this.files = options.files ?? soundFiles;
    this.fetchClip = options.fetch ?? ((path, signal) => fetch(path, { signal }));
    this.mix = ctx.createGain();
    this.mix.connect(ctx.destination);
  }

  /** Loads the clips of `style`; afterwards the engine is ready unless it was disposed meanwhile. */
  async prepare(style: SoundStyle): Promise<void> {
    const rate = this.ctx.sampleRate;
    const bed = this.ctx.createBuffer(1, rate, rate);
    const noise = bed.getChannelData(0);
    for (let i = 0; i < noise.length; i++) noise[i] = (Math.random() * 2 - 1) * 0.00005;
    this.warmBed = bed;

    const synthesized = Object.fromEntries(
      ROLES.map((role) => {
        const samples = synthesizedSamples(role, rate);
        const buffer = this.ctx.createBuffer(1, samples.length, rate);
        buffer.getChannelData(0).set(samples);
        return [role, { buffer, remainingPeak: remainingPeak(buffer) }];
      }),
    ) as Record<SoundRole, Clip>;

    const files = style === 'lcd' ? undefined : this.files[style];
    if (!files) {
      this.bank = { key: [synthesized.key], equals: [synthesized.equals], clear: [synthesized.clear] };
    } else {
      const loaded = await Promise.all(
        ROLES.map((role) => Promise.all(files[role].map((path) => this.loadClip(path)))),
      );
      if (this.disposed) return;
      const bank = emptyBank();
      ROLES.forEach((role, r) => {
        const clips = loaded[r]!.filter((clip): clip is Clip => clip !== null);
        this.failedAssets += loaded[r]!.length - clips.length;
        bank[role] = clips.length > 0 ? clips : [synthesized[role]];
      });
      this.bank = bank;
    }
    if (!this.disposed) this.ready = true;
  }

  /** A decoded clip, or null when it cannot be had (counted as failed). */
  private async loadClip(path: string): Promise<Clip | null> {
    try {
      const response = await this.fetchClip(path, this.request.signal);
      if (!response.ok) throw new Error(`Sound asset HTTP ${response.status}`);
      const data = await response.arrayBuffer();
      if (this.disposed) return null;
      const buffer = await this.ctx.decodeAudioData(data);
      return this.disposed ? null : { buffer, remainingPeak: remainingPeak(buffer) };
    } catch {
      return null;
    }
  }

  /** Starts the next clip of `role` now at `volume`; a ninth voice pushes out the oldest. */
  play(role: SoundRole, volume: SoundVolume, observer?: VoiceObserver): PlayOutcome {
    if (!this.ready || this.disposed || this.ctx.state !== 'running') return 'unavailable';
    const clips = this.bank[role];
    if (clips.length === 0) return 'unavailable';
    const clip = clips[this.next[role]++ % clips.length]!;
    const level = volumeGain[volume] * (0.96 + Math.random() * 0.08);
    let source: AudioBufferSourceNode | undefined;
    let gain: GainNode | undefined;
    let voice: Voice | undefined;
    try {
      source = this.ctx.createBufferSource();
      source.buffer = clip.buffer;
      gain = this.ctx.createGain();
      gain.gain.value = level;
      source.connect(gain);
      gain.connect(this.mix);
      voice = this.makeVoice(source, gain, clip, level, observer);
      source.onended = voice.cleanUp;

      let outcome: PlayOutcome = 'scheduled';
      if (this.voices.length >= MAX_VOICES) {
        if (this.tail) this.stopVoice(this.tail, 'voice-capacity');
        this.fadeOut(this.voices.shift()!);
        outcome = 'replaced';
      }
      voice.start = this.ctx.currentTime;
      this.voices.push(voice);
      this.updateMix();
      source.start(voice.start);
      observer?.(this.report(voice, 'started'));
      return outcome;
    } catch {
      if (voice) {
        this.stopVoice(voice, 'start-failed');
      } else {
        source?.disconnect();
        gain?.disconnect();
      }
      return 'unavailable';
    }
  }

  private makeVoice(
    source: AudioBufferSourceNode,
    gain: GainNode,
    clip: Clip,
    level: number,
    observer: VoiceObserver | undefined,
  ): Voice {
    let done = false;
    const voice: Voice = {
      source,
      gain,
      clip,
      level,
      start: this.ctx.currentTime,
      stopReason: null,
      cleanUp: () => {
        if (done) return;
        done = true;
        observer?.(this.report(voice, voice.stopReason ? 'stopped' : 'ended'));
        source.onended = null;
        source.disconnect();
        gain.disconnect();
        this.voices = this.voices.filter((other) => other !== voice);
        if (this.tail === voice) this.tail = null;
        this.updateMix();
      },
    };
    return voice;
  }

  private report(voice: Voice, phase: VoiceReport['phase']): VoiceReport {
    const now = this.ctx.currentTime;
    return {
      phase,
      reason: voice.stopReason,
      contextTimeSeconds: now,
      durationSeconds: voice.clip.buffer.duration,
      elapsedSeconds: now - voice.start,
      level: voice.level,
      mixGain: this.mix.gain.value,
    };
  }

  /** Makes `voice` the tail: held at its present level, ramped to silence over 4 ms, then stopped. */
  private fadeOut(voice: Voice): void {
    voice.stopReason = 'voice-capacity';
    this.tail = voice;
    const now = this.ctx.currentTime;
    const level = voice.gain.gain;
    level.cancelScheduledValues(now);
    level.setValueAtTime(level.value, now);
    level.linearRampToValueAtTime(0, now + CAPACITY_FADE);
    voice.source.stop(now + CAPACITY_FADE);
  }

  private stopVoice(voice: Voice, reason: StopReason): void {
    voice.stopReason = reason;
    try {
      voice.source.stop();
    } catch {
      // Never started, or already stopped: the clean-up below is all that is left.
    }
    voice.cleanUp();
  }

  /** The limiter: scales the mix so that the remaining peaks of all voices sum to at most 0.9. */
  private updateMix(): void {
    const now = this.ctx.currentTime;
    let sum = 0;
    for (const voice of this.tail ? [this.tail, ...this.voices] : this.voices) {
      sum += peakAfter(voice.clip, now - voice.start) * voice.level;
    }
    this.mix.gain.setValueAtTime(sum > MIX_CEILING ? MIX_CEILING / sum : 1, now);
  }

  /** Keeps the output awake for 20 s more; does its work at most once per second of audio time. */
  warm(): void {
    if (!this.ready || this.disposed || this.ctx.state !== 'running' || !this.warmBed) return;
    const now = this.ctx.currentTime;
    if (this.warmth && now - this.warmed < 1) return;
    this.warmed = now;
    try {
      if (!this.warmth) {
        const source = this.ctx.createBufferSource();
        source.buffer = this.warmBed;
        source.loop = true;
        source.connect(this.ctx.destination);
        source.onended = () => {
          if (this.warmth === source) this.cool();
        };
        this.warmth = source;
        source.start(now);
      }
      this.warmth.stop(now + WARM_SPAN);
    } catch {
      this.cool();
    }
  }

  /** Stops the keep-awake loop. */
  cool(): void {
    const source = this.warmth;
    if (!source) return;
    this.warmth = null;
    source.onended = null;
    try {
      source.stop();
    } catch {
      // Already stopped.
    }
    source.disconnect();
  }

  /** Stops every voice, the tail included, and the keep-awake loop. */
  stopVoices(reason: StopReason = 'context-interrupted'): void {
    for (const voice of this.tail ? [this.tail, ...this.voices] : [...this.voices]) this.stopVoice(voice, reason);
    this.cool();
  }

  dispose(): void {
    this.disposed = true;
    this.ready = false;
    this.request.abort();
    this.stopVoices('disposed');
    this.bank = emptyBank();
    this.mix.disconnect();
  }
}
