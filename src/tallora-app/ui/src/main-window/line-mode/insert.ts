// Text changes the page makes in the Line-mode editor: each is one step of its undo history.

let replacing = false;

/** Whether the editor's input event comes from `replaceFieldText` rather than from typing. */
export function isReplacingText(): boolean {
  return replacing;
}

/**
 * Replaces `start`..`end` of the field with `text` through the document's text-insertion command;
 * where the command is refused or changes nothing, the span is replaced directly and an input
 * event of `inputType` tells the editor.
 */
export function replaceFieldText(
  field: HTMLTextAreaElement,
  start: number,
  end: number,
  text: string,
  inputType: 'insertText' | 'insertReplacementText',
): void {
  field.focus();
  field.setSelectionRange(start, end);
  const before = field.value;
  replacing = true;
  try {
    let accepted = false;
    try {
      accepted = field.ownerDocument.execCommand('insertText', false, text);
    } catch {
      accepted = false;
    }
    if (accepted && field.value !== before) return;
    field.setRangeText(text, start, end, 'end');
    field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType, data: text }));
  } finally {
    replacing = false;
  }
}
