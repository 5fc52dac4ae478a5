// A Web Audio stand-in that records what the engine schedules: nodes, connections, parameter
// automation, source starts and stops. Its clock moves only when a test moves it.

export class FakeParam {
  /** Automation calls in order: [method, value, time]. */
  readonly events: [string, number, number][] = [];
  constructor(public value: number) {}
  setValueAtTime(value: number, time: number): this {
    this.value = value;
    this.events.push(['set', value, time]);
    return this;
  }
  linearRampToValueAtTime(value: number, time: number): this {
    this.events.push(['ramp', value, time]);
    return this;
  }
  cancelScheduledValues(time: number): this {
    this.events.push(['cancel', 0, time]);
    return this;
  }
}

export class FakeNode {
  outputs: FakeNode[] = [];
  disconnected = false;
  connect<T extends FakeNode>(node: T): T {
    this.outputs.push(node);
    return node;
  }
  disconnect(): void {
    this.outputs = [];
    this.disconnected = true;
  }
}

export class FakeGain extends FakeNode {
  readonly gain = new FakeParam(1);
}

export class FakeBuffer {
  private readonly channels: Float32Array[];
  readonly duration: number;
  constructor(
    readonly numberOfChannels: number,
    readonly length: number,
    readonly sampleRate: number,
  ) {
    this.channels = Array.from({ length: numberOfChannels }, () => new Float32Array(length));
    this.duration = length / sampleRate;
  }
  getChannelData(channel: number): Float32Array {
    return this.channels[channel]!;
  }
}

export class FakeSource extends FakeNode {
  buffer: FakeBuffer | null = null;
  loop = false;
  onended: (() => void) | null = null;
  startedAt: number | undefined;
  /** Every stop time asked for, in order. */
  stops: (number | undefined)[] = [];
  constructor(private readonly ctx: FakeContext) {
    super();
  }
  start(when = 0): void {
    if (this.ctx.failStart) throw new Error('start refused');
    this.startedAt = when;
  }
  stop(when?: number): void {
    if (this.startedAt === undefined) throw new DOMException('not started', 'InvalidStateError');
    this.stops.push(when);
  }
  /** The source plays out. */
  end(): void {
    this.onended?.();
  }
}

export type ResumeBehaviour = 'run' | 'hang' | 'reject' | 'throw';

export class FakeContext extends EventTarget {
  state: AudioContextState = 'suspended';
  currentTime = 0;
  readonly sampleRate = 8000;
  readonly baseLatency = 0.005;
  readonly outputLatency = 0.02;
  readonly destination = new FakeNode();
  readonly sources: FakeSource[] = [];
  readonly gains: FakeGain[] = [];
  resumeBehaviour: ResumeBehaviour = 'run';
  resumeCalls = 0;
  failStart = false;
  /** Resolves a hung resume. */
  finishResume: (() => void) | null = null;

  setState(state: AudioContextState): void {
    this.state = state;
    this.dispatchEvent(new Event('statechange'));
  }
  resume(): Promise<void> {
    this.resumeCalls++;
    switch (this.resumeBehaviour) {
      case 'throw':
        throw new Error('resume refused at once');
      case 'reject':
        return Promise.reject(new Error('resume refused'));
      case 'hang':
        return new Promise((resolve) => {
          this.finishResume = () => {
            this.setState('running');
            resolve();
          };
        });
      case 'run':
        this.setState('running');
        return Promise.resolve();
    }
  }
  close(): Promise<void> {
    this.setState('closed');
    return Promise.resolve();
  }
  createBuffer(channels: number, length: number, rate: number): FakeBuffer {
    return new FakeBuffer(channels, length, rate);
  }
  createBufferSource(): FakeSource {
    const source = new FakeSource(this);
    this.sources.push(source);
    return source;
  }
  createGain(): FakeGain {
    const gain = new FakeGain();
    this.gains.push(gain);
    return gain;
  }
  /** "Decodes" raw 32-bit float samples into a one-channel buffer at the context's rate. */
  decodeAudioData(data: ArrayBuffer): Promise<FakeBuffer> {
    const samples = new Float32Array(data);
    if (samples.length === 0) return Promise.reject(new Error('cannot decode'));
    const buffer = new FakeBuffer(1, samples.length, this.sampleRate);
    buffer.getChannelData(0).set(samples);
    return Promise.resolve(buffer);
  }
  /** The sources that play clips through a gain (not the keep-awake loop), in start order. */
  voiceSources(): FakeSource[] {
    return this.sources.filter((source) => source.startedAt !== undefined && !source.loop);
  }
}

/** A clip's bytes for `decodeAudioData`: `length` samples, the first at `peak`, the rest quieter. */
export function clipBytes(peak: number, length = 400): ArrayBuffer {
  const samples = new Float32Array(length);
  samples[0] = peak;
  for (let i = 1; i < length; i++) samples[i] = peak * (1 - i / length) * 0.5;
  return samples.buffer;
}

/** A fetch answer carrying `bytes`, or failing with `status`. */
export function clipResponse(bytes: ArrayBuffer | null, status = 200): Response {
  return {
    ok: status >= 200 && status < 300,
    status,
    arrayBuffer: () => Promise.resolve(bytes ?? new ArrayBuffer(0)),
  } as Response;
}
