// The widget follows preferences saved elsewhere while it is open: the terms agreed to in the
// main window open its field, and a theme chosen in the settings repaints it.
import { expect } from 'vitest';
import { currentTermsVersion } from '../src/terms';
import { DEFAULT_STORED_PREFERENCES, display, pageTest, type Page, type StoredRecord } from './support';

const fieldState = (widget: Page) =>
  widget.evaluate(() => {
    const input = document.getElementById('widget-input') as HTMLInputElement;
    return { disabled: input.disabled, placeholder: input.placeholder, focused: document.activeElement === input };
  });

/** Saves preferences from a page, as its own code does; every open page hears of it. */
async function save(page: Page, changes: StoredRecord): Promise<void> {
  const preferences = { ...DEFAULT_STORED_PREFERENCES, ...changes };
  expect(await page.invoke('save_preferences', { preferences })).toEqual({ ok: true, value: null });
}

pageTest('until the terms are agreed to the field is shut; agreeing in the main window opens it', async ({ launch }) => {
  const app = await launch({ windowManager: true });
  await display.pressKeys('ctrl+shift+space');
  await app.windowOf('widget');
  const widget = await app.page('widget');
  // Booted: the preferences are read and the field says why it is shut.
  await widget.waitFor(() => (document.getElementById('widget-input') as HTMLInputElement).placeholder !== 'Calculate');
  expect(await fieldState(widget)).toEqual({
    disabled: true,
    placeholder: 'Agree to the Terms in Tallora first',
    focused: false,
  });
  await display.typeText('12');
  expect(await widget.evaluate(() => (document.getElementById('widget-input') as HTMLInputElement).value)).toBe('');

  await save(app.main, { accepted_terms_version: currentTermsVersion });
  await widget.waitFor(() => !(document.getElementById('widget-input') as HTMLInputElement).disabled);
  expect(await fieldState(widget)).toEqual({ disabled: false, placeholder: 'Calculate', focused: true });
  await display.typeText('12');
  expect(await widget.evaluate(() => (document.getElementById('widget-input') as HTMLInputElement).value)).toBe('12');
});

pageTest('a theme, font theme and motion saved in the settings reach the open widget', async ({ launch }) => {
  const agreed = { accepted_terms_version: currentTermsVersion };
  const app = await launch({ windowManager: true, seed: { preferences: { ...agreed, theme: 'light' } } });
  await display.pressKeys('ctrl+shift+space');
  await app.windowOf('widget');
  const widget = await app.page('widget');
  await widget.waitFor(() => document.documentElement.dataset.theme === 'light');
  expect(await widget.rootData()).toMatchObject({ theme: 'light', fontTheme: 'veloma', motion: 'system' });

  expect(await app.main.invoke('show_settings_window', { category: null })).toEqual({ ok: true, value: null });
  const settings = await app.page('settings');
  await save(settings, { ...agreed, theme: 'dark', font_theme: 'retro-lcd', motion: 'reduce' });
  await widget.waitFor(() => document.documentElement.dataset.theme === 'dark');
  expect(await widget.rootData()).toMatchObject({ theme: 'dark', fontTheme: 'retro-lcd', motion: 'reduce' });
  // The palette really changes: the field's text takes the dark palette's ink.
  await widget.waitFor(() => getComputedStyle(document.getElementById('widget-input')!).color === 'rgb(242, 240, 232)');
});
