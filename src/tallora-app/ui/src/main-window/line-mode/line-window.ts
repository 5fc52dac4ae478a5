// The part of a long document its text area holds. A text area lays out all of its text again on
// every change to it (tens of milliseconds at a few hundred lines, hundreds at thousands), so the
// editor of a long document holds only the lines around what must be in it (the caret and the
// selection's ends, the lines on screen), placed over their rows in the echo; the echo, drawn
// from the whole document, keeps the card's height and scroll position right. Windows start and
// end between echo rows or blocks, so the text area lies exactly over the rows it holds.

import { documentLineCount } from './document';

/** A run of whole lines of a document: lines `start` to `end` - 1 (0-based). */
export interface LineSpan {
  start: number;
  end: number;
}

/** Documents of up to this many lines sit in the text area whole. */
export const WHOLE_LINES = 120;
/** Lines held on either side of what must be in the window. */
export const WINDOW_MARGIN = 60;
/** A window is kept while what must be in it stays this many lines from its edges. */
export const WINDOW_EDGE = 15;

/**
 * The window of a document of `count` lines that holds the lines `need`: the whole of a short
 * document; else `kept` while `need` stays clear of its edges (an edge at the document's start or
 * end counts as clear) and it has not grown far larger than a new one would be; else `need` with
 * `WINDOW_MARGIN` lines on either side. `snap` moves an edge outwards to where an echo row or
 * block starts (its second argument says which way: -1 to lower lines, 1 to higher).
 */
export function lineWindow(
  count: number,
  need: LineSpan,
  kept?: LineSpan,
  snap: (line: number, way: -1 | 1) => number = (line) => line,
): LineSpan {
  if (count <= WHOLE_LINES) return { start: 0, end: count };
  const first = Math.max(0, Math.min(need.start, need.end - 1, count - 1));
  const last = Math.min(count, Math.max(need.end, first + 1));
  if (kept && kept.start >= 0 && kept.end <= count && kept.start < kept.end) {
    const clearAbove = kept.start === 0 || first - kept.start >= WINDOW_EDGE;
    const clearBelow = kept.end === count || kept.end - last >= WINDOW_EDGE;
    const inside = kept.start <= first && last <= kept.end;
    const fresh = last - first + 2 * WINDOW_MARGIN;
    if (inside && clearAbove && clearBelow && kept.end - kept.start <= 4 * fresh) return kept;
  }
  const start = Math.max(0, snap(Math.max(0, first - WINDOW_MARGIN), -1));
  const end = Math.min(count, snap(Math.min(count, last + WINDOW_MARGIN), 1));
  return { start, end };
}

/** The number of lines of a text: its line breaks plus one. */
export const lineCount = documentLineCount;

/**
 * Where lines `span` lie in `text`: from the start of the first to the end of the last, its line
 * break left out (so the part's own lines are exactly the span's).
 */
export function spanOffsets(text: string, span: LineSpan): { start: number; end: number } {
  let start = 0;
  for (let line = 0; line < span.start; line += 1) {
    const next = text.indexOf('\n', start);
    if (next === -1) return { start: text.length, end: text.length };
    start = next + 1;
  }
  let end = start - 1;
  for (let line = span.start; line < span.end; line += 1) {
    end = text.indexOf('\n', end + 1);
    if (end === -1) return { start, end: text.length };
  }
  return { start, end: Math.max(start, end) };
}

/** `whole` with its lines `span` replaced by `part` (itself whole lines). */
export function withLines(whole: string, span: LineSpan, part: string): string {
  const { start, end } = spanOffsets(whole, span);
  return whole.slice(0, start) + part + whole.slice(end);
}

/** The lines `span` of `text`. */
export function linesOf(text: string, span: LineSpan): string {
  const { start, end } = spanOffsets(text, span);
  return text.slice(start, end);
}
