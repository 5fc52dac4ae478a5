// The calculator's two evaluations: the preview while typing and the commit on "=".
// Previews are numbered; only the newest one's answer is shown. A commit takes the
// expression as it stands at Return and shows it as the equation at once: what is typed
// while the answer is on its way is the next expression, by the rules for typing after a
// result. Commits run one after another in the order of their Returns, so a second Return
// commits after the first has ended (and its `ans` is the first's result). A commit's answer
// is never dropped.
import { withTapeEntry } from '../../shared/history-tape';
import type { CalculationResponse, TapeEntry } from '../../shared/native/records';
import { IDLE_RESULT, type ResultFields } from '../../shared/result-fields';

/** An evaluation's answer, as the native side sends it. */
export type CalculationAnswer = CalculationResponse;

/** The status line's words for a committed result. */
export function commitStatusText(displayed: string): string {
  return `Equals ${displayed}`;
}

/** The part of the page state the evaluations read. */
export interface EvaluationState {
  expression: string;
  committedEquation: string;
  lastResultContext?: string | null | undefined;
  tape: readonly TapeEntry[];
  historyLimit: number;
}

/** The part of the page state the evaluations write. */
export type EvaluationPatch = Partial<ResultFields> & {
  errorMessage?: string;
  lastResultContext?: string;
  tape?: TapeEntry[];
  committedEquation?: string;
  expression?: string;
  status?: string;
};

/** What the evaluations need from the page: its state, the native side and a clock. */
export interface EvaluationPorts {
  state(): EvaluationState;
  update(patch: EvaluationPatch): void;
  evaluate(input: string, lastResult: string | null | undefined, commitResult: boolean): Promise<CalculationAnswer>;
  withBusy<T>(task: () => Promise<T>): Promise<T>;
  describeError(failure: unknown): string;
  errorKindOf(failure: unknown): string;
  commitStatusText(displayed: string): string;
  /** Runs as Return takes the expression away to commit it, before the state changes. */
  committing(): void;
  /**
   * Runs after a commit's answer was shown. `untouched`: the equation still stands as Return
   * left it; otherwise the user went on typing meanwhile.
   */
  committed(untouched: boolean): void;
  /** Runs after a failed commit put the expression (`typed`) back into the editor. */
  restored(typed: string): void;
  now(): number;
}

/** Errors of a text still being typed: a preview keeps them to itself. */
const UNFINISHED_KINDS: ReadonlySet<string> = new Set(['parse', 'unknown-symbol', 'unknown-function', 'arity']);

/** How long a typing preview's error waits after the last edit, so that it does not flicker. */
export const TYPING_ERROR_DELAY_MS = 500;

export function resultFields(answer: CalculationAnswer): ResultFields {
  return {
    displayedResult: answer.displayed_text,
    canonicalResult: answer.canonical_text,
    copyableResult: answer.copy_text,
    resultExact: answer.exact,
    resultRounded: answer.rounded,
  };
}

/** The text a preview evaluates: the expression, or "ans" under a shown result. */
export function previewText(state: Pick<EvaluationState, 'expression' | 'committedEquation'>): string {
  const text = state.expression.trim();
  return text === '' && state.committedEquation !== '' ? 'ans' : text;
}

export interface CalculatorEvaluation {
  previewExpression(immediate?: boolean, sequence?: number): Promise<void>;
  scheduleInstantPreview(): void;
  cancelPreview(): void;
  /** Commits the expression; answers when this commit has ended. */
  commitExpression(): Promise<void>;
  /** Whether a commit is waiting for its answer. */
  commitPending(): boolean;
}

/** Whether the equation being committed still stands as Return left it. */
function untouchedSince(state: Pick<EvaluationState, 'expression' | 'committedEquation'>, text: string): boolean {
  return state.committedEquation === text && state.expression === '';
}

export function createCalculatorEvaluation(ports: EvaluationPorts): CalculatorEvaluation {
  let sequence = 0;
  let errorTimer: ReturnType<typeof setTimeout> | undefined;
  let lastInstantRequest = Number.NEGATIVE_INFINITY;

  const stopTimers = (): void => {
    clearTimeout(errorTimer);
    errorTimer = undefined;
  };

  const cancelPreview = (): void => {
    stopTimers();
    sequence += 1;
  };

  const isStale = (taken: number, text: string): boolean => taken !== sequence || previewText(ports.state()) !== text;

  const showLater = (taken: number, text: string, message: string): void => {
    const wait = Math.max(0, TYPING_ERROR_DELAY_MS - (ports.now() - lastInstantRequest));
    clearTimeout(errorTimer);
    errorTimer = setTimeout(() => {
      errorTimer = undefined;
      if (taken === sequence && ports.state().expression.trim() === text) ports.update({ errorMessage: message });
    }, wait);
  };

  const previewExpression = async (immediate = false, handed?: number): Promise<void> => {
    const taken = handed ?? ++sequence;
    const text = previewText(ports.state());
    if (text === '') {
      if (taken === sequence) ports.update({ ...IDLE_RESULT, errorMessage: '' });
      return;
    }
    const run = (): Promise<CalculationAnswer> => ports.evaluate(text, ports.state().lastResultContext, false);
    let answer: CalculationAnswer;
    try {
      answer = await (immediate ? run() : ports.withBusy(run));
    } catch (failure) {
      if (isStale(taken, text)) return;
      if (!immediate) ports.update({ errorMessage: ports.describeError(failure) });
      else if (UNFINISHED_KINDS.has(ports.errorKindOf(failure))) ports.update({ errorMessage: '' });
      else showLater(taken, text, ports.describeError(failure));
      return;
    }
    if (isStale(taken, text)) return;
    ports.update({ ...resultFields(answer), errorMessage: '' });
  };

  const scheduleInstantPreview = (): void => {
    stopTimers();
    const taken = ++sequence;
    lastInstantRequest = ports.now();
    if (previewText(ports.state()) === '') {
      ports.update({ ...IDLE_RESULT, errorMessage: '' });
      return;
    }
    ports.update({ errorMessage: '' });
    // Once the edit's handler has run, not in a task of its own: queued behind whatever else the
    // page has to do (a window just shown handles its focus and visibility first), the request
    // would wait for all of it.
    queueMicrotask(() => {
      if (taken === sequence) void previewExpression(true, taken);
    });
  };

  /** The commits not yet ended, each after the one before it. */
  let commits: Promise<void> = Promise.resolve();
  let pending = 0;

  const runCommit = async (text: string, typed: string): Promise<void> => {
    let answer: CalculationAnswer;
    try {
      // `lastResult` as it stands now: an earlier commit in the queue may have just changed it.
      answer = await ports.withBusy(() => ports.evaluate(text, ports.state().lastResultContext, true));
    } catch (failure) {
      pending -= 1;
      const message = ports.describeError(failure);
      if (untouchedSince(ports.state(), text)) {
        ports.update({ committedEquation: '', expression: typed, errorMessage: message });
        ports.restored(typed);
      } else {
        ports.update({ errorMessage: message });
      }
      return;
    }
    pending -= 1;
    const now = ports.state();
    const entry: TapeEntry = {
      expression: text,
      canonical: answer.canonical_text,
      displayed: answer.displayed_text,
      exact: answer.exact,
      rounded: answer.rounded,
    };
    const untouched = untouchedSince(now, text);
    ports.update({
      ...resultFields(answer),
      lastResultContext: answer.canonical_text,
      errorMessage: '',
      tape: withTapeEntry(now.tape, entry, now.historyLimit),
      status: ports.commitStatusText(answer.displayed_text),
    });
    ports.committed(untouched);
  };

  const commitExpression = (): Promise<void> => {
    const typed = ports.state().expression;
    const text = typed.trim();
    if (text === '') return Promise.resolve();
    cancelPreview();
    pending += 1;
    ports.committing();
    ports.update({ committedEquation: text, expression: '', errorMessage: '' });
    // The first at once; any other after the ones before it.
    const done = pending === 1 ? runCommit(text, typed) : commits.then(() => runCommit(text, typed));
    commits = done.catch(() => undefined);
    return done;
  };

  return {
    previewExpression,
    scheduleInstantPreview,
    cancelPreview,
    commitExpression,
    commitPending: () => pending > 0,
  };
}
