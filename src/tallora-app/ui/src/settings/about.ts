// The About card: the version and its copy button, and the credits behind their toggle.
import { copyText } from '../shared/dom';
import { appVersion } from '../shared/native/ipc';
import { showSettingsMessage } from './view-state';
import { pageSignal } from '../shared/page-signal';

const COPIED_MS = 1500;

/** Fills the version and binds the card's two buttons; answers the remover. */
export function bindAboutCard(root: HTMLElement): () => void {
  const signal = pageSignal();
  const version = root.querySelector<HTMLButtonElement>('#about-copy-version');
  const toggle = root.querySelector<HTMLButtonElement>('#about-credits-toggle');
  const credits = root.querySelector<HTMLElement>('#about-credits');
  if (!version || !toggle || !credits) return () => undefined;
  appVersion().then(
    (text) => {
      version.textContent = text;
    },
    () => {
      version.textContent = 'Development build';
    },
  );
  let copiedTimer: ReturnType<typeof setTimeout> | undefined;
  const onCopy = async (): Promise<void> => {
    const copied = await copyText(`Tallora ${version.textContent ?? ''}`.trim(), root.ownerDocument);
    showSettingsMessage(copied ? 'Version copied.' : 'Version could not be copied.');
    if (!copied) return;
    version.dataset.copied = 'true';
    clearTimeout(copiedTimer);
    copiedTimer = setTimeout(() => delete version.dataset.copied, COPIED_MS);
  };
  const onToggle = (): void => {
    const open = toggle.getAttribute('aria-expanded') !== 'true';
    toggle.setAttribute('aria-expanded', String(open));
    credits.hidden = !open;
  };
  const copy = (): void => void onCopy();
  version.addEventListener('click', copy, { signal });
  toggle.addEventListener('click', onToggle, { signal });
  return () => {
    clearTimeout(copiedTimer);
    version.removeEventListener('click', copy);
    toggle.removeEventListener('click', onToggle);
  };
}
