// The press ripple: a circle that grows from the press point of a control carrying data-press.
// The script only places it and restarts it; the style sheet draws and animates it.
import { motionIsReduced } from './theme';
import { pageSignal } from './page-signal';

/** The ripple's centre inside the element and its diameter: twice the way to the farthest corner. */
export function rippleGeometry(
  box: Pick<DOMRect, 'left' | 'top' | 'width' | 'height'>,
  clientX: number,
  clientY: number,
): { x: number; y: number; size: number } {
  const x = clientX - box.left;
  const y = clientY - box.top;
  const reach = Math.hypot(Math.max(x, box.width - x), Math.max(y, box.height - y));
  return { x, y, size: 2 * reach };
}

/** Starts a ripple at every primary press on a control with data-press; answers the remover. */
export function installPressRipple(
  doc: Document = document,
  reduced: () => boolean = () => motionIsReduced(doc.documentElement),
): () => void {
  const signal = pageSignal();
  const onPointerDown = (event: PointerEvent): void => {
    if (event.button !== 0 || !(event.target instanceof Element)) return;
    const control = event.target.closest<HTMLElement>('[data-press]');
    if (!control || control.matches(':disabled')) return;
    // Apple platforms dim and shrink a pressed control instead.
    const os = doc.documentElement.dataset.os;
    if (os === 'ios' || os === 'macos' || reduced()) return;
    const { x, y, size } = rippleGeometry(control.getBoundingClientRect(), event.clientX, event.clientY);
    control.style.setProperty('--ripple-x', `${x}px`);
    control.style.setProperty('--ripple-y', `${y}px`);
    control.style.setProperty('--ripple-size', `${size}px`);
    // Off, a forced layout, on again: the animation starts over from the new point.
    control.removeAttribute('data-rippling');
    void control.offsetWidth;
    control.dataset.rippling = 'true';
  };
  const onAnimationEnd = (event: AnimationEvent): void => {
    if (event.animationName !== 'press-ripple' || !(event.target instanceof Element)) return;
    event.target.closest('[data-rippling]')?.removeAttribute('data-rippling');
  };
  doc.addEventListener('pointerdown', onPointerDown, { signal });
  doc.addEventListener('animationend', onAnimationEnd, { signal });
  return () => {
    doc.removeEventListener('pointerdown', onPointerDown);
    doc.removeEventListener('animationend', onAnimationEnd);
  };
}
