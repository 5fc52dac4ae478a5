// The widget's summon shortcut from the settings: a chord typed into its field and applied is
// the one the whole display answers; one another client holds is refused and changes nothing.
import { expect } from 'vitest';
import { display, eventually, pageTest, waitFor, type App, type Page } from './support';
import { grabKey } from './support/other-clients';

async function widgetSettings(app: App): Promise<Page> {
  await app.main.invoke('show_settings_window', { category: 'widget' });
  const settings = await app.page('settings');
  await settings.waitFor(() => !document.documentElement.hasAttribute('data-booting'));
  return settings;
}

/** Types a chord into the shortcut field and applies it with Enter. */
async function applyChord(settings: Page, chord: string): Promise<void> {
  await settings.click('#settings-widget-shortcut');
  await settings.press(chord);
  await settings.press('Enter');
}

pageTest('a new chord applied in the settings summons the widget from the whole display', async ({ launch }) => {
  const app = await launch({ windowManager: true });
  const settings = await widgetSettings(app);
  await applyChord(settings, 'Ctrl+Alt+K');
  await settings.waitFor(
    () => document.getElementById('settings-message')!.textContent === 'Ctrl + Alt + K is active.',
  );
  await eventually(() =>
    settings.evaluate(() => (document.getElementById('settings-widget-shortcut') as HTMLInputElement).value),
  ).toBe('Ctrl + Alt + K');
  // Saved through the settings' own save, so every window hears of it.
  await waitFor(() => app.home.readPreferences()?.widget_shortcut === 'Ctrl+Alt+K');

  expect(await app.windowsOf('widget')).toEqual([]);
  await display.pressKeys('ctrl+alt+k');
  await app.windowOf('widget');
});

pageTest('a chord another client holds is refused and the old one stays', async ({ launch }) => {
  const app = await launch({ windowManager: true, seed: { preferences: {} } });
  await grabKey(app, 'j', 'control', 'alt');
  const settings = await widgetSettings(app);
  await applyChord(settings, 'Ctrl+Alt+J');
  const message = await settings.waitFor(() => document.getElementById('settings-widget-error')!.textContent);
  expect(message).toMatch(/already/i);
  expect(app.home.readPreferences()?.widget_shortcut).toBe('CmdOrCtrl+Shift+Space');
  // Once the field is left, it shows the shortcut still in force, and that one still works.
  await settings.evaluate(() => document.getElementById('settings-search')!.focus());
  await settings.click('#settings-close-to-tray');
  await settings.waitFor(
    () => (document.getElementById('settings-widget-shortcut') as HTMLInputElement).value === 'Ctrl + Shift + Space',
  );
  await settings.evaluate(() => document.getElementById('settings-search')!.focus());
  await display.pressKeys('ctrl+shift+space');
  await app.windowOf('widget');
});

pageTest('switching the floating widget off frees the shortcut, and on again takes it back', async ({ launch }) => {
  const app = await launch();
  const settings = await widgetSettings(app);
  await settings.click('#settings-widget-enabled');
  await settings.waitFor(
    () => document.getElementById('settings-message')!.textContent === 'Floating widget shortcut disabled.',
  );
  await waitFor(() => app.home.readPreferences()?.widget_enabled === false);
  // Away from the switch, which a Space pressed for the whole display would flip.
  await settings.evaluate(() => document.getElementById('settings-search')!.focus());
  await display.pressKeys('ctrl+shift+space');
  await new Promise((resolve) => setTimeout(resolve, 500));
  expect(await app.windowsOf('widget')).toEqual([]);

  await settings.click('#settings-widget-enabled');
  await settings.waitFor(
    () => document.getElementById('settings-message')!.textContent === 'Ctrl + Shift + Space is active.',
  );
  await display.pressKeys('ctrl+shift+space');
  await app.windowOf('widget');
});
