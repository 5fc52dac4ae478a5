// The History tape's rules: newest entry first, never longer than the user's limit.
import type { TapeEntry } from './native/records';

/** The most entries a saved workspace may hold. */
export const TAPE_CAPACITY = 1000;

/** A history limit as a whole number of entries the workspace can hold. */
function entriesAllowed(limit: number): number {
  if (!Number.isFinite(limit)) return 0;
  return Math.min(TAPE_CAPACITY, Math.max(0, Math.floor(limit)));
}

/** The newest `limit` entries of the tape. */
export function limitTape<T>(tape: readonly T[], limit: number): T[] {
  return tape.slice(0, entriesAllowed(limit));
}

/** The tape with `entry` in front, cut to `limit` entries. */
export function withTapeEntry<T>(tape: readonly T[], entry: T, limit: number): T[] {
  return limitTape([entry, ...tape], limit);
}

/** The expression of a tape entry, or undefined past the end. */
export function tapeExpression(tape: readonly TapeEntry[], index: number): string | undefined {
  return tape[index]?.expression;
}
