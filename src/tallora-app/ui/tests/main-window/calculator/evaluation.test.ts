import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  commitStatusText,
  createCalculatorEvaluation,
  type CalculationAnswer,
  type EvaluationPatch,
  type EvaluationState,
} from '../../../src/main-window/calculator/evaluation';
import type { TapeEntry } from '../../../src/shared/native/records';

/** One evaluation sent to the fake native side, answered when the test says so. */
interface Pending {
  input: string;
  lastResult: string | null | undefined;
  commitResult: boolean;
  answer(displayed: string): Promise<void>;
  fail(kind: string, message: string): Promise<void>;
}

function answerFor(displayed: string): CalculationAnswer {
  return {
    canonical_text: `c:${displayed}`,
    displayed_text: displayed,
    copy_text: displayed,
    exact: true,
    rounded: false,
  };
}

/** A calculator over a plain state record and a native side whose answers the test releases in any order. */
function harness(initial: Partial<EvaluationState> & { displayedResult?: string } = {}) {
  const state: EvaluationState & Record<string, unknown> = {
    expression: '',
    committedEquation: '',
    lastResultContext: undefined,
    tape: [],
    historyLimit: 100,
    displayedResult: '0',
    errorMessage: '',
    ...initial,
  };
  const sent: Pending[] = [];
  let busy = 0;
  const calls: string[] = [];
  const settle = async (): Promise<void> => {
    for (let i = 0; i < 10; i += 1) await Promise.resolve();
  };
  const calculator = createCalculatorEvaluation({
    state: () => state,
    update: (patch: EvaluationPatch) => Object.assign(state, patch),
    evaluate: (input, lastResult, commitResult) =>
      new Promise<CalculationAnswer>((resolve, reject) => {
        sent.push({
          input,
          lastResult,
          commitResult,
          answer: async (displayed) => {
            resolve(answerFor(displayed));
            await settle();
          },
          fail: async (kind, message) => {
            reject({ kind, message });
            await settle();
          },
        });
      }),
    withBusy: async (task) => {
      busy += 1;
      try {
        return await task();
      } finally {
        busy -= 1;
      }
    },
    describeError: (failure) => (failure as { message: string }).message,
    errorKindOf: (failure) => (failure as { kind: string }).kind,
    commitStatusText: (displayed) => `Equals ${displayed}`,
    committing: () => {
      calls.push('committing');
    },
    committed: (untouched) => {
      calls.push(untouched ? 'committed' : 'committed behind');
    },
    restored: (typed) => {
      calls.push(`restored ${typed}`);
    },
    now: () => Date.now(),
  });
  return { state, sent, calculator, busy: () => busy, calls };
}

/** Types after a result the way the field does: an operator continues from ans, a digit starts afresh. */
function typeAfterResult(h: ReturnType<typeof harness>, text: string): void {
  h.state.committedEquation = '';
  type(h, /^[+\-×/^]/.test(text) ? `ans${text}` : text);
}

/** Types text the way the field does: the expression changes, then a typing preview is queued. */
function type(h: ReturnType<typeof harness>, text: string): void {
  h.state.expression = text;
  h.calculator.scheduleInstantPreview();
  vi.advanceTimersByTime(0);
}

// A typing preview leaves in a microtask once the edit's handler has run.
beforeEach(() =>
  vi.useFakeTimers({
    toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date', 'queueMicrotask'],
  }),
);
afterEach(() => vi.useRealTimers());

describe('previews', () => {
  it('shows only the newest answer when answers come back out of order', async () => {
    const h = harness();
    type(h, '1+');
    type(h, '1+2');
    expect(h.sent.map((s) => s.input)).toEqual(['1+', '1+2']);
    await h.sent[1]!.answer('3');
    await h.sent[0]!.answer('1');
    expect(h.state.displayedResult).toBe('3');
  });

  it('asks once for the last edit of one run of the page, before any other task, and not once cancelled', () => {
    const h = harness();
    h.state.expression = '1+';
    h.calculator.scheduleInstantPreview();
    h.state.expression = '1+2';
    h.calculator.scheduleInstantPreview();
    vi.runAllTicks();
    expect(h.sent.map((s) => s.input)).toEqual(['1+2']);

    h.state.expression = '1+23';
    h.calculator.scheduleInstantPreview();
    h.calculator.cancelPreview();
    vi.advanceTimersByTime(1000);
    expect(h.sent).toHaveLength(1);
  });

  it('drops an answer whose text is no longer the one being edited', async () => {
    const h = harness();
    h.state.expression = '2*3';
    const preview = h.calculator.previewExpression(false);
    h.state.expression = '2*3+1';
    await h.sent[0]!.answer('6');
    await preview;
    expect(h.state.displayedResult).toBe('0');
  });

  it('previews "ans" under a shown result, and resets a blank display', async () => {
    const h = harness({ committedEquation: '1/3', lastResultContext: '1/3' });
    void h.calculator.previewExpression(true);
    expect(h.sent[0]).toMatchObject({ input: 'ans', lastResult: '1/3', commitResult: false });

    const blank = harness({ displayedResult: '9', errorMessage: 'old' } as Partial<EvaluationState>);
    await blank.calculator.previewExpression(false);
    expect(blank.sent).toHaveLength(0);
    expect(blank.state).toMatchObject({
      displayedResult: '0',
      canonicalResult: '0',
      resultExact: true,
      errorMessage: '',
    });
  });

  it('runs a typing preview outside the busy state, a settings preview inside it', () => {
    const h = harness({ expression: '2' });
    h.calculator.scheduleInstantPreview();
    vi.advanceTimersByTime(0);
    expect(h.busy()).toBe(0);
    void h.calculator.previewExpression(false);
    expect(h.busy()).toBe(1);
  });
});

describe('preview errors', () => {
  it.each(['parse', 'unknown-symbol', 'unknown-function', 'arity'])('hides a %s error while typing', async (kind) => {
    const h = harness();
    type(h, '2+');
    await h.sent[0]!.fail(kind, 'unfinished');
    vi.advanceTimersByTime(1000);
    expect(h.state.errorMessage).toBe('');
  });

  it('shows any other typing error only 500 ms after the last edit, if the text still stands', async () => {
    const h = harness();
    type(h, '1/0');
    vi.advanceTimersByTime(200);
    await h.sent[0]!.fail('division-by-zero', 'Division by zero');
    vi.advanceTimersByTime(250);
    expect(h.state.errorMessage).toBe('');
    vi.advanceTimersByTime(50);
    expect(h.state.errorMessage).toBe('Division by zero');

    const edited = harness();
    type(edited, '1/0');
    await edited.sent[0]!.fail('division-by-zero', 'Division by zero');
    edited.state.expression = '1/0+';
    vi.advanceTimersByTime(1000);
    expect(edited.state.errorMessage).toBe('');
  });

  it('shows a non-typing preview error at once', async () => {
    const h = harness({ expression: 'sqrt(-1)' });
    const preview = h.calculator.previewExpression(false);
    await h.sent[0]!.fail('domain', 'Complex mode is unavailable');
    await preview;
    expect(h.state.errorMessage).toBe('Complex mode is unavailable');
  });
});

describe('commits', () => {
  const older: TapeEntry = { expression: '2+2', canonical: '4', displayed: '4', exact: true, rounded: false };

  it('puts the answer on the tape, in the display and in place of the expression', async () => {
    const h = harness({ expression: ' 1/3 ', tape: [older], lastResultContext: '4' });
    const commit = h.calculator.commitExpression();
    expect(h.sent[0]).toMatchObject({ input: '1/3', lastResult: '4', commitResult: true });
    await h.sent[0]!.answer('0.333');
    await commit;
    expect(h.state).toMatchObject({
      displayedResult: '0.333',
      canonicalResult: 'c:0.333',
      lastResultContext: 'c:0.333',
      committedEquation: '1/3',
      expression: '',
      status: 'Equals 0.333',
    });
    expect(h.state.tape).toEqual([
      { expression: '1/3', canonical: 'c:0.333', displayed: '0.333', exact: true, rounded: false },
      older,
    ]);
    expect(h.calls).toEqual(['committing', 'committed']);
  });

  it('shows the equation at once and holds it until the answer, which is then its result', async () => {
    const h = harness({ expression: ' 2^3 ', displayedResult: 'old' });
    const commit = h.calculator.commitExpression();
    expect(h.state).toMatchObject({ committedEquation: '2^3', expression: '', displayedResult: 'old' });
    expect(h.calculator.commitPending()).toBe(true);
    await h.sent[0]!.answer('8');
    await commit;
    expect(h.calculator.commitPending()).toBe(false);
    expect(h.state).toMatchObject({ committedEquation: '2^3', expression: '', displayedResult: '8' });
  });

  it('takes the text as it was at Return: keys typed meanwhile are the next expression, after its rules', async () => {
    const h = harness({ expression: '1/3' });
    const commit = h.calculator.commitExpression();
    typeAfterResult(h, '×5');
    await h.sent[0]!.answer('0.333');
    await commit;
    expect(h.state).toMatchObject({ expression: 'ans×5', committedEquation: '', displayedResult: '0.333' });
    expect(h.state.tape.map((e) => e.expression)).toEqual(['1/3']);
    expect(h.calls).toEqual(['committing', 'committed behind']);
  });

  it('a second Return commits after the first has ended, with its result as lastResult', async () => {
    const h = harness({ expression: 'slow()', lastResultContext: 'before' });
    const first = h.calculator.commitExpression();
    typeAfterResult(h, '5×5');
    const second = h.calculator.commitExpression();
    expect(h.state).toMatchObject({ committedEquation: '5×5', expression: '' });
    // Only the first is on its way; the typing preview went to the native side before the second Return.
    expect(h.sent.filter((sent) => sent.commitResult).map((sent) => sent.input)).toEqual(['slow()']);
    await h.sent.find((sent) => sent.commitResult)!.answer('7');
    expect(h.state).toMatchObject({ committedEquation: '5×5', displayedResult: '7' });
    expect(h.calculator.commitPending()).toBe(true);
    const next = h.sent.filter((sent) => sent.commitResult)[1]!;
    expect(next).toMatchObject({ input: '5×5', lastResult: 'c:7' });
    await next.answer('25');
    await Promise.all([first, second]);
    expect(h.state.tape.map((e) => `${e.expression} = ${e.displayed}`)).toEqual(['5×5 = 25', 'slow() = 7']);
    expect(h.state).toMatchObject({ committedEquation: '5×5', expression: '', displayedResult: '25' });
  });

  it('a failed commit puts its text back unless the user went on typing', async () => {
    const h = harness({ expression: '1/0 ' });
    const commit = h.calculator.commitExpression();
    await h.sent[0]!.fail('division-by-zero', 'Division by zero');
    await commit;
    expect(h.state).toMatchObject({ expression: '1/0 ', committedEquation: '', errorMessage: 'Division by zero' });
    expect(h.calls).toEqual(['committing', 'restored 1/0 ']);

    const typedOn = harness({ expression: '1/0' });
    const failing = typedOn.calculator.commitExpression();
    typeAfterResult(typedOn, '7');
    await typedOn.sent[0]!.fail('division-by-zero', 'Division by zero');
    await failing;
    expect(typedOn.state).toMatchObject({ expression: '7', committedEquation: '', errorMessage: 'Division by zero' });
  });

  it('drops the answers of previews started before it, never its own', async () => {
    const h = harness();
    type(h, '7*6');
    const commit = h.calculator.commitExpression();
    await h.sent[1]!.answer('42');
    await commit;
    await h.sent[0]!.answer('stale');
    expect(h.state.displayedResult).toBe('42');
  });

  it('cuts the tape to the history limit', async () => {
    const tape = [1, 2, 3].map((n) => ({ ...older, expression: `${n}` }));
    const h = harness({ expression: '4', tape, historyLimit: 3 });
    const commit = h.calculator.commitExpression();
    await h.sent[0]!.answer('4');
    await commit;
    expect(h.state.tape.map((e) => e.expression)).toEqual(['4', '1', '2']);
  });

  it('leaves the expression and the tape as they were when the evaluation fails, and ignores a blank one', async () => {
    const h = harness({ expression: '2+', tape: [older] });
    const commit = h.calculator.commitExpression();
    await h.sent[0]!.fail('parse', 'Expected a number');
    await commit;
    expect(h.state).toMatchObject({ expression: '2+', errorMessage: 'Expected a number', committedEquation: '' });
    expect(h.state.tape).toEqual([older]);

    const blank = harness({ expression: '  ', committedEquation: '1/3' });
    await blank.calculator.commitExpression();
    expect(blank.sent).toHaveLength(0);
  });
});

describe('commitStatusText', () => {
  it('says what the commit equals', () => {
    expect(commitStatusText('1,234')).toBe('Equals 1,234');
  });
});
