// The page's life: every listener a page adds takes its signal, so that one abort removes them
// all (a page torn down, or replaced in a test).
let life = new AbortController();

/** The signal every listener of the page is added with. */
export function pageSignal(): AbortSignal {
  return life.signal;
}

/** Removes every listener the page added; listeners added from then on belong to the next page. */
export function stopPage(): void {
  life.abort();
  life = new AbortController();
}
