// The bounds the native side sets on what one request may carry, with its own messages: an
// expression, and a Line-mode document by its characters and its lines. A text over them is
// refused at once in the page, before the page has laid it out or sent it.

export const MAX_EXPRESSION_CHARACTERS = 4_000_000;
export const MAX_DOCUMENT_CHARACTERS = 4_000_000;
export const MAX_DOCUMENT_LINES = 100_000;

export const EXPRESSION_TOO_LONG = 'This expression is longer than 4,000,000 characters. Shorten it and try again.';
export const DOCUMENT_TOO_MANY_LINES =
  'This document has more than 100,000 lines. Split it into smaller documents and try again.';
export const DOCUMENT_TOO_LONG =
  'This document is longer than 4,000,000 characters. Split it into smaller documents and try again.';

/** Characters as the native side counts them: code points, a surrogate pair being one. */
export function characterCount(text: string, start = 0, end = text.length): number {
  let count = end - start;
  for (let index = start; index < end; index += 1) {
    const unit = text.charCodeAt(index);
    // The second half of a pair is not a character of its own.
    if (unit >= 0xdc00 && unit <= 0xdfff && index > start) {
      const before = text.charCodeAt(index - 1);
      if (before >= 0xd800 && before <= 0xdbff) count -= 1;
    }
  }
  return count;
}

/** The message for an expression over its bound, or undefined. */
export function expressionBoundFailure(expression: string): string | undefined {
  // UTF-16 units bound code points from above: most texts need no counting.
  if (expression.length <= MAX_EXPRESSION_CHARACTERS || characterCount(expression) <= MAX_EXPRESSION_CHARACTERS) {
    return undefined;
  }
  return EXPRESSION_TOO_LONG;
}

/** Line breaks in `text` (lines are separated by "\n"). */
function lineBreaks(text: string): number {
  let count = 0;
  for (let at = text.indexOf('\n'); at !== -1; at = text.indexOf('\n', at + 1)) count += 1;
  return count;
}

/**
 * The message for a document over one of its bounds, or undefined. The lines are those of
 * the text split at "\n"; their characters are counted without the line breaks.
 */
export function documentBoundFailure(document: string): string | undefined {
  const breaks = lineBreaks(document);
  if (breaks + 1 > MAX_DOCUMENT_LINES) return DOCUMENT_TOO_MANY_LINES;
  if (document.length - breaks <= MAX_DOCUMENT_CHARACTERS) return undefined;
  return characterCount(document) - breaks > MAX_DOCUMENT_CHARACTERS ? DOCUMENT_TOO_LONG : undefined;
}
