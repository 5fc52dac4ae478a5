import { describe, expect, test } from 'vitest';
import type { LauncherStatus } from '../../../src/shared/native/records';
import { launcherDetailsMarkup } from '../../../src/settings/controls/markup';
import { launcherHelp, renderLauncherStatus } from '../../../src/settings/controls/launcher';

function row(): HTMLElement {
  const root = document.createElement('div');
  root.innerHTML =
    '<button id="settings-install-cli" disabled><span data-cli-glyph></span><span data-cli-label>Install</span></button>' +
    launcherDetailsMarkup();
  return root;
}

const status = (fields: Partial<LauncherStatus>): LauncherStatus => ({
  supported: true,
  installed: false,
  path: '/home/ada/.local/bin/tallora',
  onPath: true,
  hint: null,
  ...fields,
});

describe('the shell line in a launcher hint', () => {
  test.each([
    [
      'Add it to your PATH: export PATH="$HOME/.local/bin:$PATH" then open a new terminal.',
      {
        before: 'Add it to your PATH:',
        command: 'export PATH="$HOME/.local/bin:$PATH"',
        after: ' then open a new terminal.',
      },
    ],
    ['export PATH="/opt/bin:$PATH"', { before: '', command: 'export PATH="/opt/bin:$PATH"', after: '' }],
    ['Open a new terminal.', undefined],
    ['export PATH=/opt/bin', undefined],
  ])('%j', (hint, split) => {
    expect(launcherHelp(hint)).toEqual(split);
  });
});

describe('the command-line row', () => {
  test('without a status it is still checking and its button waits', () => {
    const root = row();
    renderLauncherStatus(root, undefined);
    expect(root.querySelector('#settings-cli-status')!.textContent).toBe('Checking…');
    expect(root.querySelector<HTMLButtonElement>('#settings-install-cli')!.disabled).toBe(true);
  });

  test('not installed: the install location and an Install button, whatever "supported" says', () => {
    const root = row();
    renderLauncherStatus(root, status({ supported: false }));
    const line = root.querySelector<HTMLElement>('#settings-cli-status')!;
    expect(line.textContent).toBe('Not installed');
    expect(line.dataset.state).toBe('available');
    expect(root.querySelector('[data-cli-label]')!.textContent).toBe('Install');
    expect(root.querySelector('#settings-cli-path')!.getAttribute('aria-label')).toBe('Command line install location');
    expect(root.querySelector<HTMLButtonElement>('#settings-install-cli')!.disabled).toBe(false);
  });

  test('installed off the search path: the hint with its export line set as code', () => {
    const root = row();
    renderLauncherStatus(
      root,
      status({ installed: true, onPath: false, hint: 'Add this to ~/.profile: export PATH="$HOME/.local/bin:$PATH"' }),
    );
    expect(root.querySelector('#settings-cli-status')!.textContent).toBe('Installed');
    expect(root.querySelector('[data-cli-label]')!.textContent).toBe('Remove');
    expect(root.querySelector('#settings-cli-path')!.textContent).toBe('/home/ada/.local/bin/tallora');
    const help = root.querySelector<HTMLElement>('#settings-cli-help')!;
    expect(help.hidden).toBe(false);
    expect(help.querySelector('code')!.textContent).toBe('export PATH="$HOME/.local/bin:$PATH"');
    expect(help.textContent).toBe('Add this to ~/.profile: export PATH="$HOME/.local/bin:$PATH"');
  });

  test('a hint with markup in it stays text', () => {
    const root = row();
    renderLauncherStatus(root, status({ installed: true, onPath: false, hint: '<img src=x onerror=alert(1)>' }));
    const help = root.querySelector<HTMLElement>('#settings-cli-help')!;
    expect(help.querySelector('img')).toBeNull();
    expect(help.textContent).toBe('<img src=x onerror=alert(1)>');
  });

  test('installed on the search path: no help', () => {
    const root = row();
    renderLauncherStatus(root, status({ installed: true, onPath: true, hint: 'export PATH="x"' }));
    expect(root.querySelector<HTMLElement>('#settings-cli-help')!.hidden).toBe(true);
  });
});
