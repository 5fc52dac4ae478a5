// The command-line row: what the launcher's status says, and its install and remove button.
import { escapeHtml } from '../../shared/dom';
import { describeError } from '../../shared/native/failures';
import { cliStatus, installCli, uninstallCli } from '../../shared/native/ipc';
import type { LauncherStatus } from '../../shared/native/records';
import { iconMarkup } from '../../shared/icons';
import { showSettingsMessage } from '../view-state';
import { updateState } from '../../shared/store';
import { pageSignal } from '../../shared/page-signal';

/** A hint split around the shell line it holds: text before, the line, text after. */
export interface LauncherHelp {
  before: string;
  command: string;
  after: string;
}

const EXPORT_LINE = /export PATH="[^"]*"/;

/** The hint with its `export PATH="…"` line picked out; undefined when it has none. */
export function launcherHelp(hint: string): LauncherHelp | undefined {
  const found = EXPORT_LINE.exec(hint);
  if (!found) return undefined;
  return {
    before: hint.slice(0, found.index).trim(),
    command: found[0],
    after: hint.slice(found.index + found[0].length),
  };
}

interface LauncherElements {
  button: HTMLButtonElement;
  status: HTMLElement;
  path: HTMLElement;
  help: HTMLElement;
}

function launcherElements(root: ParentNode): LauncherElements | undefined {
  const button = root.querySelector<HTMLButtonElement>('#settings-install-cli');
  const status = root.querySelector<HTMLElement>('#settings-cli-status');
  const path = root.querySelector<HTMLElement>('#settings-cli-path');
  const help = root.querySelector<HTMLElement>('#settings-cli-help');
  return button && status && path && help ? { button, status, path, help } : undefined;
}

/** Draws the row from a status, or as still checking without one. */
export function renderLauncherStatus(root: ParentNode, launcher: LauncherStatus | undefined): void {
  const elements = launcherElements(root);
  if (!elements) return;
  const { button, status, path, help } = elements;
  path.textContent = launcher?.path ?? '';
  help.replaceChildren();
  help.hidden = true;
  if (!launcher) {
    status.textContent = 'Checking\u2026';
    delete status.dataset.state;
    button.disabled = true;
    return;
  }
  button.disabled = false;
  const glyph = button.querySelector('[data-cli-glyph]');
  const label = button.querySelector('[data-cli-label]');
  if (glyph) glyph.innerHTML = iconMarkup(launcher.installed ? 'trash' : 'keyboard');
  if (label) label.textContent = launcher.installed ? 'Remove' : 'Install';
  status.dataset.state = launcher.installed ? 'installed' : 'available';
  if (!launcher.installed) {
    status.textContent = 'Not installed';
    path.setAttribute('aria-label', 'Command line install location');
    return;
  }
  status.textContent = 'Installed';
  path.setAttribute('aria-label', 'Command line installation path');
  if (launcher.onPath || typeof launcher.hint !== 'string' || launcher.hint === '') return;
  const split = launcherHelp(launcher.hint);
  help.innerHTML = split
    ? `${escapeHtml(split.before)} <code>${escapeHtml(split.command)}</code>${escapeHtml(split.after)}`
    : escapeHtml(launcher.hint);
  help.hidden = false;
}

/** Draws the row, asks for the launcher's status, and binds the button; answers the remover. */
export function startLauncherRow(root: HTMLElement, setCliError: (text: string) => void): () => void {
  const elements = launcherElements(root);
  if (!elements) return () => undefined;
  let known: LauncherStatus | undefined;
  renderLauncherStatus(root, undefined);
  cliStatus().then(
    (status) => {
      known = status;
      renderLauncherStatus(root, known);
    },
    () => undefined,
  );
  const onClick = (): void => {
    if (!known) return;
    const removing = known.installed;
    elements.button.disabled = true;
    (removing ? uninstallCli() : installCli()).then(
      (status) => {
        known = status;
        renderLauncherStatus(root, known);
        const done = removing ? 'Command line removed' : 'Command line installed';
        updateState({ status: done });
        showSettingsMessage(done);
      },
      (failure: unknown) => {
        renderLauncherStatus(root, known);
        setCliError(describeError(failure));
      },
    );
  };
  elements.button.addEventListener('click', onClick, { signal: pageSignal() });
  return () => elements.button.removeEventListener('click', onClick);
}
