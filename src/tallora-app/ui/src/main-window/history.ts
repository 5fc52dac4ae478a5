// The History tape as the main window shows it: the list, recall of an entry, and clearing
// it after a confirmation.
import { escapeHtml } from '../shared/dom';
import { abridged } from '../shared/long-text';
import type { TapeEntry } from '../shared/native/records';
import { persistWorkspace, state, updateState } from '../shared/store';

const EMPTY_TEXT = 'Your calculations stay on this device.';
/** The most characters of an entry's texts the list shows: a pasted megabyte would take every render's time. */
const ENTRY_SHOWN = 240;

/** The list's items, newest first; each entry is a button that recalls it. */
export function historyListMarkup(tape: readonly TapeEntry[]): string {
  if (tape.length === 0) return `<li class="empty-history">${EMPTY_TEXT}</li>`;
  return tape
    .map((entry, index) => {
      const expression = escapeHtml(abridged(entry.expression, ENTRY_SHOWN));
      const displayed = escapeHtml(abridged(entry.displayed, ENTRY_SHOWN));
      return `<li><button type="button" class="history-item" data-history="${index}" ` +
        `aria-label="Recall ${expression}, result ${displayed}">` +
        `<span class="history-expression">${expression}</span><span class="history-result">${displayed}</span>` +
        `</button></li>`;
    })
    .join('');
}

let shownTape: readonly TapeEntry[] | undefined;

/** Redraws the list when the tape changed (every change replaces the tape). */
export function renderHistoryList(list: HTMLElement): void {
  if (shownTape === state.tape) return;
  shownTape = state.tape;
  list.innerHTML = historyListMarkup(state.tape);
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
  button.addEventListener('click', () => confirmClearHistory(dialog));
  dialog.addEventListener('click', (event) => {
    const answer = (event.target as Element).closest<HTMLButtonElement>('button[value]');
    if (answer) dialog.close(answer.value);
    else if (isBackdropClick(dialog, event)) dialog.close('cancel');
  });
  dialog.addEventListener('close', () => {
    if (dialog.returnValue !== 'confirm') return;
    updateState({ tape: [], status: 'History cleared' });
    persistWorkspace().catch(() => undefined);
    button.focus();
  });
}

/** Whether a click on a modal dialog landed on its backdrop, outside its box. */
export function isBackdropClick(dialog: HTMLDialogElement, event: MouseEvent): boolean {
  if (event.target !== dialog) return false;
  const box = dialog.getBoundingClientRect();
  return event.clientX < box.left || event.clientX > box.right || event.clientY < box.top || event.clientY > box.bottom;
}
