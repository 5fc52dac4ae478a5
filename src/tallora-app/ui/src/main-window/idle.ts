// Work put off until the page is idle. WebKitGTK has no idle callbacks: a timer stands in.

/**
 * Runs `task` when the page is idle, at the latest after `timeoutMs`; where idle callbacks do
 * not exist, after a 0 ms timer. Answers the function that cancels it.
 */
export function whenIdle(task: () => void, timeoutMs: number, view: Window & typeof globalThis = window): () => void {
  if (typeof view.requestIdleCallback === 'function') {
    const handle = view.requestIdleCallback(() => task(), { timeout: timeoutMs });
    return () => view.cancelIdleCallback(handle);
  }
  const timer = view.setTimeout(task, 0);
  return () => view.clearTimeout(timer);
}
