// Moving the frameless widget: a press on its drag region asks the window manager to move
// the window with the pointer.
import { startDragging } from '../shared/native/ipc';
import { pageSignal } from '../shared/page-signal';

// Presses on these keep their own meaning: controls, and the result, whose text may be selected.
const NOT_DRAGGABLE = 'button, input, output, a, select, textarea, [tabindex]';

/** Whether a press on `target` should move the window. */
export function startsWindowDrag(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  return target.closest('[data-drag-region]') !== null && target.closest(NOT_DRAGGABLE) === null;
}

/**
 * Starts a window drag on a primary-button press in the drag region under `root`; answers
 * the remover. A refused drag leaves the window where it is.
 */
export function bindWindowDrag(root: HTMLElement, drag: () => Promise<unknown> = startDragging): () => void {
  const onMouseDown = (event: MouseEvent): void => {
    if (event.button !== 0 || event.detail > 1 || !startsWindowDrag(event.target)) return;
    // No text selection or focus change: the press belongs to the window.
    event.preventDefault();
    drag().catch(() => undefined);
  };
  root.addEventListener('mousedown', onMouseDown, { signal: pageSignal() });
  return () => root.removeEventListener('mousedown', onMouseDown);
}
