import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { LineResult } from '../../../src/shared/native/records';
import {
  createDocumentEvaluation,
  MAX_HOLD_MS,
  SUMMARY_DELAY_MS,
  type DocumentEvaluationPorts,
} from '../../../src/main-window/line-mode/evaluation';

function result(displayed: string): LineResult {
  return {
    value: { canonical_text: displayed, displayed_text: displayed, copy_text: displayed, exact: true, rounded: false },
    assigned: null,
    error: null,
    error_kind: null,
  };
}

/** A native side whose answers the test releases one by one, in any order. */
function fakeNative() {
  const calls: { lines: string[]; resolve: (r: LineResult[]) => void; reject: (f: unknown) => void }[] = [];
  const evaluate = (lines: string[]) =>
    new Promise<LineResult[]>((resolve, reject) => calls.push({ lines, resolve, reject }));
  return { calls, evaluate };
}

describe('document evaluation', () => {
  let document: string;
  let lineMode: boolean;
  let applied: LineResult[][];
  let failures: unknown[];
  let announced: string[];
  let native: ReturnType<typeof fakeNative>;
  let ports: DocumentEvaluationPorts;

  beforeEach(() => {
    vi.useFakeTimers();
    document = '1\n2';
    lineMode = true;
    applied = [];
    failures = [];
    announced = [];
    native = fakeNative();
    ports = {
      lines: () => document.split('\n'),
      evaluate: native.evaluate,
      applyResults: (results) => applied.push(results),
      applyFailure: (failure) => failures.push(failure),
      inLineMode: () => lineMode,
      announce: (text) => announced.push(text),
    };
  });
  afterEach(() => vi.useRealTimers());

  it('sends one request for a burst of edits in one turn, with the document as it then stands', async () => {
    const evaluation = createDocumentEvaluation(ports);
    evaluation.schedule();
    document = '1\n2\n3';
    evaluation.schedule();
    evaluation.schedule();
    expect(native.calls).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(0);
    expect(native.calls.map((call) => call.lines)).toEqual([['1', '2', '3']]);
  });

  it('holds the edits made while a request is out, then sends one request with the newest document', async () => {
    const evaluation = createDocumentEvaluation(ports);
    evaluation.schedule();
    await vi.advanceTimersByTimeAsync(0);
    expect(native.calls).toHaveLength(1);
    // Keys typed before the answer: no request each.
    for (const text of ['1\n23', '1\n234', '1\n2345']) {
      document = text;
      evaluation.schedule();
      await vi.advanceTimersByTimeAsync(0);
    }
    expect(native.calls).toHaveLength(1);
    // The answer is shown (it is the newest request's), and the held edits go at once.
    const first = [result('1'), result('2')];
    native.calls[0]!.resolve(first);
    await vi.advanceTimersByTimeAsync(0);
    expect(applied).toEqual([first]);
    expect(native.calls.map((call) => call.lines)).toEqual([
      ['1', '2'],
      ['1', '2345'],
    ]);
    // A failure too lets the held edits go.
    document = '1\n23456';
    evaluation.schedule();
    native.calls[1]!.reject(new Error('no'));
    await vi.advanceTimersByTimeAsync(0);
    expect(failures).toHaveLength(1);
    expect(native.calls.at(-1)!.lines).toEqual(['1', '23456']);
    // With nothing out, an edit is sent at the end of its turn again.
    native.calls.at(-1)!.resolve([result('1'), result('23456')]);
    await vi.advanceTimersByTimeAsync(0);
    document = '1';
    evaluation.schedule();
    await vi.advanceTimersByTimeAsync(0);
    expect(native.calls.at(-1)!.lines).toEqual(['1']);
    expect(native.calls).toHaveLength(4);
  });

  it('sends held edits anyway when an answer is long in coming', async () => {
    const evaluation = createDocumentEvaluation(ports);
    void evaluation.evaluateNow();
    document = '1\n23';
    evaluation.schedule();
    await vi.advanceTimersByTimeAsync(MAX_HOLD_MS - 1);
    expect(native.calls).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(native.calls.map((call) => call.lines)).toEqual([
      ['1', '2'],
      ['1', '23'],
    ]);
  });

  it('keeps the answer of the newest request when two answer out of order', async () => {
    const evaluation = createDocumentEvaluation(ports);
    const first = evaluation.evaluateNow();
    document = '5';
    const second = evaluation.evaluateNow();
    native.calls[1]!.resolve([result('5')]);
    await second;
    native.calls[0]!.resolve([result('1'), result('2')]);
    await first;
    expect(applied).toEqual([[result('5')]]);
  });

  it('drops the failure of an older request, and applies the newest one’s', async () => {
    const evaluation = createDocumentEvaluation(ports);
    const first = evaluation.evaluateNow();
    const second = evaluation.evaluateNow();
    native.calls[0]!.reject('old failure');
    await first;
    expect(failures).toEqual([]);
    native.calls[1]!.reject('Tallora could not access its document cache.');
    await second;
    expect(failures).toEqual(['Tallora could not access its document cache.']);
  });

  it('an immediate evaluation cancels the pending one', async () => {
    const evaluation = createDocumentEvaluation(ports);
    evaluation.schedule();
    void evaluation.evaluateNow();
    await vi.advanceTimersByTimeAsync(10);
    expect(native.calls).toHaveLength(1);
  });

  it('announces the summary a second after the newest answer, only while in Line mode', async () => {
    const evaluation = createDocumentEvaluation(ports);
    const done = evaluation.evaluateNow();
    native.calls[0]!.resolve([result('1'), result('2')]);
    await done;
    await vi.advanceTimersByTimeAsync(SUMMARY_DELAY_MS - 1);
    expect(announced).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(announced).toEqual(['2 lines calculated']);

    const again = evaluation.evaluateNow();
    native.calls[1]!.resolve([result('1')]);
    await again;
    lineMode = false;
    await vi.advanceTimersByTimeAsync(SUMMARY_DELAY_MS);
    expect(announced).toEqual(['2 lines calculated']);
  });

  it('restarts the summary with each answer and announces nothing for an empty outcome', async () => {
    const evaluation = createDocumentEvaluation(ports);
    const first = evaluation.evaluateNow();
    native.calls[0]!.resolve([result('1')]);
    await first;
    await vi.advanceTimersByTimeAsync(SUMMARY_DELAY_MS / 2);
    const second = evaluation.evaluateNow();
    native.calls[1]!.resolve([{ value: null, assigned: null, error: null, error_kind: null }]);
    await second;
    await vi.advanceTimersByTimeAsync(SUMMARY_DELAY_MS);
    expect(announced).toEqual([]);
  });
});
