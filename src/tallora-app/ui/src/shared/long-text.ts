// Expressions far longer than a field shows. The browser lays out a text field's whole text
// again on every edit (a second a keystroke at a megabyte), so a one-line editor holds only a
// window of a long expression, around the caret, and keeps the rest beside it; what the page
// draws from the text (its echo, its History entry) is cut to what can be seen the same way.

/** The most characters (code points) the native side takes in one expression. */
export const MAX_EXPRESSION_CHARACTERS = 4_000_000;

/** The native side's words for an expression over its bound. */
export const EXPRESSION_TOO_LONG = 'This expression is longer than 4,000,000 characters. Shorten it and try again.';

/** Expressions up to this length sit in their field whole. */
export const WHOLE_IN_FIELD = 8_000;
/** How much of a longer expression its field holds: many times what its lines can show. */
export const FIELD_WINDOW = 4_000;
/** How far a window's edge moves to fall between two tokens rather than inside a number or name. */
const EDGE_SEARCH = 64;

/** Characters (code points) of a text. */
export function characterCount(text: string): number {
  let count = text.length;
  for (let index = 0; index < text.length; index += 1) {
    const unit = text.charCodeAt(index);
    if (unit >= 0xdc00 && unit <= 0xdfff && index > 0) {
      const high = text.charCodeAt(index - 1);
      if (high >= 0xd800 && high <= 0xdbff) count -= 1;
    }
  }
  return count;
}

/** Whether a text is over the native bound; cheap for texts under it in UTF-16 units. */
export function overExpressionBound(length: number, text?: string): boolean {
  if (length <= MAX_EXPRESSION_CHARACTERS) return false;
  return text === undefined || characterCount(text) > MAX_EXPRESSION_CHARACTERS;
}

/** The part of a text that its field holds: [start, end) in the text's positions. */
export interface TextWindow {
  start: number;
  end: number;
}

const TOKEN_CHARACTER = /[\p{L}\p{Nd}_.]/u;

const joins = (text: string, at: number): boolean =>
  at > 0 && at < text.length && TOKEN_CHARACTER.test(text[at - 1]!) && TOKEN_CHARACTER.test(text[at]!);

/** `at`, or the first place after it (within a short search) that does not split a token. */
function edge(text: string, at: number): number {
  for (let place = at; place <= Math.min(text.length, at + EDGE_SEARCH); place += 1) {
    if (!joins(text, place)) return place;
  }
  return at;
}

/**
 * The window a field holds of `text` with the caret at `caret`: the whole of a text up to
 * `WHOLE_IN_FIELD`; else `kept` while the caret is inside it and it is neither tiny nor grown
 * large; else a new one of `FIELD_WINDOW` characters that holds the caret, towards its end.
 */
export function fieldWindow(text: string, caret: number, kept?: TextWindow): TextWindow {
  const length = text.length;
  if (length <= WHOLE_IN_FIELD) return { start: 0, end: length };
  if (kept && kept.start >= 0 && kept.end <= length && kept.start <= caret && caret <= kept.end) {
    const size = kept.end - kept.start;
    const reachesEnds = kept.start === 0 || kept.end === length;
    if (size <= 4 * FIELD_WINDOW && (size >= FIELD_WINDOW / 4 || reachesEnds)) return kept;
  }
  const at = Math.min(Math.max(caret, 0), length);
  let start = Math.max(0, at - Math.floor((FIELD_WINDOW * 3) / 4));
  const end = edge(text, Math.min(length, start + FIELD_WINDOW));
  if (end === length) start = Math.max(0, length - FIELD_WINDOW);
  start = edge(text, start);
  return { start: Math.min(start, at), end: Math.max(end, at) };
}

/**
 * Whether a field's selection of all it holds stands for the whole text: the field holds only
 * part of it, and select-all, copy, cut and typing over it mean the whole.
 */
export function selectsWhole(
  field: { value: string; selectionStart: number | null; selectionEnd: number | null },
  window: TextWindow,
  length: number,
): boolean {
  return (
    (window.start > 0 || window.end < length) &&
    field.value !== '' &&
    field.selectionStart === 0 &&
    field.selectionEnd === field.value.length
  );
}

/** `whole` with its part `window` replaced by `part`. */
export function withPart(whole: string, window: TextWindow, part: string): string {
  if (window.start === 0 && window.end === whole.length) return part;
  return whole.slice(0, window.start) + part + whole.slice(window.end);
}

/** A text cut for a place that shows a few lines of it: its start and end, "…" between. */
export function abridged(text: string, keep: number): string {
  if (text.length <= keep) return text;
  const half = Math.floor(keep / 2);
  return `${text.slice(0, half)}…${text.slice(text.length - half)}`;
}

/** The end of a text, "…" in front when cut, for a place that shows its last lines. */
export function lastPart(text: string, keep: number): string {
  return text.length <= keep ? text : `…${text.slice(edge(text, text.length - keep))}`;
}
