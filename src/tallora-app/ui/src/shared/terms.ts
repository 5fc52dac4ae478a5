// The terms gate: the main window stays unusable until the user has agreed to the current
// terms of use and privacy policy.
import { escapeHtml } from './dom';
import { pageSignal } from './page-signal';

/** The version of the terms the user must agree to. */
export const currentTermsVersion = '2026-11-29';

export const TERMS_URL = 'https://marrowgate.com/terms';
export const PRIVACY_URL = 'https://marrowgate.com/privacy';

/** Whether the user has yet to agree: any version but the current one counts as not agreed. */
export function termsNeeded(acceptedVersion: string, current: string = currentTermsVersion): boolean {
  return acceptedVersion !== current;
}

const link = (href: string, text: string): string =>
  `<a href="${escapeHtml(href)}" target="_blank" rel="noopener noreferrer">${text}</a>`;

/** The markup of the terms dialog. */
export function termsDialogMarkup(): string {
  return (
    '<dialog id="terms-dialog" class="confirm-dialog terms-dialog" aria-labelledby="terms-title">' +
    '<h2 id="terms-title">Terms of Use</h2>' +
    `<p>To use Tallora, agree to the Marrowgate ${link(TERMS_URL, 'Terms of Use')} and ` +
    `${link(PRIVACY_URL, 'Privacy Policy')}.</p>` +
    '<button type="button" id="terms-agree">Agree &amp; Continue</button>' +
    '</dialog>'
  );
}

/** Opens the gate while the terms are needed and closes it once they are not. */
export function syncTermsGate(dialog: HTMLDialogElement, acceptedVersion: string): void {
  const needed = termsNeeded(acceptedVersion);
  if (needed && !dialog.open) {
    dialog.showModal();
    dialog.querySelector<HTMLElement>('#terms-agree')?.focus();
  } else if (!needed && dialog.open) {
    dialog.close('agreed');
    // WebKit leaves the focus on the closed gate's button, where every key would be lost.
    const focused = document.activeElement;
    if (focused instanceof HTMLElement && dialog.contains(focused)) focused.blur();
  }
}

/**
 * Keeps the gate shut: Escape never dismisses it, and closing it while the terms are still
 * not accepted opens it again. Answers the remover.
 */
export function guardTermsGate(dialog: HTMLDialogElement, accepted: () => boolean): () => void {
  const signal = pageSignal();
  const onCancel = (event: Event): void => event.preventDefault();
  const onClose = (): void => {
    if (!accepted()) dialog.showModal();
  };
  dialog.addEventListener('cancel', onCancel, { signal });
  dialog.addEventListener('close', onClose, { signal });
  return () => {
    dialog.removeEventListener('cancel', onCancel);
    dialog.removeEventListener('close', onClose);
  };
}

/** Hands the current version to `agree` when the button is clicked. Answers the remover. */
export function bindTermsAgree(button: HTMLElement, agree: (version: string) => void): () => void {
  const onClick = (): void => agree(currentTermsVersion);
  button.addEventListener('click', onClick, { signal: pageSignal() });
  return () => button.removeEventListener('click', onClick);
}
