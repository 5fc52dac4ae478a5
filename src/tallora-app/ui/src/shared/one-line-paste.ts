// Pastes into a one-line editor follow `pastedLine`: a paste that is one line already is the
// browser's own; one with blank lines around its line inserts that line as a paste would; one
// of several lines inserts nothing and is reported.
import { ONE_LINE_ONLY, pastedLine } from './pasted-line';
import { pageSignal } from './page-signal';

/** Binds the rule to `field`; `refused` shows the message of a refused paste. Answers the remover. */
export function bindOneLinePaste(field: HTMLInputElement | HTMLTextAreaElement,
  refused: (message: string) => void): () => void {
  const onPaste = (event: ClipboardEvent): void => {
    const text = event.clipboardData?.getData('text/plain') ?? '';
    const pasted = pastedLine(text);
    if (pasted.kind === 'line' && pasted.text === text) return;
    event.preventDefault();
    if (pasted.kind === 'several-lines') {
      refused(ONE_LINE_ONLY);
      return;
    }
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
