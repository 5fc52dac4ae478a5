// Clicks that leave the keys with the editor. In WebKitGTK a pointer press gives a button the
// keyboard focus, so a click on the theme button took the keys from the editor and the next
// Return pressed the button again. A press on such a control leaves the focus where it is, and
// after a pointer activation the keys go back to the editor, unless the control put them
// somewhere on purpose. The keyboard reaches every control as before: Tab focuses it, and
// Enter and Space press it.
import { pageSignal } from '../shared/page-signal';

export interface PointerFocusOptions {
  /** The control a press on `target` is for, or null for an element that takes the focus as usual. */
  control(target: Element): Element | null;
  /**
   * Runs after a pointer activation of a control, once the control's own handlers have run;
   * `before` held the focus when the press began.
   */
  afterActivation(before: Element | null): void;
}

const TEXTLESS_INPUTS = new Set(['button', 'checkbox', 'radio', 'range', 'color', 'file', 'submit', 'reset', 'image']);

/** Whether the element takes typed text (or a choice from the keyboard, as a select does). */
export function takesText(element: Element | null): boolean {
  if (element instanceof HTMLTextAreaElement || element instanceof HTMLSelectElement) return true;
  if (element instanceof HTMLInputElement) return !TEXTLESS_INPUTS.has(element.type);
  return element instanceof HTMLElement && element.isContentEditable === true;
}

/**
 * Keeps pointer presses on the controls under `root` from taking the focus; answers the
 * remover. Clicks are followed on the document, after every handler under it has run.
 */
export function keepFocusOffControls(root: HTMLElement, options: PointerFocusOptions): () => void {
  const signal = pageSignal();
  const doc = root.ownerDocument;
  let before: Element | null = null;
  const controlOf = (event: Event): Element | null =>
    event.target instanceof Element && root.contains(event.target) ? options.control(event.target) : null;

  const onMouseDown = (event: MouseEvent): void => {
    if (!controlOf(event)) return;
    before = doc.activeElement;
    event.preventDefault();
  };
  const onClick = (event: MouseEvent): void => {
    // A click count of 0 is the keyboard's Enter or Space: the focus stays where the keyboard put it.
    if (event.detail === 0 || !controlOf(event)) return;
    const was = before;
    before = null;
    options.afterActivation(was);
  };
  root.addEventListener('mousedown', onMouseDown, { signal });
  doc.addEventListener('click', onClick, { signal });
  return () => {
    root.removeEventListener('mousedown', onMouseDown);
    doc.removeEventListener('click', onClick);
  };
}
