// Typed characters put into a text field by the page rather than by the engine.
//
// The engine keeps an undo step for every native edit, with the text it replaced, as long as the
// page lives: in a field typed into all day that is memory without bound, and the pages' fields
// keep undo histories of their own. A plain insertion is written here with `setRangeText` and
// announced as the same input event; compositions, deletions and pastes stay native.
import { pageSignal } from './page-signal';

type Field = HTMLInputElement | HTMLTextAreaElement;

/** Binds the insertion to `field`; `composing` says whether the page sees a composition under way. */
export function bindPageInsertion(field: Field, composing: () => boolean): void {
  field.addEventListener(
    'beforeinput',
    (event) => {
      const { inputType, isComposing, data } = event as InputEvent;
      if (inputType !== 'insertText' || isComposing || composing() || data === null) return;
      event.preventDefault();
      field.setRangeText(data, field.selectionStart ?? 0, field.selectionEnd ?? 0, 'end');
      field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType, data }));
    },
    { signal: pageSignal() },
  );
}
