// A sound card for a page test: a PulseAudio server of the test's own whose only output is a
// null sink, whose monitor is recorded all along to tell whether anything was played.
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import type { ProcessGroup } from './processes';
import { timeScale } from './programs';
import { waitFor } from './wait';

const SINK = 'tallora_test';
const RATE = 16_000;

/** What a recording heard: sample peak and RMS on the 16-bit scale (0 to 32767). */
export interface Loudness {
  peak: number;
  rms: number;
  /** Milliseconds of sound recorded. */
  duration: number;
}

/** Below this peak a recording counts as silent (about -54 dBFS; the null sink's silence is 0). */
export const SILENCE_PEAK = 64;

export class NullSink {
  private readonly chunks: Buffer[] = [];
  private received = 0;

  private constructor(
    private readonly processes: ProcessGroup,
    private readonly server: string,
  ) {}

  /** Starts PulseAudio with its socket in `folder`, and its recorder; both end with `processes`. */
  static async start(processes: ProcessGroup, folder: string, env: Record<string, string>): Promise<NullSink> {
    const socket = join(folder, `pulse-${processes.mark.slice(0, 8)}`);
    processes.start(
      '/usr/bin/pulseaudio',
      [
        '--daemonize=no',
        '--exit-idle-time=-1',
        '--use-pid-file=no',
        '--log-target=stderr',
        '-n',
        '-L',
        `module-native-protocol-unix auth-anonymous=1 socket=${socket}`,
        '-L',
        `module-null-sink sink_name=${SINK}`,
      ],
      { env },
    );
    const sink = new NullSink(processes, `unix:${socket}`);
    await waitFor(async () => existsSync(socket) && (await sink.ready()), { message: 'PulseAudio' });
    sink.listen();
    return sink;
  }

  /**
   * Resolves once the recording runs. An idle sink's monitor delivers its first block late
   * (about 2 s), so this is awaited after the application has started, not before.
   */
  recording(): Promise<unknown> {
    return waitFor(() => this.received > 0, { message: "the null sink's monitor" });
  }

  /** The environment that sends a program's sound here. */
  environment(): Record<string, string> {
    return { PULSE_SERVER: this.server };
  }

  /** A point in the recording, to measure what was played after it. */
  mark(): number {
    return this.received;
  }

  /** What was played from `mark` on, once `settle` milliseconds have passed for the sound to arrive. */
  async loudnessSince(mark: number, settle = 300): Promise<Loudness> {
    await sleep(settle);
    return loudness(this.since(mark));
  }

  /**
   * What was played from `mark` on, once its peak is above `peak` or `timeout` milliseconds
   * (scaled) have passed. A sound reaches the recording a moment after it is played, a long
   * moment on a busy machine: for a sound that must be heard. Silence is measured over a fixed
   * time with `loudnessSince`.
   */
  async loudnessAbove(mark: number, peak: number, timeout = 5000): Promise<Loudness> {
    const deadline = Date.now() + timeout * timeScale;
    for (;;) {
      const heard = loudness(this.since(mark));
      if (heard.peak > peak || Date.now() >= deadline) return heard;
      await sleep(50);
    }
  }

  /** The recording from `mark` on, from whole samples. */
  private since(mark: number): Buffer {
    const start = mark - (mark % 2);
    let offset = this.received;
    let index = this.chunks.length;
    while (index > 0 && offset > start) {
      index -= 1;
      offset -= this.chunks[index]!.length;
    }
    return Buffer.concat(this.chunks.slice(index)).subarray(start - offset);
  }

  /** What was played in the next `milliseconds`. */
  record(milliseconds: number): Promise<Loudness> {
    return this.loudnessSince(this.mark(), milliseconds);
  }

  /** Whether nothing was played in the next `milliseconds`. */
  async silentFor(milliseconds: number): Promise<boolean> {
    return (await this.record(milliseconds)).peak < SILENCE_PEAK;
  }

  /** Records the sink's monitor for as long as the sink lives. */
  private listen(): void {
    const recorder = this.processes.start(
      '/usr/bin/parec',
      [
        `--server=${this.server}`,
        `--device=${SINK}.monitor`,
        '--format=s16le',
        `--rate=${RATE}`,
        '--channels=1',
        '--latency-msec=20',
      ],
      { logOutput: false },
    );
    recorder.stdout?.on('data', (chunk: Buffer) => {
      this.chunks.push(chunk);
      this.received += chunk.length;
    });
  }

  private async ready(): Promise<boolean> {
    try {
      const info = await this.processes.run('/usr/bin/pactl', [`--server=${this.server}`, 'info']);
      return info.includes(`Default Sink: ${SINK}`);
    } catch {
      return false;
    }
  }
}

/** Peak and RMS of signed 16-bit little-endian mono samples. */
export function loudness(samples: Buffer): Loudness {
  const count = Math.floor(samples.length / 2);
  let peak = 0;
  let squares = 0;
  for (let index = 0; index < count; index += 1) {
    const sample = samples.readInt16LE(index * 2);
    peak = Math.max(peak, Math.abs(sample));
    squares += sample * sample;
  }
  return { peak, rms: count === 0 ? 0 : Math.sqrt(squares / count), duration: (count / RATE) * 1000 };
}
