// Restarting a one-shot animation that the style sheet names by class.

/** Plays the animation of `className` on `element` from its start, even when it is running. */
export function restartAnimation(element: HTMLElement, className: string): void {
  element.classList.remove(className);
  void element.offsetWidth;
  element.classList.add(className);
  element.addEventListener('animationend', () => element.classList.remove(className), { once: true });
}
