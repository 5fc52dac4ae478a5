// When Line mode evaluates its document, and which answers it keeps: the edits of one turn of the
// event loop send one request, at the end of that turn, and only the newest request's answer is
// applied. Edits made while a request is out wait for its answer and then send one request with
// the document as it stands: keys typed faster than the native side answers would otherwise
// queue a request each, every one carrying the whole document, and the answers would fall
// further behind with every key.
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
/** The longest an edit waits for an outstanding request's answer before it is sent anyway. */
export const MAX_HOLD_MS = 1000;

export function createDocumentEvaluation(ports: DocumentEvaluationPorts): DocumentEvaluation {
  let sequence = 0;
  let scheduled = false;
  /** Requests sent and not yet answered, and whether an edit waits for them. */
  let outstanding = 0;
  let held = false;
  let holdTimer: ReturnType<typeof setTimeout> | undefined;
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
    held = false;
    if (holdTimer !== undefined) clearTimeout(holdTimer);
    holdTimer = undefined;
    const lines = ports.lines();
    sequence += 1;
    const mine = sequence;
    let results: LineResult[];
    outstanding += 1;
    try {
      results = await ports.evaluate(lines);
    } catch (failure) {
      outstanding -= 1;
      if (mine === sequence) ports.applyFailure(failure);
      sendHeld();
      return;
    }
    outstanding -= 1;
    if (mine === sequence) {
      ports.applyResults(results);
      announceSummaryLater(results);
    }
    sendHeld();
  }

  function sendHeld(): void {
    if (held && outstanding === 0) void evaluateNow();
  }

  return {
    evaluateNow,
    schedule() {
      if (outstanding > 0) {
        held = true;
        // An answer that does not come holds nothing back for long.
        holdTimer ??= setTimeout(() => {
          holdTimer = undefined;
          if (held) void evaluateNow();
        }, MAX_HOLD_MS);
        return;
      }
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
