// The settings that reach the desktop itself: start at login, the command-line launcher, the
// taskbar entry and "Show widget", checked in the files and windows they change.
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect } from 'vitest';
import { display, eventually, pageTest, waitFor, type App, type Page } from './support';

async function openSettings(app: App, category: string): Promise<Page> {
  await app.main.invoke('show_settings_window', { category });
  const settings = await app.page('settings');
  await settings.waitFor(() => !document.documentElement.hasAttribute('data-booting'));
  return settings;
}

pageTest('"Launch on startup" writes and removes the autostart entry, and the tray follows', async ({ launch }) => {
  const app = await launch({ tray: true, seed: { preferences: {} } });
  const entry = join(app.home.path, '.config/autostart/com.tallora.app.desktop');
  const settings = await openSettings(app, 'widget');
  expect(existsSync(entry)).toBe(false);

  await settings.click('#settings-autostart');
  await waitFor(() => existsSync(entry), { message: 'the autostart entry' });
  expect(readFileSync(entry, 'utf8')).toMatch(/^Exec=.*--minimized/m);
  // The entry and the preference are written by two commands.
  await eventually(() => app.home.readPreferences()?.autostart).toBe(true);
  await waitFor(async () => (await app.tray!.menu()).find((item) => item.label === 'Launch on startup')?.checked);

  await settings.click('#settings-autostart');
  await waitFor(() => !existsSync(entry), { message: 'the autostart entry to go' });
  await eventually(() => app.home.readPreferences()?.autostart).toBe(false);
});

pageTest('a reset takes start at login back out of the desktop, as the switch would', async ({ launch }) => {
  const app = await launch({ seed: { preferences: {} } });
  const entry = join(app.home.path, '.config/autostart/com.tallora.app.desktop');
  const settings = await openSettings(app, 'widget');
  await settings.click('#settings-autostart');
  await waitFor(() => existsSync(entry));
  await settings.click('#reset-settings');
  await waitFor(() => !existsSync(entry), { message: 'the reset to remove the autostart entry' });
  await settings.waitFor(
    () => document.getElementById('settings-message')!.textContent === 'Settings reset to their calm defaults.',
  );
});

pageTest('the command-line row installs the launcher in the home and removes it', async ({ launch }) => {
  const app = await launch({ env: { PATH: '/usr/bin:/bin' } });
  const launcher = join(app.home.path, '.local/bin/tallora');
  const settings = await openSettings(app, 'widget');
  await settings.waitFor(() => document.getElementById('settings-cli-status')!.textContent === 'Not installed');
  expect(await settings.evaluate(() => document.getElementById('settings-cli-path')!.textContent)).toBe(launcher);
  await settings.evaluate(() => document.getElementById('settings-install-cli')!.scrollIntoView({ block: 'center' }));

  await settings.click('#settings-install-cli');
  await settings.waitFor(() => document.getElementById('settings-cli-status')!.textContent === 'Installed');
  expect(readFileSync(launcher, 'utf8').split('\n')[1]).toContain('Installed by Tallora.');
  const row = () =>
    settings.evaluate(() => ({
      button: document.querySelector('#settings-install-cli [data-cli-label]')!.textContent,
      message: document.getElementById('settings-message')!.textContent,
      // The home's bin folder is not on this PATH: the help shows the line to add, as code.
      command: document.querySelector('#settings-cli-help:not([hidden]) code')?.textContent,
    }));
  await eventually(row).toEqual({
    button: 'Remove',
    message: 'Command line installed',
    command: `export PATH="${join(app.home.path, '.local/bin')}:$PATH"`,
  });

  await settings.click('#settings-install-cli');
  await settings.waitFor(() => document.getElementById('settings-cli-status')!.textContent === 'Not installed');
  expect(existsSync(launcher)).toBe(false);
  await eventually(() => settings.evaluate(() => document.getElementById('settings-message')!.textContent)).toBe(
    'Command line removed',
  );
});

pageTest(
  '"Hide from the Dock" takes the main window out of the taskbar; "Show widget" shows it',
  async ({ launch }) => {
    const app = await launch({ windowManager: true, seed: { preferences: {} } });
    const main = await app.windowOf('main');
    const settings = await openSettings(app, 'widget');
    expect(await display.windowProperty(main, '_NET_WM_STATE')).not.toContain('_NET_WM_STATE_SKIP_TASKBAR');
    await settings.click('#settings-hide-dock-icon');
    await waitFor(
      async () => (await display.windowProperty(main, '_NET_WM_STATE')).includes('_NET_WM_STATE_SKIP_TASKBAR'),
      {
        message: 'the main window to leave the taskbar',
      },
    );
    await settings.click('#settings-hide-dock-icon');
    await waitFor(
      async () => !(await display.windowProperty(main, '_NET_WM_STATE')).includes('_NET_WM_STATE_SKIP_TASKBAR'),
    );

    await settings.click('#settings-show-widget');
    await app.windowOf('widget');
  },
);
