// The History tape as the main window shows it: the list, recall of an entry, and clearing
// it after a confirmation.
import { escapeHtml } from '../shared/dom';
import { abridged } from '../shared/long-text';
import type { TapeEntry } from '../shared/native/records';
import { persistWorkspace, state, updateState } from '../shared/store';
import { pageSignal } from '../shared/page-signal';

const EMPTY_TEXT = 'Your calculations stay on this device.';
/** The most characters of an entry's texts the list shows: a pasted megabyte would take every render's time. */
const ENTRY_SHOWN = 240;

/** One entry's item; `index` is its place on the tape. */
function historyItemMarkup(entry: TapeEntry, index: number): string {
  const expression = escapeHtml(abridged(entry.expression, ENTRY_SHOWN));
  const displayed = escapeHtml(abridged(entry.displayed, ENTRY_SHOWN));
  return (
    `<li><button type="button" class="history-item" data-history="${index}" ` +
    `aria-label="Recall ${expression}, result ${displayed}">` +
    `<span class="history-expression">${expression}</span><span class="history-result">${displayed}</span>` +
    `</button></li>`
  );
}

/** The list's items, newest first; each entry is a button that recalls it. */
export function historyListMarkup(tape: readonly TapeEntry[]): string {
  if (tape.length === 0) return `<li class="empty-history">${EMPTY_TEXT}</li>`;
  return tape.map(historyItemMarkup).join('');
}

/**
 * How many entries `tape` has in front of the ones `shown` had, when it is `shown` with new
 * entries put in front and its oldest ones cut off (what a commit does); undefined otherwise.
 */
export function entriesAddedInFront(shown: readonly TapeEntry[], tape: readonly TapeEntry[]): number | undefined {
  if (shown.length === 0) return undefined;
  const added = tape.indexOf(shown[0]!);
  if (added < 1) return undefined;
  for (let index = added; index < tape.length; index += 1) {
    if (tape[index] !== shown[index - added]) return undefined;
  }
  return added;
}

let shownTape: readonly TapeEntry[] | undefined;

/**
 * Redraws the list when the tape changed (every change replaces the tape). A commit adds its
 * entry in front and drops the oldest past the limit, renumbering the rest: rebuilding every
 * item on each commit would make up to a thousand items for one.
 */
export function renderHistoryList(list: HTMLElement): void {
  if (shownTape === state.tape) return;
  const tape = state.tape;
  const shown = shownTape;
  shownTape = tape;
  const added = shown === undefined ? undefined : entriesAddedInFront(shown, tape);
  if (added === undefined || list.children.length !== shown!.length) {
    list.innerHTML = historyListMarkup(tape);
    return;
  }
  list.insertAdjacentHTML('afterbegin', tape.slice(0, added).map(historyItemMarkup).join(''));
  while (list.children.length > tape.length) list.lastElementChild!.remove();
  for (let index = added; index < tape.length; index += 1) {
    const button = list.children[index]!.firstElementChild as HTMLElement;
    button.dataset.history = String(index);
  }
}

/** Opens the confirmation when there is something to clear. */
export function confirmClearHistory(dialog: HTMLDialogElement): void {
  if (state.tape.length === 0 || dialog.open) return;
  dialog.returnValue = '';
  dialog.showModal();
  dialog.querySelector<HTMLButtonElement>('button[value="cancel"]')?.focus();
}

/** Binds the trash button and the confirmation dialog. */
export function bindClearHistory(button: HTMLButtonElement, dialog: HTMLDialogElement): void {
  const signal = pageSignal();
  button.addEventListener('click', () => confirmClearHistory(dialog), { signal });
  dialog.addEventListener(
    'click',
    (event) => {
      const answer = (event.target as Element).closest<HTMLButtonElement>('button[value]');
      if (answer) dialog.close(answer.value);
      else if (isBackdropClick(dialog, event)) dialog.close('cancel');
    },
    { signal },
  );
  dialog.addEventListener(
    'close',
    () => {
      if (dialog.returnValue !== 'confirm') return;
      updateState({ tape: [], status: 'History cleared' });
      persistWorkspace().catch(() => undefined);
      button.focus();
    },
    { signal },
  );
}

/** Whether a click on a modal dialog landed on its backdrop, outside its box. */
export function isBackdropClick(dialog: HTMLDialogElement, event: MouseEvent): boolean {
  if (event.target !== dialog) return false;
  const box = dialog.getBoundingClientRect();
  return event.clientX < box.left || event.clientX > box.right || event.clientY < box.top || event.clientY > box.bottom;
}
