// When Line mode evaluates its document, and which answers it keeps: the edits of one turn of the
// event loop send one request, at the end of that turn, and only the newest request's answer is
// applied.
import type { LineResult } from '../../shared/native/records';
import { documentSummary } from './document';

/** What the evaluation reads and changes in the page. */
export interface DocumentEvaluationPorts {
  /** The lines of the document as it stands now. */
  lines(): string[];
  /** Sends the lines to the native side (with the busy state and the current preferences). */
  evaluate(lines: string[]): Promise<LineResult[]>;
  /** The newest answer arrived. */
  applyResults(results: LineResult[]): void;
  /** The newest request failed: the results are emptied and the failure shown. */
  applyFailure(failure: unknown): void;
  /** Whether Line mode is still shown, for the summary announced a second after an answer. */
  inLineMode(): boolean;
  announce(text: string): void;
}

export interface DocumentEvaluation {
  /** Evaluates the document at once; resolves when its answer has been applied or dropped. */
  evaluateNow(): Promise<void>;
  /** Evaluates once the current task is done, once for any number of calls in it. */
  schedule(): void;
}

export const SUMMARY_DELAY_MS = 1000;

export function createDocumentEvaluation(ports: DocumentEvaluationPorts): DocumentEvaluation {
  let sequence = 0;
  let scheduled = false;
  let summaryTimer: ReturnType<typeof setTimeout> | undefined;

  function announceSummaryLater(results: LineResult[]): void {
    if (summaryTimer !== undefined) clearTimeout(summaryTimer);
    summaryTimer = setTimeout(() => {
      summaryTimer = undefined;
      const summary = documentSummary(results);
      if (summary !== '' && ports.inLineMode()) ports.announce(summary);
    }, SUMMARY_DELAY_MS);
  }

  async function evaluateNow(): Promise<void> {
    scheduled = false;
    const lines = ports.lines();
    sequence += 1;
    const mine = sequence;
    let results: LineResult[];
    try {
      results = await ports.evaluate(lines);
    } catch (failure) {
      if (mine === sequence) ports.applyFailure(failure);
      return;
    }
    if (mine !== sequence) return;
    ports.applyResults(results);
    announceSummaryLater(results);
  }

  return {
    evaluateNow,
    schedule() {
      if (scheduled) return;
      scheduled = true;
      // At the end of this task rather than on a timer: the request leaves before the page draws
      // the edit, and its answer can be in the same frame.
      queueMicrotask(() => {
        if (scheduled) void evaluateNow();
      });
    },
  };
}
