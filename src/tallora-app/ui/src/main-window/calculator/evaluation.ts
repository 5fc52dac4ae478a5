// The calculator's two evaluations: the preview while typing and the commit on "=".
// Previews are numbered; only the newest one's answer is shown. A commit's answer is
// never dropped, and it never takes away text typed while it was being evaluated.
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
  /** Runs as a commit puts its equation in place of the expression, before the state changes. */
  committed(): void;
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
  commitExpression(): Promise<void>;
}

export function createCalculatorEvaluation(ports: EvaluationPorts): CalculatorEvaluation {
  let sequence = 0;
  let previewTimer: ReturnType<typeof setTimeout> | undefined;
  let errorTimer: ReturnType<typeof setTimeout> | undefined;
  let lastInstantRequest = Number.NEGATIVE_INFINITY;

  const stopTimers = (): void => {
    clearTimeout(previewTimer);
    clearTimeout(errorTimer);
    previewTimer = undefined;
    errorTimer = undefined;
  };

  const cancelPreview = (): void => {
    stopTimers();
    sequence += 1;
  };

  const isStale = (taken: number, text: string): boolean =>
    taken !== sequence || previewText(ports.state()) !== text;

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
    previewTimer = setTimeout(() => {
      previewTimer = undefined;
      void previewExpression(true, taken);
    }, 0);
  };

  const commitExpression = async (): Promise<void> => {
    const before = ports.state();
    const text = before.expression.trim();
    if (text === '') return;
    cancelPreview();
    const typed = before.expression;
    let answer: CalculationAnswer;
    try {
      answer = await ports.withBusy(() => ports.evaluate(text, before.lastResultContext, true));
    } catch (failure) {
      ports.update({ errorMessage: ports.describeError(failure) });
      return;
    }
    const now = ports.state();
    const entry: TapeEntry = {
      expression: text,
      canonical: answer.canonical_text,
      displayed: answer.displayed_text,
      exact: answer.exact,
      rounded: answer.rounded,
    };
    const patch: EvaluationPatch = {
      ...resultFields(answer),
      lastResultContext: answer.canonical_text,
      errorMessage: '',
      tape: withTapeEntry(now.tape, entry, now.historyLimit),
      status: ports.commitStatusText(answer.displayed_text),
    };
    // Text typed while the answer was on its way stays in the editor.
    const edited = now.expression !== typed;
    if (!edited) {
      patch.committedEquation = text;
      patch.expression = '';
    }
    if (!edited) ports.committed();
    ports.update(patch);
  };

  return { previewExpression, scheduleInstantPreview, cancelPreview, commitExpression };
}
