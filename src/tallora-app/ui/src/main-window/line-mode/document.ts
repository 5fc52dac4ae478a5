// Pure helpers over a Line-mode document and its results: no DOM, no native calls.
import type { CalculationResponse, LineResult } from '../../shared/native/records';
import type { CopyPolicy } from '../../shared/preferences-model';
import { MAX_DOCUMENT_CHARACTERS, MAX_DOCUMENT_LINES } from '../../shared/text-bounds';

export const READY_TEXT = 'Line mode ready. Each line is calculated as you type.';

/** The lines of a canonical document. */
export function splitDocumentLines(document: string): string[] {
  return document.split('\n');
}

/** The native side calculates no line past this many: a later line never has a result. */
export const CALCULATED_LINES = 500;

/** The first `count` lines of a document (all of a shorter one), without splitting the rest. */
export function firstDocumentLines(document: string, count: number): string[] {
  const lines: string[] = [];
  let start = 0;
  while (lines.length < count) {
    const end = document.indexOf('\n', start);
    if (end === -1) {
      lines.push(document.slice(start));
      break;
    }
    lines.push(document.slice(start, end));
    start = end + 1;
  }
  return lines;
}

/**
 * The lines a request for the results of `lines` carries. The native side answers a line past
 * the calculated ones with an empty result, so those lines are not sent (their results are
 * `uncalculatedResults`), unless the document may be over the native side's bounds, whose
 * refusal is then the answer as before.
 */
export function requestedLines(lines: readonly string[]): readonly string[] {
  if (lines.length <= CALCULATED_LINES || lines.length > MAX_DOCUMENT_LINES) return lines;
  // UTF-16 units bound the characters the native side counts from above.
  let units = 0;
  for (const line of lines) units += line.length;
  return units <= MAX_DOCUMENT_CHARACTERS ? lines.slice(0, CALCULATED_LINES) : lines;
}

/** The answer for `count` lines from the answer for the lines sent: empty results for the rest. */
export function uncalculatedResults(results: LineResult[], count: number): LineResult[] {
  for (let index = results.length; index < count; index += 1)
    results.push({ value: null, assigned: null, error: null, error_kind: null });
  return results;
}

/** Whether a line is blank or a note ("#" first). */
export function isNoteOrBlankLine(line: string): boolean {
  const trimmed = line.trim();
  return trimmed === '' || trimmed.startsWith('#');
}

/** The text a copy of `value` takes. */
export function valueCopyText(value: CalculationResponse, policy: CopyPolicy): string {
  return policy === 'displayed' ? value.displayed_text : value.copy_text;
}

/** Assigned names with their displayed values; a later assignment keeps the name's first place. */
export function definedVariables(results: readonly LineResult[]): Map<string, string> {
  const variables = new Map<string, string>();
  for (const result of results) {
    if (result.assigned !== null && result.value !== null) variables.set(result.assigned, result.value.displayed_text);
  }
  return variables;
}

/** "3 lines calculated, 1 needing attention"; empty when nothing was calculated or failed. */
export function documentSummary(results: readonly LineResult[]): string {
  const calculated = results.filter((result) => result.value !== null).length;
  const failed = results.filter((result) => result.error !== null).length;
  if (calculated === 0 && failed === 0) return '';
  const summary = `${calculated} line${calculated === 1 ? '' : 's'} calculated`;
  return failed > 0 ? `${summary}, ${failed} needing attention` : summary;
}

/**
 * The error shown under the document: the focused line's, except a name still being typed
 * ("unknown-symbol"); when the focused line has none, the error of the line left behind.
 */
export function lineErrorText(
  results: readonly LineResult[],
  focusedLine: number,
  previousLine: number | undefined,
): string {
  const focused = results[focusedLine];
  if (focused?.error != null) return focused.error_kind === 'unknown-symbol' ? '' : focused.error;
  if (previousLine === undefined || previousLine === focusedLine) return '';
  return results[previousLine]?.error ?? '';
}

/** What the result bar reads from. */
export interface LineStatusInput {
  document: string;
  results: readonly LineResult[];
  focusedLine: number;
  /** The bar follows the focused line (after the first caret report) rather than the latest result. */
  followsFocus: boolean;
  copyPolicy: CopyPolicy;
}

/** The result bar's text and the text its copy button copies (none without a shown result). */
export interface LineStatus {
  text: string;
  copyText: string | undefined;
}

/** The result bar: the focused line's outcome, or the latest result of the document. */
export function lineStatus(input: LineStatusInput): LineStatus {
  const { document, results } = input;
  if (document === '') return { text: READY_TEXT, copyText: undefined };
  // Read on every redraw: a long document is not split into all of its lines for it.
  const count = documentLineCount(document);
  if (input.followsFocus) {
    const index = Math.max(0, Math.min(input.focusedLine, count - 1));
    const number = index + 1;
    const line = documentLine(document, index) ?? '';
    const result = results[index];
    if (line.trim() === '') return { text: `Line ${number}: no result`, copyText: undefined };
    if (isNoteOrBlankLine(line)) return { text: `Line ${number}: note`, copyText: undefined };
    if (result?.error != null) return { text: `Line ${number}: ${result.error}`, copyText: undefined };
    if (result?.value != null) {
      return {
        text: `Line ${number}: ${result.value.displayed_text}`,
        copyText: valueCopyText(result.value, input.copyPolicy),
      };
    }
    return { text: `Line ${number}: no result`, copyText: undefined };
  }
  for (let index = Math.min(results.length, count) - 1; index >= 0; index -= 1) {
    const value = results[index]?.value;
    if (value != null)
      return { text: `Latest result: ${value.displayed_text}`, copyText: valueCopyText(value, input.copyPolicy) };
  }
  return { text: READY_TEXT, copyText: undefined };
}

/** The number of lines of a document: its line breaks plus one. */
export function documentLineCount(document: string): number {
  let count = 1;
  for (let at = document.indexOf('\n'); at !== -1; at = document.indexOf('\n', at + 1)) count += 1;
  return count;
}

/** Line `index` (0-based) of a document, or undefined past its end. */
export function documentLine(document: string, index: number): string | undefined {
  if (index < 0) return undefined;
  let start = 0;
  for (let line = 0; line < index; line += 1) {
    const next = document.indexOf('\n', start);
    if (next === -1) return undefined;
    start = next + 1;
  }
  const end = document.indexOf('\n', start);
  return document.slice(start, end === -1 ? document.length : end);
}

/** The index of the line holding position `caret`: the line breaks before it. */
export function lineIndexAt(text: string, caret: number): number {
  let index = 0;
  for (let at = text.indexOf('\n'); at !== -1 && at < caret; at = text.indexOf('\n', at + 1)) index += 1;
  return index;
}

/** The document with `expression` appended on a line of its own: trailing breaks dropped first. */
export function appendDocumentLine(document: string, expression: string): string {
  return `${document.replace(/\n+$/, '')}\n${expression}\n`;
}
