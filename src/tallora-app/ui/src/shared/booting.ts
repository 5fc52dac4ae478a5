// The end of the booting guard.

/**
 * Lets transitions run again once the page's first layout is final: until then the
 * root's data-booting keeps restored states from animating in from their defaults.
 */
export function endBooting(root: HTMLElement = document.documentElement): void {
  root.removeAttribute('data-booting');
}
