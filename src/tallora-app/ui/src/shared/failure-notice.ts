// Failures that last (saves that keep failing, a saved file that could not be read) are shown in
// the main window's notice once when they begin, not again while they go on, and taken down when
// the same source succeeds again. The main window also publishes its current failure in browser
// storage, where the settings window reads it.
import { notify, withdrawNotice, type NoticeHandle } from './notice';
import { pageSignal } from './page-signal';

/** The browser storage the failure is published in. */
export type FailureStorage = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

/** The page's browser storage for publishing, or undefined where there is none. */
export function failureStorage(): FailureStorage | undefined {
  try {
    return typeof window === 'undefined' ? undefined : (window.localStorage ?? undefined);
  } catch {
    return undefined;
  }
}

/** What failed: the workspace file, the preferences file, or another lasting thing of the page. */
export type FailureSource = string;

/** Browser-storage key of the main window's current failure message (absent when none). */
export const MAIN_WINDOW_FAILURE_KEY = 'tallora.mainWindowFailure';

/** The lasting notice's button: it only hides the notice. */
const DISMISS = { label: 'Dismiss', run: () => undefined };

interface Run {
  message: string;
  notice: NoticeHandle;
}

/** The failing sources, oldest first. */
const runs = new Map<FailureSource, Run>();
let published: FailureStorage | undefined;

function publish(): void {
  if (!published) return;
  const latest = [...runs.values()].at(-1);
  try {
    if (latest) published.setItem(MAIN_WINDOW_FAILURE_KEY, latest.message);
    else published.removeItem(MAIN_WINDOW_FAILURE_KEY);
  } catch {
    // The notice has told the user already.
  }
}

/**
 * Makes this page the one whose failures other windows read from `storage`; what an earlier run
 * of the page left there is cleared.
 */
export function publishFailuresTo(storage: FailureStorage | undefined): void {
  published = storage;
  publish();
}

/**
 * A failure of `source`: the first of a run shows its message in the notice until it is
 * dismissed or the source recovers; the later ones of the same run only update what is published.
 */
export function reportFailure(source: FailureSource, message: string): void {
  const run = runs.get(source);
  if (run) {
    run.message = message;
  } else {
    // It stays until dismissed: the button says how, where Escape is not known.
    runs.set(source, { message, notice: notify(message, DISMISS, { lasting: true }) });
  }
  publish();
}

/** A success of `source`: ends its run and takes its notice down if it still shows. */
export function reportRecovery(source: FailureSource): void {
  const run = runs.get(source);
  if (!run) return;
  runs.delete(source);
  withdrawNotice(run.notice);
  publish();
}

/** Whether `source` is in a run of failures. */
export function isFailing(source: FailureSource): boolean {
  return runs.has(source);
}

/** The main window's current failure as it published it, or undefined. */
export function mainWindowFailure(storage: Pick<Storage, 'getItem'> | undefined): string | undefined {
  try {
    return storage?.getItem(MAIN_WINDOW_FAILURE_KEY) ?? undefined;
  } catch {
    return undefined;
  }
}

/**
 * Calls `changed` whenever another window changes the published failure. Answers the remover.
 */
export function watchMainWindowFailure(target: Window, changed: (message: string | undefined) => void): () => void {
  const onStorage = (event: StorageEvent): void => {
    if (event.key === MAIN_WINDOW_FAILURE_KEY || event.key === null) changed(event.newValue ?? undefined);
  };
  target.addEventListener('storage', onStorage, { signal: pageSignal() });
  return () => target.removeEventListener('storage', onStorage);
}
