import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  loadSoundEngine,
  roleForAction,
  SoundManager,
  type SoundEngineModule,
  type SoundEnvironment,
} from '../../../src/shared/sound/sound';
import type { SoundPreferences, SoundStyle } from '../../../src/shared/sound/types';
import type { TimingRecord } from '../../../src/shared/sound/diagnostics';
import * as engineModule from '../../../src/shared/sound/sound-engine';
import { clipTable, SoundEngine, type EngineContext, type SoundFiles } from '../../../src/shared/sound/sound-engine';
import { clipBytes, clipResponse, FakeContext, type ResumeBehaviour } from '../../support/fake-audio';

describe('roleForAction', () => {
  it.each([
    ['calculate', 'equals'],
    ['calculate-copy', 'equals'],
    ['clear', 'clear'],
    ['clear-all', 'clear'],
    ['clear-input', 'clear'],
    ['clear-result', 'clear'],
    ['edit', 'key'],
    ['digit-7', 'key'],
    ['memory-add', 'key'],
    ['toString', 'key'],
    ['', 'key'],
  ])('%s sounds as %s', (action, role) => {
    expect(roleForAction(action)).toBe(role);
  });
});

describe('loadSoundEngine', () => {
  const engine = { volumeGain: { low: 0.3, medium: 0.55, high: 0.8 } } as SoundEngineModule;

  it('forgets a failed load, then fetches once and keeps the module', async () => {
    const failing = vi.fn(() => Promise.reject(new Error('offline')));
    await expect(loadSoundEngine(failing)).rejects.toThrow('offline');

    const loader = vi.fn(() => Promise.resolve(engine));
    const [first, second] = await Promise.all([loadSoundEngine(loader), loadSoundEngine(loader)]);
    expect(first).toBe(engine);
    expect(second).toBe(engine);
    expect(await loadSoundEngine(loader)).toBe(engine);
    expect(loader).toHaveBeenCalledTimes(1);
  });
});

// Each style's key clips start with a sample that names the style and the clip.
const FILES: SoundFiles = {
  ...clipTable({}),
  pocket: { key: ['p1', 'p2', 'p3'], equals: ['pe'], clear: ['pc'] },
  thock: { key: ['t1'], equals: ['te'], clear: ['tc'] },
};
const FIRST_SAMPLE: Record<string, number> = {
  p1: 0.11,
  p2: 0.12,
  p3: 0.13,
  pe: 0.14,
  pc: 0.15,
  t1: 0.21,
  te: 0.22,
  tc: 0.23,
};

const ON: SoundPreferences = { keySound: true, keySoundStyle: 'pocket', keySoundVolume: 'medium' };
const OFF: SoundPreferences = { ...ON, keySound: false };
const style = (keySoundStyle: SoundStyle, base = ON): SoundPreferences => ({ ...base, keySoundStyle });

interface Page {
  manager: SoundManager;
  contexts: FakeContext[];
  view: Window;
  loadEngine: ReturnType<typeof vi.fn>;
  timings(): TimingRecord[];
  /** The first sample of each clip started on `ctx`, naming the clip. */
  played(ctx?: FakeContext): number[];
}

function page(
  options: { resume?: ResumeBehaviour; diagnostics?: boolean; createContext?: () => AudioContext | null } = {},
): Page {
  const contexts: FakeContext[] = [];
  running = contexts;
  const view = {} as Window;
  class TestEngine extends SoundEngine {
    constructor(ctx: EngineContext) {
      super(ctx, {
        files: FILES,
        fetch: (path) => Promise.resolve(clipResponse(clipBytes(FIRST_SAMPLE[path]!))),
      });
    }
  }
  const loadEngine = vi.fn(() => Promise.resolve({ ...engineModule, SoundEngine: TestEngine } as SoundEngineModule));
  const env: SoundEnvironment = {
    createContext:
      options.createContext ??
      (() => {
        const ctx = new FakeContext();
        ctx.resumeBehaviour = options.resume ?? 'run';
        contexts.push(ctx);
        return ctx as unknown as AudioContext;
      }),
    loadEngine,
    now: () => Date.now(),
    diagnostics: options.diagnostics === false ? null : view,
  };
  const manager = new SoundManager(env);
  return {
    manager,
    contexts,
    view,
    loadEngine,
    timings: () => view.talloraSoundDiagnostics?.timings() ?? [],
    played: (ctx = contexts.at(-1)!) =>
      ctx.voiceSources().map((source) => +source.buffer!.getChannelData(0)[0]!.toFixed(2)),
  };
}

const removers: (() => void)[] = [];

/** Installs the manager's gesture hooks on the document until the test ends. */
function hook(manager: SoundManager): () => void {
  const remove = manager.installSoundHooks(document);
  removers.push(remove);
  return remove;
}

/** Lets every pending promise settle (engine chunk, downloads, decoding). */
async function settle(): Promise<void> {
  for (let i = 0; i < 30; i++) await Promise.resolve();
}

/** Every context made by the current test; their audio clocks run with the fake timers. */
let running: FakeContext[] = [];

/** Runs timers and the clocks forward by `ms`, settling promises on the way; a stalled clock stays put. */
async function advance(ms: number, audioClockMoves = true): Promise<void> {
  for (let left = ms; left > 0; left -= 10) {
    const step = Math.min(10, left);
    if (audioClockMoves) {
      for (const ctx of running) if (ctx.state === 'running') ctx.currentTime += step / 1000;
    }
    await vi.advanceTimersByTimeAsync(step);
  }
  await settle();
}

const outcomes = (timings: TimingRecord[]): string[][] =>
  timings.map((timing) => [timing.role, timing.origin, timing.outcome, timing.reason ?? '']);

describe('SoundManager', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.spyOn(Math, 'random').mockReturnValue(0.5);
  });
  afterEach(() => {
    removers.splice(0).forEach((remove) => remove());
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it('does nothing with key sound off: no context, no record', async () => {
    const { manager, contexts, timings } = page();
    manager.updateSoundPreferences(OFF);
    manager.playForAction(OFF, 'key', Date.now(), 'pointer');
    await settle();
    expect(contexts).toEqual([]);
    expect(timings()).toEqual([]);
  });

  it('plays at once on a running context with a ready engine, rotating the key clips', async () => {
    const { manager, played, timings } = page();
    manager.updateSoundPreferences(ON);
    hook(manager);
    document.dispatchEvent(new Event('pointerdown'));
    await settle();
    for (const role of ['key', 'key', 'equals', 'key', 'key', 'clear'] as const) {
      manager.playForAction(ON, role, Date.now(), 'pointer');
    }
    expect(played()).toEqual([0.11, 0.12, 0.14, 0.13, 0.11, 0.15]);
    expect(timings().every((timing) => timing.outcome === 'scheduled' && timing.requestedToScheduleMs === 0)).toBe(
      true,
    );
  });

  describe('a press before the context runs', () => {
    it('plays when the context starts within 100 ms', async () => {
      const { manager, contexts, played, timings } = page({ resume: 'hang' });
      manager.updateSoundPreferences(ON);
      await settle();
      const pressed = Date.now();
      manager.playForAction(ON, 'key', pressed, 'pointer');
      await advance(60);
      contexts[0]!.finishResume!();
      await settle();
      expect(played()).toEqual([0.11]);
      expect(timings()).toEqual([
        expect.objectContaining({
          role: 'key',
          origin: 'pointer',
          outcome: 'scheduled',
          reason: null,
          scheduled: true,
          requestedToScheduleMs: 60,
          eventToScheduleMs: 60,
          state: 'ready',
        }),
      ]);
    });

    it('is dropped when the context is still suspended after 100 ms, and a later press resumes again', async () => {
      const { manager, contexts, played, timings } = page({ resume: 'hang' });
      manager.updateSoundPreferences(ON);
      await settle();
      manager.playForAction(ON, 'key', Date.now(), 'pointer');
      await advance(100);
      expect(outcomes(timings())).toEqual([['key', 'pointer', 'expired', 'loading-or-suspended']]);
      contexts[0]!.finishResume!();
      await settle();
      expect(played()).toEqual([]);

      contexts[0]!.state = 'suspended';
      manager.playForAction(ON, 'key', Date.now(), 'pointer');
      expect(contexts[0]!.resumeCalls).toBe(2);
    });

    it('is dropped rather than played late when the page was held up past its deadline', async () => {
      const { manager, contexts, played, timings } = page({ resume: 'hang' });
      manager.updateSoundPreferences(ON);
      await settle();
      manager.playForAction(ON, 'key', Date.now(), 'pointer');
      vi.setSystemTime(Date.now() + 150); // the clock moves, the expiry timer has not run
      contexts[0]!.finishResume!();
      await settle();
      expect(played()).toEqual([]);
      expect(outcomes(timings())).toEqual([['key', 'pointer', 'expired', 'deadline']]);
    });

    it('gives way to a newer press', async () => {
      const { manager, contexts, played, timings } = page({ resume: 'hang' });
      manager.updateSoundPreferences(ON);
      await settle();
      manager.playForAction(ON, 'key', Date.now(), 'pointer');
      manager.playForAction(ON, 'equals', Date.now(), 'keyboard');
      contexts[0]!.finishResume!();
      await settle();
      expect(played()).toEqual([0.14]);
      expect(outcomes(timings())).toEqual([
        ['key', 'pointer', 'replaced', 'newer-interaction'],
        ['equals', 'keyboard', 'scheduled', ''],
      ]);
    });

    it('waits 500 ms for an activation sound', async () => {
      const { manager, contexts, played } = page({ resume: 'hang' });
      manager.updateSoundPreferences(ON);
      await settle();
      manager.playActivationSound(ON);
      await advance(450);
      contexts[0]!.finishResume!();
      await settle();
      expect(played()).toEqual([0.11]);
    });
  });

  it('caps the voices at eight: the ninth press replaces the oldest and still counts as scheduled', async () => {
    const { manager, contexts, timings } = page();
    manager.updateSoundPreferences(ON);
    hook(manager);
    document.dispatchEvent(new Event('keydown'));
    await settle();
    for (let i = 0; i < 9; i++) {
      contexts[0]!.currentTime += 0.01;
      manager.playForAction(ON, 'key', Date.now(), 'keyboard');
    }
    expect(timings().map((timing) => [timing.outcome, timing.reason, timing.scheduled])).toEqual([
      ...new Array(8).fill(['scheduled', null, true]),
      ['replaced', 'voice-capacity', true],
    ]);
  });

  describe('a stalled audio clock', () => {
    it('is replaced by a new context when it has not moved for more than a second of requests', async () => {
      const { manager, contexts, played } = page();
      manager.updateSoundPreferences(ON);
      hook(manager);
      document.dispatchEvent(new Event('pointerdown'));
      await settle();
      manager.playForAction(ON, 'key', Date.now(), 'pointer');
      await advance(600, false);
      manager.playForAction(ON, 'key', Date.now(), 'pointer');
      expect(contexts).toHaveLength(1);
      await advance(401, false);
      manager.playForAction(ON, 'key', Date.now(), 'pointer');
      expect(contexts[0]!.state).toBe('closed');
      await settle();
      expect(contexts).toHaveLength(2);
      expect(played(contexts[1])).toEqual([0.11]);
    });

    it('is kept while the clock moves', async () => {
      const { manager, contexts } = page();
      manager.updateSoundPreferences(ON);
      hook(manager);
      document.dispatchEvent(new Event('pointerdown'));
      await settle();
      for (let i = 0; i < 5; i++) {
        manager.playForAction(ON, 'key', Date.now(), 'pointer');
        await advance(600);
      }
      expect(contexts).toHaveLength(1);
    });
  });

  describe('gesture hooks', () => {
    let hidden = false;
    beforeEach(() => {
      hidden = false;
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    });
    const setHidden = (value: boolean): void => {
      hidden = value;
      document.dispatchEvent(new Event('visibilitychange'));
    };

    it('resume the context on a gesture only while sounds are wanted', async () => {
      const { manager, contexts } = page();
      const remove = hook(manager);
      document.dispatchEvent(new Event('pointerdown'));
      expect(contexts).toEqual([]);
      manager.updateSoundPreferences(ON);
      expect(contexts[0]!.state).toBe('suspended');
      document.dispatchEvent(new KeyboardEvent('keydown'));
      expect(contexts[0]!.state).toBe('running');
      remove();
      expect(contexts[0]!.state).toBe('closed');
    });

    it('release the context after the page has been hidden for 60 s, unless it shows again first', async () => {
      const { manager, contexts } = page();
      const remove = hook(manager);
      manager.updateSoundPreferences(ON);
      setHidden(true);
      await advance(59_000);
      setHidden(false);
      await advance(2_000);
      expect(contexts[0]!.state).not.toBe('closed');
      setHidden(true);
      await advance(60_000);
      expect(contexts[0]!.state).toBe('closed');
      expect(manager.state()).toBe('disposed');
      remove();
    });

    it('dispose everything when the page is hidden away', async () => {
      const { manager, contexts } = page();
      const remove = hook(manager);
      manager.updateSoundPreferences(ON);
      window.dispatchEvent(new Event('pagehide'));
      expect(contexts[0]!.state).toBe('closed');
      remove();
    });
  });

  it('stops the voices when the system suspends or interrupts the context', async () => {
    const { manager, contexts } = page();
    manager.updateSoundPreferences(ON);
    hook(manager);
    document.dispatchEvent(new Event('pointerdown'));
    await settle();
    manager.playForAction(ON, 'key', Date.now(), 'pointer');
    contexts[0]!.setState('interrupted');
    expect(contexts[0]!.voiceSources()[0]!.disconnected).toBe(true);
  });

  it('cancels a waiting sound when the style changes, and plays the next press in the new style', async () => {
    const { manager, contexts, played, timings } = page();
    manager.updateSoundPreferences(ON);
    hook(manager);
    document.dispatchEvent(new Event('pointerdown'));
    await settle();
    manager.playForAction(ON, 'key', Date.now(), 'pointer');
    const pocketVoice = contexts[0]!.voiceSources()[0]!;

    manager.updateSoundPreferences(style('thock'));
    expect(pocketVoice.disconnected).toBe(true);
    manager.playForAction(style('thock'), 'key', Date.now(), 'pointer'); // waits for the new engine
    manager.updateSoundPreferences(style('pocket'));
    await settle();
    manager.playForAction(style('thock'), 'key', Date.now(), 'pointer');
    await settle();
    expect(outcomes(timings()).slice(1)).toEqual([
      ['key', 'pointer', 'canceled', 'style-changed'],
      ['key', 'pointer', 'scheduled', ''],
    ]);
    expect(played()).toEqual([0.11, 0.21]);
  });

  it('previews key, key, equals, clear with key sound off, then closes the context after 3600 ms', async () => {
    const { manager, contexts, played, timings } = page();
    manager.updateSoundPreferences(OFF);
    manager.previewKeySound(OFF);
    await settle();
    await advance(2000);
    expect(played()).toEqual([0.11, 0.12, 0.14, 0.15]);
    expect(outcomes(timings())).toEqual([
      ['key', 'preview', 'scheduled', ''],
      ['key', 'preview', 'scheduled', ''],
      ['equals', 'preview', 'scheduled', ''],
      ['clear', 'preview', 'scheduled', ''],
    ]);
    expect(contexts[0]!.state).toBe('running');
    await advance(1600);
    expect(contexts[0]!.state).toBe('closed');
  });

  it('ends the preview phrase when a key is pressed', async () => {
    const { manager, played } = page();
    manager.updateSoundPreferences(ON);
    manager.previewKeySound(ON);
    await settle();
    await advance(600);
    manager.playForAction(ON, 'clear', Date.now(), 'pointer');
    await advance(2000);
    expect(played()).toEqual([0.11, 0.12, 0.15]);
  });

  it('cancels a waiting preview when a key is pressed', async () => {
    const { manager, contexts, played, timings } = page({ resume: 'hang' });
    manager.previewKeySound(ON);
    manager.playForAction(ON, 'equals', Date.now(), 'keyboard');
    contexts[0]!.finishResume!();
    await settle();
    expect(played()).toEqual([0.14]);
    expect(outcomes(timings())).toEqual([
      ['key', 'preview', 'canceled', 'preview-canceled'],
      ['equals', 'keyboard', 'scheduled', ''],
    ]);
  });

  describe('failures are silent and recorded', () => {
    it.each<[string, Parameters<typeof page>[0], (p: Page) => void, string]>([
      [
        'no audio context',
        {
          createContext: () => {
            throw new Error('no audio');
          },
        },
        () => undefined,
        'audio-context',
      ],
      ['no audio support', { createContext: () => null }, () => undefined, 'audio-context'],
      ['a refused resume', { resume: 'reject' }, () => undefined, 'resume-rejected'],
      ['a resume that throws', { resume: 'throw' }, () => undefined, 'resume-rejected'],
      [
        'a failed engine load',
        {},
        (p) => p.loadEngine.mockReturnValue(Promise.reject(new Error('offline'))),
        'preparation-failed',
      ],
    ])('%s', async (_, options, arrange, reason) => {
      const p = page(options);
      arrange(p);
      expect(() => p.manager.playForAction(ON, 'key', Date.now(), 'pointer')).not.toThrow();
      await settle();
      expect(outcomes(p.timings())).toEqual([['key', 'pointer', 'unavailable', reason]]);
    });

    it('a voice that will not start', async () => {
      const { manager, contexts, timings } = page();
      manager.updateSoundPreferences(ON);
      hook(manager);
      document.dispatchEvent(new Event('pointerdown'));
      await settle();
      contexts[0]!.failStart = true;
      manager.playForAction(ON, 'key', Date.now(), 'pointer');
      expect(outcomes(timings())).toEqual([['key', 'pointer', 'unavailable', 'start-failed']]);
    });
  });

  describe('diagnostics', () => {
    it('are not published without the flag', () => {
      const { view } = page({ diagnostics: false });
      expect(view.talloraSoundDiagnostics).toBeUndefined();
    });

    it('keep the last 64 outcomes and the voices with their request', async () => {
      const { manager, contexts, view } = page();
      expect(view.talloraSoundDiagnostics!.state()).toBe('disposed');
      manager.updateSoundPreferences(ON);
      expect(view.talloraSoundDiagnostics!.state()).toBe('suspended');
      hook(manager);
      document.dispatchEvent(new Event('pointerdown'));
      expect(view.talloraSoundDiagnostics!.state()).toBe('loading');
      await settle();
      expect(view.talloraSoundDiagnostics!.state()).toBe('ready');
      for (let i = 0; i < 70; i++) {
        contexts[0]!.currentTime += 1;
        manager.playForAction(ON, i % 2 ? 'equals' : 'key', Date.now() - i, 'pointer');
      }
      const timings = view.talloraSoundDiagnostics!.timings();
      expect(timings).toHaveLength(64);
      expect(timings[0]).toMatchObject({ eventToScheduleMs: 6, role: 'key', baseLatencyMs: 5, outputLatencyMs: 20 });
      const voices = view.talloraSoundDiagnostics!.voices();
      expect(voices).toHaveLength(128);
      expect(voices.at(-1)).toMatchObject({
        phase: 'started',
        id: 70,
        role: 'equals',
        origin: 'pointer',
        style: 'pocket',
      });
    });

    it.each([
      ['5 ms ago', -5, 5],
      ['in the future', 5, undefined],
      ['a minute ago', -60_000, undefined],
    ])('measure from an event time stamp %s', async (_, offset, expected) => {
      const { manager, timings } = page();
      manager.updateSoundPreferences(ON);
      hook(manager);
      document.dispatchEvent(new Event('pointerdown'));
      await settle();
      manager.playForAction(ON, 'key', Date.now() + offset, 'pointer');
      expect(timings()[0]!.eventToScheduleMs).toBe(expected);
    });
  });
});
