// A main page loaded again after its web process ended (the native side adds the flag
// "restarted" to the address) tells the user so, once the window is seen.
import { notify } from '../shared/notice';
import { pageSignal } from '../shared/page-signal';

const RESTARTED_FLAG = 'restarted';
export const RESTARTED_TEXT = 'Window restarted; your saved work is back';

/** Whether an address's query carries the restart flag. */
export function wasRestarted(search: string): boolean {
  return new URLSearchParams(search).has(RESTARTED_FLAG);
}

/** The address without the restart flag, other query flags and the fragment kept. */
export function withoutRestartFlag(href: string): string {
  const url = new URL(href);
  url.searchParams.delete(RESTARTED_FLAG);
  return url.href;
}

/**
 * Shows the restart notice when this load is a restart. The flag is taken off the address at
 * once: a later reload by other means is no restart. A hidden window shows it when shown.
 */
export function announceRestart(view: Window): void {
  if (!wasRestarted(view.location.search)) return;
  view.history.replaceState(view.history.state, '', withoutRestartFlag(view.location.href));
  const page = view.document;
  if (!page.hidden) {
    notify(RESTARTED_TEXT);
    return;
  }
  const onShown = (): void => {
    if (page.hidden) return;
    page.removeEventListener('visibilitychange', onShown);
    notify(RESTARTED_TEXT);
  };
  page.addEventListener('visibilitychange', onShown, { signal: pageSignal() });
}
