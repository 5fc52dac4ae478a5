// The sound manager: one audio context per page, created and resumed on user gestures, the
// engine loaded on first need, requests that play at once, wait briefly or are dropped, the
// settings preview phrase, and optional timing diagnostics. Sounds are a best effort: nothing
// waits for them and every failure is silent.
import { SoundLog, type TimingOutcome, type TimingReason } from './diagnostics';
import type { SoundEngine } from './sound-engine';
import type { SoundOrigin, SoundPreferences, SoundRequest, SoundRole, SoundStyle, VoiceReport } from './types';
import { pageSignal } from '../page-signal';

const ROLE_BY_ACTION: Readonly<Record<string, SoundRole>> = {
  calculate: 'equals',
  'calculate-copy': 'equals',
  clear: 'clear',
  'clear-all': 'clear',
  'clear-input': 'clear',
  'clear-result': 'clear',
};

/** The role of a keypad or command action id; every other id (text edits included) is a key. */
export function roleForAction(action: string): SoundRole {
  return Object.hasOwn(ROLE_BY_ACTION, action) ? ROLE_BY_ACTION[action]! : 'key';
}

export type SoundEngineModule = typeof import('./sound-engine');

let engineModule: Promise<SoundEngineModule> | undefined;

/**
 * The engine's module, fetched once on first use. A failed fetch is forgotten so that a
 * later sound tries again.
 */
export function loadSoundEngine(
  load: () => Promise<SoundEngineModule> = () => import('./sound-engine'),
): Promise<SoundEngineModule> {
  engineModule ??= load().catch((error: unknown) => {
    engineModule = undefined;
    throw error;
  });
  return engineModule;
}

/** How long a request may wait for the context and engine, in ms. */
const DEADLINE_MS = 100;
/** The same for previews and activation sounds. */
const PREVIEW_DEADLINE_MS = 500;
/** How long the preview keeps sounds wanted with key sound off. */
const PREVIEW_SPAN_MS = 3600;
/** The preview phrase after its first key: role and delay. */
const PHRASE: readonly (readonly [SoundRole, number])[] = [
  ['key', 550],
  ['equals', 1100],
  ['clear', 1900],
];
/** An audio clock that has not moved for this long while claiming to run has stalled. */
const STALL_MS = 1000;
/** A page hidden this long gives its audio context back. */
const HIDDEN_RELEASE_MS = 60000;

/** What the manager needs from its page; tests pass their own. */
export interface SoundEnvironment {
  /** A new audio context, or null where there is no audio. */
  createContext(): AudioContext | null;
  loadEngine(): Promise<SoundEngineModule>;
  /** Monotonic time in ms, on the clock of event time stamps. */
  now(): number;
  /** Where the diagnostics are published, when they are on. */
  diagnostics: Window | null;
}

function pageContext(): AudioContext | null {
  const Context =
    window.AudioContext ?? (window as unknown as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext;
  return Context ? new Context({ latencyHint: 'interactive' }) : null;
}

function pageEnvironment(): SoundEnvironment {
  return {
    createContext: pageContext,
    loadEngine: () => loadSoundEngine(),
    now: () => performance.now(),
    diagnostics: new URLSearchParams(window.location.search).has('soundDebug') ? window : null,
  };
}

type Timer = ReturnType<typeof setTimeout>;

/** The sound manager of one page. */
export class SoundManager {
  private readonly env: SoundEnvironment;
  private preferences: SoundPreferences = { keySound: false, keySoundStyle: 'pocket', keySoundVolume: 'medium' };
  private ctx: AudioContext | null = null;
  private ctxCreated = 0;
  private engine: SoundEngine | null = null;
  private engineLoad: Promise<void> | null = null;
  private resuming: Promise<void> | null = null;
  /** Raised by every engine disposal, so that work begun for an older engine is dropped. */
  private generation = 0;
  private pending: { request: SoundRequest; expiry: Timer } | null = null;
  private previewActive = false;
  private previewTimer: Timer | null = null;
  private phraseTimers: Timer[] = [];
  /** The audio clock last seen at a request, and when a request first saw it. */
  private stall = { reading: -1, since: 0 };
  private readonly log: SoundLog | null;
  private voiceCount = 0;

  constructor(env: SoundEnvironment) {
    this.env = env;
    this.log = env.diagnostics ? new SoundLog(env.diagnostics, () => this.state(), env.now) : null;
  }

  /** "disposed" without a context, the context's state when not running, else "ready" or "loading". */
  state(): string {
    if (!this.ctx) return 'disposed';
    if (this.ctx.state !== 'running') return this.ctx.state;
    return this.engine?.ready ? 'ready' : 'loading';
  }

  updateSoundPreferences(next: SoundPreferences): void {
    if (next.keySound !== this.preferences.keySound) {
      this.stopPreview();
      this.disposeAll();
    } else if (next.keySoundStyle !== this.preferences.keySoundStyle) {
      this.stopPreview();
      this.disposeEngine('style-changed');
    }
    this.preferences = {
      keySound: next.keySound,
      keySoundStyle: next.keySoundStyle,
      keySoundVolume: next.keySoundVolume,
    };
    if (this.preferences.keySound && (!this.engine?.ready || this.ctx?.state === 'closed')) void this.loadEngine();
  }

  playForAction(
    preferences: SoundPreferences,
    role: SoundRole,
    eventTimeStamp?: number,
    origin: SoundOrigin = 'keyboard',
  ): void {
    if (!preferences.keySound) return;
    this.stopPreview();
    const current = this.preferences;
    if (
      preferences.keySound !== current.keySound ||
      preferences.keySoundStyle !== current.keySoundStyle ||
      preferences.keySoundVolume !== current.keySoundVolume
    ) {
      this.updateSoundPreferences(preferences);
    }
    this.request(role, origin, eventTimeStamp, false);
  }

  /** Key, key, equals, clear: also with key sound off. */
  previewKeySound(preferences: SoundPreferences): void {
    this.stopPreview();
    this.updateSoundPreferences(preferences);
    this.previewActive = true;
    this.request('key', 'preview', undefined, true, true);
    this.previewTimer = setTimeout(() => {
      this.previewTimer = null;
      this.previewActive = false;
      if (!this.preferences.keySound) this.disposeAll();
    }, PREVIEW_SPAN_MS);
  }

  /** The click that confirms key sound was switched on. */
  playActivationSound(preferences: SoundPreferences): void {
    if (!preferences.keySound) return;
    this.stopPreview();
    this.updateSoundPreferences(preferences);
    this.request('key', 'activation', undefined, true, false);
  }

  /** Wakes audio on the page's gestures and lets it go when the page is hidden; answers the remover. */
  installSoundHooks(doc: Document = document): () => void {
    const view = doc.defaultView ?? window;
    const options = { capture: true, passive: true };
    let hiddenTimer: Timer | null = null;
    const gesture = (): void => this.gesture();
    const move = (): void => this.engine?.warm();
    const pageHide = (): void => {
      this.stopPreview();
      this.disposeAll();
    };
    const visibility = (): void => {
      if (doc.hidden) {
        if (this.ctx && hiddenTimer === null) {
          hiddenTimer = setTimeout(() => {
            hiddenTimer = null;
            this.disposeAll();
          }, HIDDEN_RELEASE_MS);
        }
      } else {
        if (hiddenTimer !== null) clearTimeout(hiddenTimer);
        hiddenTimer = null;
        this.gesture();
      }
    };
    const gestures = ['pointerdown', 'pointerup', 'touchend', 'keydown'] as const;
    for (const type of gestures) doc.addEventListener(type, gesture, { ...options, signal: pageSignal() });
    doc.addEventListener('pointermove', move, { ...options, signal: pageSignal() });
    doc.addEventListener('visibilitychange', visibility, { signal: pageSignal() });
    view.addEventListener('focus', gesture, { signal: pageSignal() });
    view.addEventListener('pagehide', pageHide, { signal: pageSignal() });
    return () => {
      for (const type of gestures) doc.removeEventListener(type, gesture, options);
      doc.removeEventListener('pointermove', move, options);
      doc.removeEventListener('visibilitychange', visibility);
      view.removeEventListener('focus', gesture);
      view.removeEventListener('pagehide', pageHide);
      if (hiddenTimer !== null) clearTimeout(hiddenTimer);
      this.disposeAll();
    };
  }

  private wanted(): boolean {
    return this.preferences.keySound || this.previewActive;
  }

  private gesture(): void {
    if (!this.wanted() || !this.context()) return;
    this.resume();
    if (this.engine?.ready) this.engine.warm();
    else void this.loadEngine();
  }

  private readonly onStateChange = (event: Event): void => {
    const ctx = event.currentTarget as AudioContext;
    if (ctx !== this.ctx) return;
    if (ctx.state === 'running') {
      this.flush();
      this.engine?.warm();
    } else if (ctx.state === 'closed') {
      this.disposeAll();
    } else {
      this.engine?.stopVoices();
    }
  };

  /** The page's audio context, created when there is none; null where audio cannot be had. */
  private context(): AudioContext | null {
    if (this.ctx?.state === 'closed') this.disposeAll();
    if (this.ctx) return this.ctx;
    let ctx: AudioContext | null;
    try {
      ctx = this.env.createContext();
    } catch {
      ctx = null;
    }
    if (!ctx) return null;
    this.ctx = ctx;
    this.ctxCreated = this.env.now();
    ctx.addEventListener('statechange', this.onStateChange, { signal: pageSignal() });
    return ctx;
  }

  private resume(): void {
    const ctx = this.ctx;
    if (!ctx || ctx.state === 'running' || ctx.state === 'closed' || this.resuming) return;
    let attempt: Promise<void>;
    try {
      attempt = ctx.resume();
    } catch (error) {
      attempt = Promise.reject(error);
    }
    const resuming: Promise<void> = attempt.then(
      () => {
        if (this.resuming === resuming) this.resuming = null;
        if (this.ctx === ctx) this.flush();
      },
      () => {
        if (this.resuming === resuming) this.resuming = null;
        if (this.ctx === ctx) this.settlePending('unavailable', 'resume-rejected');
      },
    );
    this.resuming = resuming;
  }

  private loadEngine(): Promise<void> {
    if (!this.wanted()) return Promise.resolve();
    const ctx = this.context();
    if (!ctx || this.engine?.ready) return Promise.resolve();
    if (this.engineLoad) return this.engineLoad;
    const load: Promise<void> = this.prepareEngine(ctx, this.generation, this.preferences.keySoundStyle).finally(() => {
      if (this.engineLoad === load) this.engineLoad = null;
    });
    this.engineLoad = load;
    return load;
  }

  private async prepareEngine(ctx: AudioContext, generation: number, style: SoundStyle): Promise<void> {
    let engine: SoundEngine | null = null;
    try {
      const module = await this.env.loadEngine();
      if (generation !== this.generation || this.ctx !== ctx) return;
      engine = new module.SoundEngine(ctx);
      this.engine = engine;
      await engine.prepare(style);
      if (generation === this.generation) this.flush();
    } catch {
      if (generation !== this.generation) return;
      engine?.dispose();
      if (this.engine === engine) this.engine = null;
      this.settlePending('unavailable', 'preparation-failed');
    }
  }

  private disposeEngine(reason: TimingReason): void {
    this.clearPhrase();
    this.generation++;
    this.settlePending('canceled', reason);
    this.engineLoad = null;
    this.engine?.dispose();
    this.engine = null;
  }

  private disposeAll(): void {
    this.disposeEngine('disposed');
    this.resuming = null;
    this.stall = { reading: -1, since: 0 };
    const ctx = this.ctx;
    if (!ctx) return;
    this.ctx = null;
    ctx.removeEventListener('statechange', this.onStateChange);
    try {
      ctx.close().catch(() => undefined);
    } catch {
      // Closing an already closed context throws; it is gone either way.
    }
  }

  private stopPreview(): void {
    if (this.previewTimer !== null) clearTimeout(this.previewTimer);
    this.previewTimer = null;
    this.clearPhrase();
    this.previewActive = false;
    if (this.pending?.request.preview) this.settlePending('canceled', 'preview-canceled');
  }

  private clearPhrase(): void {
    for (const timer of this.phraseTimers) clearTimeout(timer);
    this.phraseTimers = [];
  }

  private request(
    role: SoundRole,
    origin: SoundOrigin,
    eventTimeStamp: number | undefined,
    preview: boolean,
    phrase = preview,
  ): void {
    const now = this.env.now();
    const request: SoundRequest = { role, origin, eventTimeStamp, requested: now, preview, phrase };

    if (this.ctx?.state === 'running') {
      const reading = this.ctx.currentTime;
      if (reading !== this.stall.reading) this.stall = { reading, since: now };
      else if (now - this.stall.since > STALL_MS) this.disposeAll();
    }
    if (this.engine?.ready && this.ctx?.state === 'running') {
      this.playNow(request);
      return;
    }
    if (!this.context()) {
      this.record(request, 'unavailable', 'audio-context');
      return;
    }
    this.settlePending('replaced', 'newer-interaction');
    const expiry = setTimeout(() => {
      if (this.pending?.request !== request) return;
      this.pending = null;
      this.resuming = null;
      this.record(request, 'expired', 'loading-or-suspended');
    }, deadline(request));
    this.pending = { request, expiry };
    this.resume();
    void this.loadEngine();
  }

  private settlePending(outcome: TimingOutcome, reason: TimingReason): void {
    const pending = this.pending;
    if (!pending) return;
    this.pending = null;
    clearTimeout(pending.expiry);
    this.record(pending.request, outcome, reason);
  }

  /** Plays the waiting request once engine and context are both ready, unless it is too late. */
  private flush(): void {
    const pending = this.pending;
    if (!pending || !this.engine?.ready || this.ctx?.state !== 'running') return;
    this.pending = null;
    clearTimeout(pending.expiry);
    if (this.env.now() - pending.request.requested > deadline(pending.request)) {
      this.record(pending.request, 'expired', 'deadline');
      return;
    }
    this.playNow(pending.request);
  }

  private playNow(request: SoundRequest): void {
    const engine = this.engine!;
    const id = ++this.voiceCount;
    const style = this.preferences.keySoundStyle;
    const log = this.log;
    const observer = log
      ? (report: VoiceReport): void =>
          log.voice({ ...report, id, style, role: request.role, origin: request.origin }, this.contextAge())
      : undefined;
    const started = this.env.now();
    const outcome = engine.play(request.role, this.preferences.keySoundVolume, observer);
    const schedulingMs = this.env.now() - started;
    engine.warm();
    const reason = outcome === 'replaced' ? 'voice-capacity' : outcome === 'unavailable' ? 'start-failed' : null;
    this.record(request, outcome, reason, schedulingMs);
    if (request.phrase && outcome !== 'unavailable') this.schedulePhrase(request.origin);
  }

  private schedulePhrase(origin: SoundOrigin): void {
    const generation = this.generation;
    this.phraseTimers = PHRASE.map(([role, delay]) =>
      setTimeout(() => {
        if (generation === this.generation && this.previewActive) this.request(role, origin, undefined, false, false);
      }, delay),
    );
  }

  private record(request: SoundRequest, outcome: TimingOutcome, reason: TimingReason | null, schedulingMs = 0): void {
    this.log?.timing(request, outcome, reason, schedulingMs, {
      style: this.preferences.keySoundStyle,
      state: this.state(),
      ready: this.engine?.ready ?? false,
      failedAssets: this.engine?.failedAssets ?? 0,
      baseLatency: this.ctx?.baseLatency,
      outputLatency: this.ctx?.outputLatency,
      contextAge: this.contextAge(),
    });
  }

  private contextAge(): number | undefined {
    return this.ctx ? this.env.now() - this.ctxCreated : undefined;
  }
}

function deadline(request: SoundRequest): number {
  return request.preview ? PREVIEW_DEADLINE_MS : DEADLINE_MS;
}

let pageManager: SoundManager | undefined;

/** The page's one manager, made on first use. */
function manager(): SoundManager {
  pageManager ??= new SoundManager(pageEnvironment());
  return pageManager;
}

/** Takes the page's sound preferences: at boot and whenever they change. */
export function updateSoundPreferences(preferences: SoundPreferences): void {
  manager().updateSoundPreferences(preferences);
}

/** Sounds `role` for an action, when `preferences` have key sound on. */
export function playForAction(
  preferences: SoundPreferences,
  role: SoundRole,
  eventTimeStamp?: number,
  origin: SoundOrigin = 'keyboard',
): void {
  manager().playForAction(preferences, role, eventTimeStamp, origin);
}

/** The settings' "Preview sound": key, key, equals, clear. */
export function previewKeySound(preferences: SoundPreferences): void {
  manager().previewKeySound(preferences);
}

/** The click that confirms key sound was switched on. */
export function playActivationSound(preferences: SoundPreferences): void {
  manager().playActivationSound(preferences);
}

/** Wakes audio on the document's gestures; answers the function that removes the hooks. */
export function installSoundHooks(doc: Document = document): () => void {
  return manager().installSoundHooks(doc);
}
