// The widget follows preferences saved elsewhere while it is open: the terms agreed to in the
// main window open its field, a theme chosen in the settings repaints it, and a change of
// motion or number format from another page re-applies.
import { expect } from 'vitest';
import { currentTermsVersion } from '../src/shared/terms';
import { DEFAULT_STORED_PREFERENCES, display, pageTest, waitFor, type Page, type StoredRecord } from './support';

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

pageTest(
  'until the terms are agreed to the field is shut; agreeing in the main window opens it',
  async ({ launch }) => {
    const app = await launch({ windowManager: true });
    await display.pressKeys('ctrl+shift+space');
    await app.windowOf('widget');
    const widget = await app.page('widget');
    // Booted: the preferences are read and the field says why it is shut.
    await widget.waitFor(
      () => (document.getElementById('widget-input') as HTMLInputElement).placeholder !== 'Calculate',
    );
    expect(await fieldState(widget)).toEqual({
      disabled: true,
      placeholder: 'Agree to the Terms in Tallora first',
      focused: false,
    });
    // Keys reach the page, but not the shut field.
    await widget.evaluate(() => {
      const page = window as unknown as { keysReleased: number };
      page.keysReleased = 0;
      document.addEventListener('keyup', () => (page.keysReleased += 1));
    });
    await display.typeText('12');
    await widget.waitFor(() => (window as unknown as { keysReleased: number }).keysReleased === 2);
    expect(await widget.evaluate(() => (document.getElementById('widget-input') as HTMLInputElement).value)).toBe('');

    // The main window's terms gate.
    await app.main.waitFor(() => (document.getElementById('terms-dialog') as HTMLDialogElement | null)?.open);
    await app.main.click('#terms-agree');
    await widget.waitFor(() => !(document.getElementById('widget-input') as HTMLInputElement).disabled);
    expect(await fieldState(widget)).toEqual({ disabled: false, placeholder: 'Calculate', focused: true });
    await display.typeText('12');
    await widget.waitFor(() => (document.getElementById('widget-input') as HTMLInputElement).value === '12');
  },
);

pageTest('a theme and font theme chosen in the settings reach the open widget', async ({ launch }) => {
  const preferences = { accepted_terms_version: currentTermsVersion, theme: 'light' };
  const app = await launch({ windowManager: true, seed: { preferences } });
  await display.pressKeys('ctrl+shift+space');
  await app.windowOf('widget');
  const widget = await app.page('widget');
  await widget.waitFor(() => document.documentElement.dataset.theme === 'light');
  expect(await widget.rootData()).toMatchObject({ theme: 'light', fontTheme: 'veloma', motion: 'system' });

  expect(await app.main.invoke('show_settings_window', { category: 'appearance' })).toEqual({ ok: true, value: null });
  const settings = await app.page('settings');
  await settings.waitFor(() => !document.documentElement.hasAttribute('data-booting'));
  await settings.click('[data-setting-segment="theme"] [data-value="dark"]');
  await widget.waitFor(() => document.documentElement.dataset.theme === 'dark');
  // The palette really changes: the field's text takes the dark palette's ink.
  await widget.waitFor(() => getComputedStyle(document.getElementById('widget-input')!).color === 'rgb(242, 240, 232)');

  await settings.evaluate(() => {
    const select = document.getElementById('settings-font-theme') as HTMLSelectElement;
    select.value = 'retro-lcd';
    select.dispatchEvent(new Event('change', { bubbles: true }));
  });
  await widget.waitFor(() => document.documentElement.dataset.fontTheme === 'retro-lcd');
});

pageTest('preferences saved by another page re-apply the motion and the number format', async ({ launch }) => {
  const agreed = { accepted_terms_version: currentTermsVersion };
  const app = await launch({ windowManager: true, seed: { preferences: agreed } });
  await display.pressKeys('ctrl+shift+space');
  await app.windowOf('widget');
  const widget = await app.page('widget');
  await widget.waitFor(() => document.activeElement?.id === 'widget-input');
  await display.typeText('1234.5');
  await widget.waitFor(() => (document.getElementById('widget-input') as HTMLInputElement).value === '1,234.5');

  await save(app.main, { ...agreed, motion: 'reduce', decimal_separator: 'comma', grouping_separator: 'period' });
  await widget.waitFor(() => document.documentElement.dataset.motion === 'reduce');
  await widget.waitFor(() => (document.getElementById('widget-input') as HTMLInputElement).value === '1.234,5');
  await display.pressKeys('Return');
  await widget.waitFor(() => document.getElementById('widget-result')?.textContent === '1.234,5');
});

pageTest('Escape sends away a widget whose field is still shut', async ({ launch }) => {
  const app = await launch({ windowManager: true });
  await display.pressKeys('ctrl+shift+space');
  await app.windowOf('widget');
  const widget = await app.page('widget');
  await widget.waitFor(() => (document.getElementById('widget-input') as HTMLInputElement).placeholder !== 'Calculate');
  await widget.waitFor(() => document.hasFocus());
  await display.pressKeys('Escape');
  await waitFor(async () => (await app.windowsOf('widget')).length === 0, { message: 'the widget to hide' });
});
