// The sound manager's timing diagnostics: what became of each request and each voice, kept
// only when the page's address carries the query flag "soundDebug", and published on the
// window as `talloraSoundDiagnostics`.
import type { PlayOutcome, SoundOrigin, SoundRequest, SoundRole, SoundStyle, VoiceReport } from './types';

export type TimingOutcome = PlayOutcome | 'expired' | 'canceled';
export type TimingReason =
  | 'voice-capacity'
  | 'start-failed'
  | 'audio-context'
  | 'resume-rejected'
  | 'preparation-failed'
  | 'deadline'
  | 'loading-or-suspended'
  | 'newer-interaction'
  | 'preview-canceled'
  | 'style-changed'
  | 'disposed';

/** What happened to one request. */
export interface TimingRecord {
  style: SoundStyle;
  role: SoundRole;
  origin: SoundOrigin;
  outcome: TimingOutcome;
  reason: TimingReason | null;
  /** The manager's state text at the outcome. */
  state: string;
  ready: boolean;
  failedAssets: number;
  scheduled: boolean;
  /** Time spent in the engine's play call. */
  schedulingMs: number;
  eventToScheduleMs?: number;
  baseLatencyMs?: number;
  outputLatencyMs?: number;
  contextAgeMs?: number;
  requestedToScheduleMs?: number;
}

/** One voice starting, ending or being stopped. */
export interface VoiceRecord extends VoiceReport {
  id: number;
  style: SoundStyle;
  role: SoundRole;
  origin: SoundOrigin;
  contextAgeMs?: number;
}

/** The window property. */
export interface SoundDiagnostics {
  timings(): TimingRecord[];
  voices(): VoiceRecord[];
  state(): string;
}

declare global {
  interface Window {
    talloraSoundDiagnostics?: SoundDiagnostics;
  }
}

/** What the manager knows at the moment of an outcome. */
export interface SoundMoment {
  style: SoundStyle;
  state: string;
  ready: boolean;
  failedAssets: number;
  /** The context's latencies in seconds, where it reports them. */
  baseLatency: number | undefined;
  outputLatency: number | undefined;
  /** Milliseconds since the context was made; undefined without one. */
  contextAge: number | undefined;
}

const MAX_TIMINGS = 64;
const MAX_VOICES = 128;
/** An event time stamp older than this is on another clock or stale: no latency is taken from it. */
const EVENT_AGE_LIMIT_MS = 60000;

function keep<T>(records: T[], record: T, limit: number): void {
  records.push(record);
  if (records.length > limit) records.shift();
}

/** The last 64 request outcomes and the last 128 voice events of one page. */
export class SoundLog {
  private readonly timingRecords: TimingRecord[] = [];
  private readonly voiceRecords: VoiceRecord[] = [];

  constructor(
    view: Window,
    state: () => string,
    private readonly now: () => number = () => performance.now(),
  ) {
    view.talloraSoundDiagnostics = {
      timings: () => [...this.timingRecords],
      voices: () => [...this.voiceRecords],
      state,
    };
  }

  timing(
    request: SoundRequest,
    outcome: TimingOutcome,
    reason: TimingReason | null,
    schedulingMs: number,
    moment: SoundMoment,
  ): void {
    const now = this.now();
    const scheduled = outcome === 'scheduled' || (outcome === 'replaced' && reason === 'voice-capacity');
    const record: TimingRecord = {
      style: moment.style,
      role: request.role,
      origin: request.origin,
      outcome,
      reason,
      state: moment.state,
      ready: moment.ready,
      failedAssets: moment.failedAssets,
      scheduled,
      schedulingMs,
    };
    const eventAge = request.eventTimeStamp === undefined ? -1 : now - request.eventTimeStamp;
    if (scheduled && eventAge >= 0 && eventAge < EVENT_AGE_LIMIT_MS) record.eventToScheduleMs = eventAge;
    if (typeof moment.baseLatency === 'number') record.baseLatencyMs = moment.baseLatency * 1000;
    if (typeof moment.outputLatency === 'number') record.outputLatencyMs = moment.outputLatency * 1000;
    if (moment.contextAge !== undefined) record.contextAgeMs = moment.contextAge;
    if (scheduled) record.requestedToScheduleMs = now - request.requested;
    keep(this.timingRecords, record, MAX_TIMINGS);
  }

  voice(record: VoiceRecord, contextAge: number | undefined): void {
    keep(this.voiceRecords, contextAge === undefined ? record : { ...record, contextAgeMs: contextAge }, MAX_VOICES);
  }
}
