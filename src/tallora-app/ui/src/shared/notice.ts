// The main window's one visible notice, for messages with no place of their own. Every
// notice is also announced through the status line.
import { updateState } from './store';
import { pageSignal } from './page-signal';

/** A button offered with a notice. */
export interface NoticeAction {
  label: string;
  run: () => void;
}

/** How long a notice stays. */
export interface NoticeOptions {
  /** Stays until hidden (Escape, `withdrawNotice`, or a newer notice) instead of timing out. */
  lasting?: boolean;
}

/** Names one shown notice, so that its owner can take it down without hiding a newer one. */
export type NoticeHandle = number;

const PLAIN_MS = 4000;
const WITH_ACTION_MS = 6000;
const MINIMUM_REMAINING_MS = 1500;

interface BoundNotice {
  notice: HTMLElement;
  text: HTMLElement;
  button: HTMLButtonElement;
}

let bound: BoundNotice | undefined;
let currentAction: NoticeAction | undefined;
let timer: ReturnType<typeof setTimeout> | undefined;
// The time the running (or stopped) countdown lasts, and when it started.
let duration = 0;
let startedAt = 0;
// Held open by the pointer or the focus; on a page nobody sees (a window hidden in the tray,
// or made ahead of its first show), where a notice must not run out.
let paused = false;
let unseen = false;
let lasting = false;
let shown: NoticeHandle = 0;

const isVisible = (): boolean => bound?.notice.dataset.visible === 'true';

function cancelTimer(): void {
  if (timer !== undefined) clearTimeout(timer);
  timer = undefined;
}

function restartTimer(ms: number): void {
  cancelTimer();
  duration = ms;
  startedAt = Date.now();
  if (!paused && !unseen && !lasting) timer = setTimeout(hideNotice, ms);
}

/** Stops a running countdown, keeping what is left of it (at least 1.5 s). */
function stopCountdown(): void {
  if (timer === undefined) return;
  cancelTimer();
  duration = Math.max(duration - (Date.now() - startedAt), MINIMUM_REMAINING_MS);
}

function pause(): void {
  if (!isVisible() || paused) return;
  paused = true;
  stopCountdown();
}

function resume(): void {
  if (!paused) return;
  paused = false;
  if (isVisible()) restartTimer(duration);
}

function followVisibility(hidden: boolean): void {
  if (hidden === unseen) return;
  unseen = hidden;
  if (unseen) stopCountdown();
  else if (isVisible()) restartTimer(duration);
}

/** The markup of the notice, at rest. It is no live region: the status line announces it. */
export function noticeMarkup(): string {
  return (
    '<div id="notice" class="notice" data-visible="false">' +
    '<p id="notice-text"></p>' +
    '<button type="button" id="notice-action" hidden tabindex="-1"></button>' +
    '</div>'
  );
}

/** Hides the notice and forgets its action. */
export function hideNotice(): void {
  cancelTimer();
  currentAction = undefined;
  if (!bound) return;
  bound.notice.dataset.visible = 'false';
  bound.button.tabIndex = -1;
}

/**
 * Shows a message, replacing any notice before it; before `bindNotice` it only sets the status.
 * Answers the notice's handle.
 */
export function notify(text: string, action?: NoticeAction, options: NoticeOptions = {}): NoticeHandle {
  shown += 1;
  updateState({ status: text });
  if (!bound) return shown;
  currentAction = action;
  lasting = options.lasting === true;
  bound.text.textContent = text;
  bound.button.textContent = action?.label ?? '';
  bound.button.hidden = !action;
  bound.button.tabIndex = 0;
  bound.notice.dataset.visible = 'true';
  restartTimer(action ? WITH_ACTION_MS : PLAIN_MS);
  return shown;
}

/** Hides the notice when it is still the one `handle` names; a newer notice stays. */
export function withdrawNotice(handle: NoticeHandle): void {
  if (handle === shown && isVisible()) hideNotice();
}

const OPEN_DIALOG = 'dialog[open], [role="dialog"]:not([hidden])';

/**
 * Binds the notice element (holding `notice-text` and `notice-action`): hovering or focusing
 * it holds it open, Escape hides it when no dialog is open. Answers the unbinder.
 */
export function bindNotice(notice: HTMLElement): () => void {
  const signal = pageSignal();
  const text = notice.querySelector<HTMLElement>('#notice-text');
  const button = notice.querySelector<HTMLButtonElement>('#notice-action');
  if (!text || !button) throw new Error(`Missing Tallora element: ${text ? 'notice-action' : 'notice-text'}`);
  hideNotice();
  bound = { notice, text, button };
  paused = false;
  button.hidden = true;
  button.tabIndex = -1;
  const page = notice.ownerDocument;
  unseen = page.hidden;
  const onVisibility = (): void => followVisibility(page.hidden);

  const onFocusIn = (event: FocusEvent): void => {
    if (!(event.relatedTarget instanceof Node && notice.contains(event.relatedTarget))) pause();
  };
  const onFocusOut = (event: FocusEvent): void => {
    if (!(event.relatedTarget instanceof Node && notice.contains(event.relatedTarget))) resume();
  };
  // Escape closes the notice and nothing else: taken here, it does not also clear the expression.
  // An open dialog, the non-modal information panel included, keeps Escape for itself.
  const onKeyDown = (event: KeyboardEvent): void => {
    if (event.key !== 'Escape' || !isVisible() || page.querySelector(OPEN_DIALOG)) return;
    event.preventDefault();
    hideNotice();
  };
  const onAction = (): void => {
    const action = currentAction;
    hideNotice();
    action?.run();
  };
  notice.addEventListener('pointerenter', pause, { signal });
  notice.addEventListener('pointerleave', resume, { signal });
  notice.addEventListener('focusin', onFocusIn, { signal });
  notice.addEventListener('focusout', onFocusOut, { signal });
  page.addEventListener('keydown', onKeyDown, { signal });
  page.addEventListener('visibilitychange', onVisibility, { signal });
  button.addEventListener('click', onAction, { signal });
  return () => {
    hideNotice();
    notice.removeEventListener('pointerenter', pause);
    notice.removeEventListener('pointerleave', resume);
    notice.removeEventListener('focusin', onFocusIn);
    notice.removeEventListener('focusout', onFocusOut);
    page.removeEventListener('keydown', onKeyDown);
    page.removeEventListener('visibilitychange', onVisibility);
    button.removeEventListener('click', onAction);
    bound = undefined;
    paused = false;
    unseen = false;
  };
}
