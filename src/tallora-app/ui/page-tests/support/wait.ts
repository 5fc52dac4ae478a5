// Waiting for a state to come, with a message that says what never came.
import { setTimeout as sleep } from 'node:timers/promises';
import { timeScale } from './programs';

/**
 * How long a wait lasts unless said. A wait ends as soon as its state comes, so the bound costs
 * nothing on a quiet machine; on a busy one (load four or five times the cores) a step that
 * takes 50 ms alone can take seconds.
 */
export const DEFAULT_WAIT_MS = 20_000;

export interface WaitOptions {
  /** Milliseconds before giving up (scaled by TALLORA_PAGE_TIME_SCALE); DEFAULT_WAIT_MS unless said. */
  timeout?: number;
  /** Milliseconds between two probes; 50 unless said. */
  interval?: number;
  /** What is awaited, for the failure's message. */
  message?: string;
  /** Stops the wait when the test is over (Vitest's `signal`). */
  signal?: AbortSignal | undefined;
}

/**
 * Probes until `probe` answers a truthy value and resolves with it. A probe that throws is
 * tried again (a page may be loading); the last failure is named when time runs out.
 */
export async function waitFor<T>(probe: () => T | Promise<T>, options: WaitOptions = {}): Promise<NonNullable<T>> {
  const timeout = (options.timeout ?? DEFAULT_WAIT_MS) * timeScale;
  const deadline = Date.now() + timeout;
  let last: unknown;
  let failure: unknown;
  for (;;) {
    options.signal?.throwIfAborted();
    try {
      last = await probe();
      failure = undefined;
      if (last) return last as NonNullable<T>;
    } catch (error) {
      failure = error;
    }
    if (Date.now() >= deadline) break;
    await sleep(options.interval ?? 50);
  }
  const what = options.message ?? probe.toString();
  const seen = failure !== undefined ? `last failure: ${String(failure)}` : `last answer: ${JSON.stringify(last)}`;
  throw new Error(`waited ${timeout} ms for ${what}; ${seen}`);
}
