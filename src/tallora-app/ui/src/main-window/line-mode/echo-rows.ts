// The echo's rows: the first lines of the document each have a row of their own, highlighted,
// which the gutter's cells stand beside; the lines after them (far more than the native side
// evaluates) are blocks of plain text of a hundred lines each. A pasted document of tens of
// thousands of lines then costs a few texts to lay out instead of an element per line and token,
// a key there redraws one block, and the editor's window of the document starts and ends on them.
import { escapeHtml } from '../../shared/dom';
import { lineIndexAt } from './document';

/** Lines drawn as rows of their own; the native side evaluates fewer. */
export const ROW_LINES = 5000;
/** Lines in each block after the rows. */
export const BLOCK_LINES = 100;

/** The first `ROW_LINES` lines of a text, and the blocks of the lines after them (none for a short text). */
export function splitRows(text: string): { rows: string; blocks: string[] } {
  let at = -1;
  for (let line = 0; line < ROW_LINES; line += 1) {
    at = text.indexOf('\n', at + 1);
    if (at === -1) return { rows: text, blocks: [] };
  }
  const rows = text.slice(0, at);
  const blocks: string[] = [];
  let start = at + 1;
  for (;;) {
    let end = start - 1;
    for (let line = 0; line < BLOCK_LINES; line += 1) {
      end = text.indexOf('\n', end + 1);
      if (end === -1) break;
    }
    if (end === -1) {
      blocks.push(text.slice(start));
      return { rows, blocks };
    }
    blocks.push(text.slice(start, end));
    start = end + 1;
  }
}

/** A block of lines after the rows; a final line break still ends on an empty line. */
export function blockMarkup(block: string): string {
  return `<div class="line-block">${escapeHtml(block)}${block.endsWith('\n') ? '\n' : ''}</div>`;
}

/**
 * Where the echo shows position `caret` of `text`, which holds the document's lines from line
 * `firstLine` on (a window that starts on a row or a block): the row (or block) and the offset in
 * its text.
 */
export function echoSpot(
  echo: Element,
  text: string,
  caret: number,
  firstLine = 0,
): { element: Element; offset: number } | undefined {
  const line = firstLine + lineIndexAt(text, caret);
  if (line < ROW_LINES) {
    const row = echo.children[line];
    return row ? { element: row, offset: caret - (text.lastIndexOf('\n', caret - 1) + 1) } : undefined;
  }
  const block = Math.floor((line - ROW_LINES) / BLOCK_LINES);
  const element = echo.children[ROW_LINES + block];
  if (!element) return undefined;
  // The block starts after the line break that ends the line before its first.
  const first = ROW_LINES + block * BLOCK_LINES;
  let start = -1;
  for (let index = firstLine; index < first; index += 1) start = text.indexOf('\n', start + 1);
  return { element, offset: caret - (start + 1) };
}

/** The echo child (row or block) that draws line `line`. */
export function childOfLine(line: number): number {
  return line < ROW_LINES ? line : ROW_LINES + Math.floor((line - ROW_LINES) / BLOCK_LINES);
}

/** The first line the echo child `child` draws. */
export function firstLineOf(child: number): number {
  return child <= ROW_LINES ? child : ROW_LINES + (child - ROW_LINES) * BLOCK_LINES;
}

/** Line `line`, or the nearest line below (`way` -1) or above (1) where a row or block starts. */
export function snapToChild(line: number, way: -1 | 1): number {
  if (line <= ROW_LINES) return line;
  const inBlock = (line - ROW_LINES) % BLOCK_LINES;
  if (inBlock === 0) return line;
  return way < 0 ? line - inBlock : line - inBlock + BLOCK_LINES;
}
