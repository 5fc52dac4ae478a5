// The settings window beside the main window: opened from it, changing what it shows, sending
// it a constant, and resets that reach it.
import { expect } from 'vitest';
import { currentTermsVersion } from '../src/shared/terms';
import { pageTest, waitFor, type App, type Page, type StoredRecord } from './support';

const ACCEPTED = { accepted_terms_version: currentTermsVersion };

async function settingsOf(app: App): Promise<Page> {
  const settings = await app.page('settings');
  await settings.waitFor(() => !document.documentElement.hasAttribute('data-booting'));
  return settings;
}

/** Commits an expression in the main window; answers the shown result. */
async function commit(app: App, expression: string): Promise<string> {
  await app.main.click('#expression');
  await app.main.type(expression);
  // Drawn before Return, or a result committed before could pass for this one.
  await app.main.waitFor(() => document.getElementById('result')?.dataset.state === 'preview');
  await app.main.press('Enter');
  return String(
    await app.main.waitFor(() => {
      const result = document.getElementById('result');
      return result?.dataset.state === 'committed' && result.textContent;
    }),
  );
}

function mainResult(app: App): Promise<string> {
  return app.main.evaluate(() => document.getElementById('result')?.textContent ?? '');
}

/** The stored preferences once `holds` is true of them. */
function storedPreferences(app: App, holds: (preferences: StoredRecord) => boolean): Promise<StoredRecord> {
  return waitFor(
    () => {
      const preferences = app.home.readPreferences();
      return preferences && holds(preferences) ? preferences : undefined;
    },
    { message: 'the saved preferences' },
  );
}

/** Chooses a value in a settings select as a user would. */
function choose(settings: Page, id: string, value: string): Promise<void> {
  return settings.evaluate(
    (selectId: string, chosen: string) => {
      const select = document.getElementById(selectId) as HTMLSelectElement;
      select.value = chosen;
      select.dispatchEvent(new Event('change'));
    },
    id,
    value,
  );
}

pageTest("the main window's Settings and Constants tools open the settings window", async ({ launch }) => {
  const app = await launch({ seed: { preferences: ACCEPTED } });
  await app.main.click('.tool-column [data-tool="settings"]');
  const settings = await settingsOf(app);
  await app.windowOf('settings');
  expect(await settings.evaluate(() => document.getElementById('settings-panel-appearance')!.hidden)).toBe(false);

  await app.main.click('.tool-column [data-tool="constants"]');
  await settings.waitFor(() => !document.getElementById('settings-panel-constants')!.hidden);
});

pageTest(
  'theme, precision, format and decimal separator change the main window and the saved file',
  async ({ launch }) => {
    const app = await launch({ seed: { preferences: ACCEPTED } });
    expect(await commit(app, '2/3')).toBe('0.6666666667');
    await app.main.invoke('show_settings_window', { category: 'calculation' });
    const settings = await settingsOf(app);

    await choose(settings, 'settings-precision', '8');
    await app.main.waitFor(() => document.getElementById('result')?.textContent === '0.66666667');
    await choose(settings, 'settings-output-format', 'fraction');
    await app.main.waitFor(() => document.getElementById('result')?.textContent === '2/3');
    await choose(settings, 'settings-output-format', 'automatic');
    await settings.click('[data-settings-category="number"]');
    await settings.click('[data-setting-segment="decimalSeparator"] [data-value="comma"]');
    await app.main.waitFor(() => document.getElementById('result')?.textContent === '0,66666667');
    await settings.click('[data-settings-category="appearance"]');
    await settings.click('[data-setting-segment="theme"] [data-value="dark"]');
    await app.main.waitFor(() => document.documentElement.dataset.theme === 'dark');

    const stored = await storedPreferences(app, (preferences) => preferences.theme === 'dark');
    expect(stored).toMatchObject({
      precision: 8,
      output_format: 'automatic',
      decimal_separator: 'comma',
      theme: 'dark',
    });
    expect(await mainResult(app)).toBe('0,66666667');
  },
);

pageTest('"Reset all settings" asks for the terms again in the main window', async ({ launch }) => {
  const app = await launch({ seed: { preferences: { ...ACCEPTED, theme: 'dark' } } });
  expect(await app.main.evaluate(() => (document.getElementById('terms-dialog') as HTMLDialogElement).open)).toBe(
    false,
  );
  await app.main.invoke('show_settings_window', { category: null });
  const settings = await settingsOf(app);
  await settings.click('#reset-settings');
  await app.main.waitFor(() => (document.getElementById('terms-dialog') as HTMLDialogElement).open);
  const stored = await storedPreferences(app, (preferences) => preferences.accepted_terms_version === '');
  expect(stored.theme).toBe('system');
});

pageTest('a constant inserted from the browser lands in the Line-mode document', async ({ launch }) => {
  const app = await launch({ seed: { preferences: ACCEPTED } });
  await app.main.invoke('show_settings_window', { category: 'constants' });
  const settings = await settingsOf(app);
  await settings.waitFor(() => document.querySelectorAll('[data-constant-card]').length === 19);
  await settings.click('[data-constant-card="_h"] [data-insert-constant]');
  await expect.poll(() => app.hasPage('settings'), { timeout: 5000 }).toBe(false);
  await app.main.waitFor(() => document.getElementById('app-shell')?.dataset.mode === 'line');
  await app.main.waitFor(() => (document.getElementById('line-input') as HTMLTextAreaElement).value.includes('_h'));
  const saved = await waitFor(() => {
    const workspace = app.home.readWorkspace();
    return typeof workspace?.document === 'string' && workspace.document.includes('_h') ? workspace : undefined;
  });
  expect(saved.document).toContain('_h');
});

pageTest('"Reset everything" erases the work, and the open main window does not write it back', async ({ launch }) => {
  const app = await launch({
    seed: {
      preferences: { ...ACCEPTED, theme: 'dark' },
      workspace: { tape: [], memory: '', document: 'x = 12\n' },
    },
  });
  expect(await commit(app, '6*7')).toBe('42');
  await app.main.click('.memory-row [data-action="memory-add"]');
  await waitFor(() => app.home.readWorkspace()?.memory === '42');

  await app.main.invoke('show_settings_window', { category: 'account' });
  const settings = await settingsOf(app);
  await settings.click('#reset-everything');
  // The system's confirmation, accepted.
  await app.session.command('POST', '/alert/accept', {});
  await settings.waitFor(
    () => document.getElementById('settings-message')!.textContent === 'Tallora reset to a blank slate.',
  );
  await app.main.waitFor(() => (document.getElementById('terms-dialog') as HTMLDialogElement).open);
  await app.main.click('#terms-agree');
  // The gate closes with the next drawn frame; until then it holds the keys and the pointer.
  await app.main.waitFor(() => !(document.getElementById('terms-dialog') as HTMLDialogElement).open);

  // The main window's next save holds only what comes after the reset.
  expect(await commit(app, '1+1')).toBe('2');
  const workspace = await waitFor(() => {
    const stored = app.home.readWorkspace();
    return (stored?.tape as unknown[] | undefined)?.length === 1 ? stored : undefined;
  });
  expect(workspace).toMatchObject({ memory: '' });
  expect((workspace.tape as Array<Record<string, unknown>>)[0]).toMatchObject({ expression: '1+1' });
  expect(workspace.document).toBe(
    '# Notes and sums live together here\nsubtotal = 2450 + 1850\ntax = subtotal \u00d7 0.0825\nsubtotal + tax\n',
  );
});
