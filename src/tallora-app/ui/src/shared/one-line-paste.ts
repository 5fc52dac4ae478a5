// Pastes into a one-line editor follow `pastedLine`: a paste that is one line already is the
// browser's own; one with blank lines around its line inserts that line as a paste would; one
// of several lines inserts nothing and is reported. An expression the paste would make longer
// than the native side takes is refused at once, and a long line goes to the editor's own text
// rather than into the field, which holds only a window of a long expression.
import { ONE_LINE_ONLY, pastedLine } from './pasted-line';
import { characterCount, EXPRESSION_TOO_LONG, FIELD_WINDOW, MAX_EXPRESSION_CHARACTERS } from './long-text';
import { pageSignal } from './page-signal';

type Field = HTMLInputElement | HTMLTextAreaElement;

/** What the editor does with a paste the browser does not take. */
export interface OneLinePaste {
  /** Shows the message of a refused paste. */
  refused(message: string): void;
  /** Characters of the editor's text that stay besides the selection a paste replaces. */
  kept?(): number;
  /** Puts a long pasted line into the editor's text at its selection. */
  insertLong?(line: string): void;
}

function fieldKept(field: Field): number {
  const start = field.selectionStart ?? field.value.length;
  const end = field.selectionEnd ?? start;
  return field.value.length - (end - start);
}

/** Binds the rule to `field`. Answers the remover. */
export function bindOneLinePaste(field: Field, editor: OneLinePaste): () => void {
  const onPaste = (event: ClipboardEvent): void => {
    const text = event.clipboardData?.getData('text/plain') ?? '';
    const pasted = pastedLine(text);
    if (pasted.kind === 'several-lines') {
      event.preventDefault();
      editor.refused(ONE_LINE_ONLY);
      return;
    }
    // Characters are counted only when the units say there may be too many.
    const kept = editor.kept?.() ?? fieldKept(field);
    if (
      kept + pasted.text.length > MAX_EXPRESSION_CHARACTERS &&
      kept + characterCount(pasted.text) > MAX_EXPRESSION_CHARACTERS
    ) {
      event.preventDefault();
      editor.refused(EXPRESSION_TOO_LONG);
      return;
    }
    if (editor.insertLong && pasted.text.length > FIELD_WINDOW) {
      event.preventDefault();
      editor.insertLong(pasted.text);
      return;
    }
    if (pasted.text === text) return;
    event.preventDefault();
    // As the browser's paste would: the selection replaced, the caret after the text, then the
    // field's input event, which reads the text as any other edit.
    const start = field.selectionStart ?? field.value.length;
    const end = field.selectionEnd ?? start;
    field.setRangeText(pasted.text, start, end, 'end');
    field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertFromPaste', data: pasted.text }));
  };
  const element: HTMLElement = field;
  element.addEventListener('paste', onPaste, { signal: pageSignal() });
  return () => element.removeEventListener('paste', onPaste);
}
