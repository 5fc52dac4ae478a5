// Settings files in the real application: "Export settings" saves a file, "Import settings"
// reads one the user picks, and the two carry every field there and back.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { expect } from 'vitest';
import { currentTermsVersion } from '../src/shared/terms';
import { DEFAULT_STORED_PREFERENCES, eventually, pageTest, waitFor, type App, type Page } from './support';

/** Every field away from its default, as the preferences file holds it. */
const CHANGED = {
  mode: 'line',
  theme: 'dark',
  font_theme: 'retro-lcd',
  constants_view: 'grid',
  tools_collapsed: true,
  history_collapsed: true,
  density: 'compact',
  large_display: true,
  complex_mode: true,
  precision: 64,
  angle_unit: 'gradians',
  rounding_mode: 'toward-zero',
  output_format: 'engineering',
  locale: 'de-CH',
  grouping: false,
  grouping_separator: 'apostrophe',
  grouping_style: 'indian',
  grouping_min_digits: 5,
  decimal_separator: 'comma',
  decimal_places: 12,
  copy_decimal_places: 3,
  trailing_zeros: true,
  copy_policy: 'displayed',
  parsing_mode: 'implicit',
  automatic_ans: false,
  cursor_aware_keypad: false,
  selection_replacement: false,
  swipe_gestures: false,
  autosave: false,
  history_limit: 25,
  document_recovery: false,
  persisted_result_context: false,
  motion: 'reduce',
  close_to_tray: true,
  constants_carry_units: true,
  hide_dock_icon: true,
  haptics: false,
  key_sound: false,
  key_sound_style: 'typewriter',
  key_sound_volume: 'high',
  swipe_preview: false,
  instant_calculation: true,
  widget_enabled: false,
  widget_shortcut: 'Ctrl+Alt+Shift+K',
  autostart: false,
  accepted_terms_version: currentTermsVersion,
};

async function accountSettings(app: App): Promise<Page> {
  await app.main.invoke('show_settings_window', { category: 'account' });
  const settings = await app.page('settings');
  await settings.waitFor(() => !document.documentElement.hasAttribute('data-booting'));
  return settings;
}

/** Picks a file in the import chooser, as the file dialog hands it to the page. */
async function pick(settings: Page, path: string): Promise<void> {
  await (await settings.find('#import-settings-file')).sendKeys(path);
}

pageTest('export then import brings back every field', async ({ launch }) => {
  const app = await launch({ seed: { preferences: CHANGED } });
  const settings = await accountSettings(app);
  await settings.click('#export-settings');
  await settings.waitFor(
    () => document.getElementById('settings-message')!.textContent === 'Settings exported to your Downloads folder.',
  );
  // The desktop names no download folder in a bare home: the file goes to its "Downloads".
  const downloads = join(app.home.path, 'Downloads');
  const exported = join(downloads, 'tallora-settings.json');
  const text = await waitFor(() => readFileSync(exported, 'utf8'), { message: 'the exported file' });
  expect(text).toMatch(/^\{\n {2}"mode": "line",\n/);
  expect(JSON.parse(text)).toMatchObject({ theme: 'dark', widgetShortcut: 'Ctrl+Alt+Shift+K', groupingMinDigits: 5 });

  // A second export does not overwrite the first file.
  await settings.click('#export-settings');
  await waitFor(() => readFileSync(join(downloads, 'tallora-settings (2).json'), 'utf8') === text);

  await settings.click('#reset-settings');
  await waitFor(() => app.home.readPreferences()?.theme === 'system', { message: 'the reset to be saved' });
  await pick(settings, exported);
  await settings.waitFor(() => document.getElementById('settings-message')!.textContent === 'Settings imported.');
  const stored = await waitFor(() => {
    const preferences = app.home.readPreferences();
    return preferences?.theme === 'dark' ? preferences : undefined;
  });
  expect(stored).toEqual({ ...DEFAULT_STORED_PREFERENCES, ...CHANGED });
  // The page draws the imported preferences in its next frame.
  await waitFor(async () => (await settings.rootData()).fontTheme === 'retro-lcd', {
    message: 'the imported look drawn',
  });
  expect(await settings.rootData()).toMatchObject({ theme: 'dark', fontTheme: 'retro-lcd', motion: 'reduce' });
});

pageTest('"Import settings" opens the chooser; a file that is not ours changes nothing', async ({ launch }) => {
  const app = await launch({ seed: { preferences: { theme: 'dark' } } });
  const settings = await accountSettings(app);
  // The chooser the button opens is the file input's: seen here, and kept from opening a dialog.
  await settings.evaluate(() => {
    document.getElementById('import-settings-file')!.addEventListener('click', (event) => {
      event.preventDefault();
      document.body.dataset.chooserOpened = 'true';
    });
  });
  await settings.click('#import-settings');
  await settings.waitFor(() => document.body.dataset.chooserOpened === 'true');

  const notOurs = join(app.home.path, 'notes.json');
  writeFileSync(notOurs, '["mode", "line"]');
  await pick(settings, notOurs);
  await settings.waitFor(
    () =>
      document.getElementById('settings-account-error')!.textContent === 'That file is not a Tallora settings file.',
  );
  expect(app.home.readPreferences()?.theme).toBe('dark');

  // The same chooser takes the next file; a good one clears the error.
  const ours = join(app.home.path, 'ours.json');
  writeFileSync(ours, JSON.stringify({ mode: 'basic', theme: 'light', precision: 16 }));
  await pick(settings, ours);
  await settings.waitFor(() => document.getElementById('settings-account-error')!.textContent === '');
  await waitFor(() => app.home.readPreferences()?.precision === 16);
  await settings.waitFor(() => document.getElementById('settings-message')!.textContent === 'Settings imported.');

  // Refused after it, the footer no longer says the last import worked.
  await pick(settings, notOurs);
  await settings.waitFor(
    () =>
      document.getElementById('settings-account-error')!.textContent === 'That file is not a Tallora settings file.',
  );
  await eventually(() => settings.evaluate(() => document.getElementById('settings-message')!.textContent)).toBe('');
  expect(app.home.readPreferences()?.precision).toBe(16);
});
