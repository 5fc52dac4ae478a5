// An assertion on what an action brings about: keys, clicks and native answers arrive
// asynchronously and a page draws once per animation frame, so what follows an action is
// polled until it holds (or the harness's wait runs out), never read once right after it.
import { expect } from 'vitest';
import { timeScale } from './programs';
import { DEFAULT_WAIT_MS } from './wait';

export interface EventuallyOptions {
  /** Milliseconds before giving up (scaled by TALLORA_PAGE_TIME_SCALE); DEFAULT_WAIT_MS unless said. */
  timeout?: number;
  /** What is awaited, for the failure's message. */
  message?: string;
}

/**
 * `expect.poll` with the harness's patience: `await eventually(() => seen(app)).toMatchObject({...})`.
 * A failure shows the last value against the one expected.
 */
export function eventually<T>(probe: () => T | Promise<T>, options: EventuallyOptions = {}) {
  return expect.poll(probe, {
    timeout: (options.timeout ?? DEFAULT_WAIT_MS) * timeScale,
    interval: 50,
    ...(options.message === undefined ? {} : { message: options.message }),
  });
}
