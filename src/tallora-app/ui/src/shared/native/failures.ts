// What the pages show for a failed command.

const CALCULATION_FAILED = 'Calculation failed. Check the expression and try again.';

/** The text shown for any failed command. */
export function describeError(failure: unknown): string {
  if (typeof failure === 'string') return failure;
  if (isObject(failure) && typeof failure.message === 'string') return failure.message;
  return CALCULATION_FAILED;
}

/** The kind code of a failure, or "unknown". */
export function errorKindOf(failure: unknown): string {
  return isObject(failure) && typeof failure.kind === 'string' ? failure.kind : 'unknown';
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null;
}
