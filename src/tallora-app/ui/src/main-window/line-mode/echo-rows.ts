// The echo's rows: the first lines of the document each have a row of their own, highlighted,
// which the gutter's cells stand beside; the lines after them (far more than the native side
// evaluates) are one block of plain text. A pasted document of tens of thousands of lines then
// costs one text to lay out, as the text area does, instead of an element per line and token.
import { escapeHtml } from '../../shared/dom';
import { lineIndexAt } from './document';

/** Lines drawn as rows of their own; the native side evaluates fewer. */
export const ROW_LINES = 2000;

/** The text of the first `ROW_LINES` lines, and the rest after their line break (none for a short text). */
export function splitRows(text: string): { rows: string; tail: string | undefined } {
  let at = -1;
  for (let line = 0; line < ROW_LINES; line += 1) {
    at = text.indexOf('\n', at + 1);
    if (at === -1) return { rows: text, tail: undefined };
  }
  return { rows: text.slice(0, at), tail: text.slice(at + 1) };
}

/** The block holding the lines after the rows; a final line break still ends on an empty line. */
export function tailMarkup(tail: string): string {
  return `<div class="line-tail">${escapeHtml(tail)}${tail.endsWith('\n') ? '\n' : ''}</div>`;
}

/** Where the echo shows position `caret` of `text`: the row (or the tail) and the offset in its text. */
export function echoSpot(echo: Element, text: string, caret: number): { element: Element; offset: number } | undefined {
  const line = lineIndexAt(text, caret);
  const lineStart = text.lastIndexOf('\n', caret - 1) + 1;
  if (line < ROW_LINES) {
    const row = echo.children[line];
    return row ? { element: row, offset: caret - lineStart } : undefined;
  }
  const tail = echo.children[ROW_LINES];
  if (!tail) return undefined;
  // The tail starts after the line break that ends the last row.
  let start = -1;
  for (let index = 0; index < ROW_LINES; index += 1) start = text.indexOf('\n', start + 1);
  return { element: tail, offset: caret - (start + 1) };
}
