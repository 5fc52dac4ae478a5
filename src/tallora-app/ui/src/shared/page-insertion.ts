// Typed characters and plain deletions put into a text field by the page rather than by the engine.
//
// The engine keeps an undo step for every native edit, with the text it replaced, as long as the
// page lives: in a field typed into all day that is memory without bound, and the pages' fields
// keep undo histories of their own. A plain insertion, and a deletion of a selection or of one
// character that stands alone, is written here with `setRangeText` and announced as the same
// input event; compositions, word deletions, pastes and characters of a cluster (surrogate
// pairs, combining marks, joiners) stay native. A multi-line field may take line breaks too: a
// new line, and the deletion of one, which never belongs to a cluster.
import { pageSignal } from './page-signal';

type Field = HTMLInputElement | HTMLTextAreaElement;

/** A code unit that is a whole character on its own, and one that joins the character before it. */
const ALONE = /^[^\p{M}\p{Cf}\p{Cs}\r\n\u1100-\u11ff\ua960-\ua97f\ud7b0-\ud7ff]$/u;
const JOINS = /^[\p{M}\p{Cf}\p{Cs}\u1100-\u11ff\ua960-\ua97f\ud7b0-\ud7ff]$/u;

/**
 * The range a deletion of `inputType` removes, when the page can tell it; undefined otherwise.
 * `lineBreaks` says whether a lone line break may be deleted by the page.
 */
export function deletedRange(
  inputType: string,
  value: string,
  start: number,
  end: number,
  lineBreaks = false,
): [number, number] | undefined {
  if (inputType !== 'deleteContentBackward' && inputType !== 'deleteContentForward') return undefined;
  if (start !== end) return [start, end];
  const at = inputType === 'deleteContentBackward' ? start - 1 : start;
  if (at < 0 || at >= value.length) return undefined;
  if (lineBreaks && value[at] === '\n') return [at, at + 1];
  if (!ALONE.test(value[at]!) || JOINS.test(value[at + 1] ?? '')) return undefined;
  return [at, at + 1];
}

/** Options of `bindPageInsertion`. */
export interface PageInsertionOptions {
  /** Whether new lines (Enter) and deletions of a line break are the page's too: a text area's. */
  lineBreaks?: boolean;
}

/**
 * Binds the page's edits to `field`; `composing` says whether the page sees a composition under
 * way. An input the field's other handlers have already taken (default prevented) is left alone:
 * bind this after them.
 */
export function bindPageInsertion(field: Field, composing: () => boolean, options: PageInsertionOptions = {}): void {
  const { lineBreaks = false } = options;
  field.addEventListener(
    'beforeinput',
    (event) => {
      const { inputType, isComposing, data } = event as InputEvent;
      if (isComposing || composing() || !event.cancelable || event.defaultPrevented) return;
      const start = field.selectionStart ?? 0;
      const end = field.selectionEnd ?? start;
      const newLine = lineBreaks && (inputType === 'insertLineBreak' || inputType === 'insertParagraph');
      if ((inputType === 'insertText' && data !== null) || newLine) {
        event.preventDefault();
        field.setRangeText(newLine ? '\n' : (data ?? ''), start, end, 'end');
      } else {
        const range = deletedRange(inputType, field.value, start, end, lineBreaks);
        if (!range) return;
        event.preventDefault();
        field.setRangeText('', range[0], range[1], 'end');
      }
      field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType, data }));
    },
    { signal: pageSignal() },
  );
}
