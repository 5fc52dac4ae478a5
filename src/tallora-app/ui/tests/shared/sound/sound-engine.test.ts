import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  clipTable,
  remainingPeak,
  SoundEngine,
  synthesizedSamples,
  volumeGain,
  type EngineContext,
  type SoundFiles,
} from '../../../src/shared/sound/sound-engine';
import type { VoiceReport } from '../../../src/shared/sound/types';
import {
  clipBytes,
  clipResponse,
  FakeBuffer,
  FakeContext,
  type FakeGain,
  type FakeSource,
} from '../../support/fake-audio';

const RATE = 8000;
const WINDOW = 40; // 5 ms at the fake context's rate

function buffer(samples: number[][]): AudioBuffer {
  const result = new FakeBuffer(samples.length, samples[0]!.length, RATE);
  samples.forEach((channel, c) => result.getChannelData(c).set(channel));
  return result as unknown as AudioBuffer;
}

describe('remainingPeak', () => {
  it('holds the largest sample from each 5 ms window to the end, over all channels', () => {
    const left = new Array<number>(3 * WINDOW + 5).fill(0);
    const right = [...left];
    left[3] = -0.8;
    left[WINDOW + 1] = 0.3;
    right[2 * WINDOW + 7] = -0.5;
    left[3 * WINDOW + 2] = 0.1;
    expect([...remainingPeak(buffer([left, right]))].map((v) => +v.toFixed(3))).toEqual([0.8, 0.5, 0.5, 0.1]);
  });
});

describe('synthesizedSamples', () => {
  it.each([
    ['key', 75, 2300],
    ['clear', 75, 1700],
    ['equals', 130, 2100],
  ] as const)('%s lasts %d ms and starts as a %d Hz tone', (role, ms, frequency) => {
    const rate = 48000;
    const samples = synthesizedSamples(role, rate);
    expect(samples.length).toBe((rate * ms) / 1000);
    const t = 0.001;
    const expected = Math.sin(2 * Math.PI * frequency * t) * (t / 0.0015) * Math.exp(-55 * t) * 0.28;
    expect(samples[t * rate]).toBeCloseTo(expected, 6);
    expect(Math.max(...samples.map(Math.abs))).toBeLessThanOrEqual(0.28);
  });

  it('starts the second tone of equals afresh at 60 ms', () => {
    const rate = 48000;
    const samples = synthesizedSamples('equals', rate);
    const at60 = 0.06 * rate;
    expect(samples[at60]).toBe(0);
    const t = 0.001;
    expect(samples[at60 + t * rate]).toBeCloseTo(
      Math.sin(2 * Math.PI * 2600 * t) * (t / 0.0015) * Math.exp(-55 * t) * 0.28,
      6,
    );
  });
});

describe('clipTable', () => {
  it('orders each role by its clip names, leaves out what the build lacks and ignores other files', () => {
    const table = clipTable({
      'pocket-key-3': '/assets/pocket-key-3-C.wav',
      'pocket-key-1': '/assets/pocket-key-1-A.wav',
      'pocket-equals': '/assets/pocket-equals-E.wav',
      'thock-clear': '/assets/thock-clear-T.wav',
      'lcd-key-1': '/assets/lcd-key-1-L.wav',
    });
    expect(table.pocket).toEqual({
      key: ['/assets/pocket-key-1-A.wav', '/assets/pocket-key-3-C.wav'],
      equals: ['/assets/pocket-equals-E.wav'],
      clear: [],
    });
    expect(table.thock.clear).toEqual(['/assets/thock-clear-T.wav']);
    expect(Object.keys(table).sort()).toEqual([
      'classic',
      'desktop',
      'keyboard-crisp',
      'keyboard-deep',
      'pocket',
      'soft',
      'thock',
      'typewriter',
    ]);
  });
});

const FILES: SoundFiles = {
  ...clipTable({}),
  pocket: { key: ['k1', 'k2', 'k3'], equals: ['eq'], clear: ['cl'] },
  thock: { key: ['missing', 'broken', 'good'], equals: ['missing'], clear: [] },
};

/** Clip bytes by path: each key clip's first sample tells which one plays. */
const BYTES: Record<string, ArrayBuffer> = {
  k1: clipBytes(0.1),
  k2: clipBytes(0.2),
  k3: clipBytes(0.3),
  eq: clipBytes(0.4),
  cl: clipBytes(0.5),
  good: clipBytes(0.6),
  broken: new ArrayBuffer(0),
};

function fetchClip(path: string): Promise<Response> {
  return Promise.resolve(path in BYTES ? clipResponse(BYTES[path]!) : clipResponse(null, 404));
}

async function readyEngine(ctx: FakeContext, style: 'pocket' | 'thock' | 'lcd' = 'pocket'): Promise<SoundEngine> {
  const engine = new SoundEngine(ctx as unknown as EngineContext, { files: FILES, fetch: fetchClip });
  await engine.prepare(style);
  ctx.state = 'running';
  return engine;
}

/** The first sample of the clip that each started voice plays. */
function playedPeaks(ctx: FakeContext): number[] {
  return ctx.voiceSources().map((source) => +source.buffer!.getChannelData(0)[0]!.toFixed(2));
}

describe('SoundEngine.prepare', () => {
  it('keeps each role in table order, counts failed clips and synthesizes for a role left empty', async () => {
    const ctx = new FakeContext();
    const fetch = vi.fn(fetchClip);
    const engine = new SoundEngine(ctx as unknown as EngineContext, { files: FILES, fetch });
    await engine.prepare('thock');
    expect(engine.ready).toBe(true);
    expect(engine.failedAssets).toBe(3);
    expect(engine.bank.key.map((clip) => clip.buffer.getChannelData(0)[0])).toEqual([Math.fround(0.6)]);
    expect(engine.bank.equals[0]!.buffer.length).toBe(synthesizedSamples('equals', RATE).length);
    expect(engine.bank.clear[0]!.buffer.length).toBe(synthesizedSamples('clear', RATE).length);
    expect(fetch.mock.calls.map(([path]) => path).sort()).toEqual(['broken', 'good', 'missing', 'missing']);
  });

  it('plays only synthesized beeps for lcd and fetches nothing', async () => {
    const ctx = new FakeContext();
    const fetch = vi.fn(fetchClip);
    const engine = new SoundEngine(ctx as unknown as EngineContext, { files: FILES, fetch });
    await engine.prepare('lcd');
    expect(fetch).not.toHaveBeenCalled();
    expect(engine.bank.key).toHaveLength(1);
    expect(engine.ready).toBe(true);
  });

  it('makes a second of near silence to keep the output awake', async () => {
    const engine = await readyEngine(new FakeContext(), 'lcd');
    const bed = engine.warmBed!.getChannelData(0);
    expect(bed.length).toBe(RATE);
    expect(Math.max(...bed.map(Math.abs))).toBeLessThanOrEqual(0.00005);
    expect(bed.some((sample) => sample !== 0)).toBe(true);
  });

  it('is never ready when disposed while its clips load, and cancels the downloads', async () => {
    const ctx = new FakeContext();
    let signal: AbortSignal | undefined;
    let answer: (response: Response) => void = () => undefined;
    const engine = new SoundEngine(ctx as unknown as EngineContext, {
      files: FILES,
      fetch: (path, abort) => {
        signal = abort;
        return path === 'k1'
          ? new Promise((resolve) => {
              answer = resolve;
            })
          : fetchClip(path);
      },
    });
    const preparing = engine.prepare('pocket');
    engine.dispose();
    answer(clipResponse(BYTES.k1!));
    await preparing;
    expect(signal!.aborted).toBe(true);
    expect(engine.ready).toBe(false);
    expect(engine.bank.key).toEqual([]);
  });
});

describe('SoundEngine.play', () => {
  beforeEach(() => vi.spyOn(Math, 'random').mockReturnValue(0.5));
  afterEach(() => vi.restoreAllMocks());

  it('answers unavailable until it is ready and its context runs', async () => {
    const ctx = new FakeContext();
    const engine = new SoundEngine(ctx as unknown as EngineContext, { files: FILES, fetch: fetchClip });
    expect(engine.play('key', 'medium')).toBe('unavailable');
    await engine.prepare('pocket');
    expect(engine.play('key', 'medium')).toBe('unavailable');
    ctx.state = 'running';
    expect(engine.play('key', 'medium')).toBe('scheduled');
    engine.dispose();
    expect(engine.play('key', 'medium')).toBe('unavailable');
  });

  it('rotates the key clips and keeps one counter per role', async () => {
    const ctx = new FakeContext();
    const engine = await readyEngine(ctx);
    for (const role of ['key', 'key', 'equals', 'key', 'key', 'clear'] as const) engine.play(role, 'low');
    expect(playedPeaks(ctx)).toEqual([0.1, 0.2, 0.4, 0.3, 0.1, 0.5]);
  });

  it('connects each voice through its own gain at the volume, varied by at most 4 %', async () => {
    const ctx = new FakeContext();
    const engine = await readyEngine(ctx);
    const levels: number[] = [];
    for (const [random, volume] of [
      [0, 'low'],
      [0.999999, 'high'],
      [0.5, 'medium'],
    ] as const) {
      vi.mocked(Math.random).mockReturnValue(random);
      engine.play('key', volume);
      const source = ctx.voiceSources().at(-1)!;
      const gain = source.outputs[0] as FakeGain;
      expect(gain.outputs).toEqual([engine.mix]);
      levels.push(+gain.gain.value.toFixed(4));
    }
    expect(levels).toEqual([
      +(volumeGain.low * 0.96).toFixed(4),
      +(volumeGain.high * 1.04).toFixed(4),
      +volumeGain.medium.toFixed(4),
    ]);
    expect((engine.mix as unknown as FakeGain).outputs).toEqual([ctx.destination]);
  });

  it('caps the voices at eight: the ninth fades the oldest over 4 ms, the tenth stops that tail at once', async () => {
    const ctx = new FakeContext();
    const engine = await readyEngine(ctx);
    const reports: VoiceReport[][] = [];
    const play = (): string => {
      const mine: VoiceReport[] = [];
      reports.push(mine);
      ctx.currentTime += 0.01;
      return engine.play('key', 'medium', (report) => mine.push(report));
    };
    const outcomes = Array.from({ length: 8 }, play);
    expect(outcomes.every((outcome) => outcome === 'scheduled')).toBe(true);

    expect(play()).toBe('replaced');
    const [first, second] = ctx.voiceSources();
    const firstGain = first!.outputs[0] as FakeGain;
    expect(engine.voices).toHaveLength(8);
    expect(engine.tail?.source).toBe(first);
    const now = ctx.currentTime;
    expect(firstGain.gain.events.slice(-3)).toEqual([
      ['cancel', 0, now],
      ['set', firstGain.gain.value, now],
      ['ramp', 0, now + 0.004],
    ]);
    expect(first!.stops).toEqual([now + 0.004]);

    expect(play()).toBe('replaced');
    expect(reports[0]!.at(-1)).toMatchObject({ phase: 'stopped', reason: 'voice-capacity' });
    expect(first!.disconnected).toBe(true);
    expect(engine.tail?.source).toBe(second);
    expect(engine.voices).toHaveLength(8);
  });

  it('reports a voice that plays out as ended, with its timing, level and the mix gain', async () => {
    const ctx = new FakeContext();
    const engine = await readyEngine(ctx);
    const reports: VoiceReport[] = [];
    ctx.currentTime = 2;
    engine.play('equals', 'medium', (report) => reports.push(report));
    ctx.currentTime = 2.05;
    ctx.voiceSources()[0]!.end();
    expect(reports).toEqual([
      {
        phase: 'started',
        reason: null,
        contextTimeSeconds: 2,
        durationSeconds: 400 / RATE,
        elapsedSeconds: 0,
        level: volumeGain.medium,
        mixGain: 1,
      },
      {
        phase: 'ended',
        reason: null,
        contextTimeSeconds: 2.05,
        durationSeconds: 400 / RATE,
        elapsedSeconds: expect.closeTo(0.05, 9),
        level: volumeGain.medium,
        mixGain: 1,
      },
    ]);
    expect(engine.voices).toEqual([]);
  });

  it('limits the mix so that the remaining peaks of all voices sum to at most 0.9', async () => {
    const ctx = new FakeContext();
    const engine = await readyEngine(ctx);
    const mixGain = (): number => (engine.mix as unknown as FakeGain).gain.value;
    engine.play('clear', 'high'); // peak 0.5 × 0.8 = 0.4
    expect(mixGain()).toBe(1);
    engine.play('clear', 'high');
    expect(mixGain()).toBe(1); // 0.8
    engine.play('clear', 'high');
    expect(mixGain()).toBeCloseTo(0.9 / 1.2, 9);

    // 20 ms on, every voice's remaining peak has fallen from its first sample to what follows.
    ctx.currentTime = 0.02;
    ctx.voiceSources()[0]!.end();
    const remaining = 0.5 * (1 - (4 * WINDOW) / 400) * 0.5;
    expect(mixGain()).toBe(1);
    expect(2 * remaining * 0.8).toBeLessThan(0.9);

    // A voice past its end adds nothing.
    ctx.currentTime = 10;
    engine.play('clear', 'high');
    engine.play('clear', 'high');
    expect(mixGain()).toBe(1);
  });

  it('answers unavailable and leaves nothing connected when a source will not start', async () => {
    const ctx = new FakeContext();
    const engine = await readyEngine(ctx);
    ctx.failStart = true;
    const reports: VoiceReport[] = [];
    expect(engine.play('key', 'medium', (report) => reports.push(report))).toBe('unavailable');
    expect(engine.voices).toEqual([]);
    expect(ctx.sources.at(-1)!.disconnected).toBe(true);
    expect(reports).toEqual([expect.objectContaining({ phase: 'stopped', reason: 'start-failed' })]);
    ctx.failStart = false;
    expect(engine.play('key', 'medium')).toBe('scheduled');
  });
});

describe('SoundEngine keep-awake', () => {
  it('loops the near silence straight into the output and moves its end 20 s past each call, once a second', async () => {
    const ctx = new FakeContext();
    const engine = await readyEngine(ctx, 'lcd');
    ctx.currentTime = 5;
    engine.warm();
    const loop = engine.warmth as unknown as FakeSource;
    expect(loop.loop).toBe(true);
    expect(loop.outputs).toEqual([ctx.destination]);
    expect(loop.startedAt).toBe(5);
    ctx.currentTime = 5.5;
    engine.warm();
    ctx.currentTime = 6.2;
    engine.warm();
    expect(loop.stops).toEqual([25, 26.2]);
    expect(ctx.sources.filter((source) => source.loop)).toHaveLength(1);
  });

  it('cools when keeping awake fails, and does nothing before it is ready or while suspended', async () => {
    const ctx = new FakeContext();
    const engine = new SoundEngine(ctx as unknown as EngineContext, { files: FILES, fetch: fetchClip });
    engine.warm();
    await engine.prepare('lcd');
    engine.warm();
    expect(engine.warmth).toBeNull();
    ctx.state = 'running';
    ctx.failStart = true;
    engine.warm();
    expect(engine.warmth).toBeNull();
    expect(ctx.sources.at(-1)!.disconnected).toBe(true);
  });
});

describe('SoundEngine.stopVoices and dispose', () => {
  it('stops every voice and the tail with the reason, and the keep-awake loop', async () => {
    const ctx = new FakeContext();
    const engine = await readyEngine(ctx, 'lcd');
    const reasons: (string | null)[] = [];
    for (let i = 0; i <= 8; i++) {
      engine.play('key', 'low', (report) => report.phase !== 'started' && reasons.push(report.reason));
    }
    engine.warm();
    engine.stopVoices();
    expect(reasons).toEqual(new Array(8 + 1).fill('context-interrupted'));
    expect(engine.voices).toEqual([]);
    expect(engine.tail).toBeNull();
    expect(engine.warmth).toBeNull();
  });

  it('disposes: not ready, voices stopped as disposed, banks emptied and the mix disconnected', async () => {
    const ctx = new FakeContext();
    const engine = await readyEngine(ctx);
    const reasons: (string | null)[] = [];
    engine.play('key', 'low', (report) => report.phase !== 'started' && reasons.push(report.reason));
    engine.dispose();
    expect(reasons).toEqual(['disposed']);
    expect(engine.ready).toBe(false);
    expect(engine.bank).toEqual({ key: [], equals: [], clear: [] });
    expect((engine.mix as unknown as FakeGain).disconnected).toBe(true);
    expect(engine.request.signal.aborted).toBe(true);
  });
});
