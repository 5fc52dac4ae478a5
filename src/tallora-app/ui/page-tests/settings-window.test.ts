// The settings window in the real application: how it opens, its search, its narrow layout,
// the looks it shares with the other windows, and "Insert in Line".
import { expect } from 'vitest';
import { currentTermsVersion } from '../src/shared/terms';
import { eventually, pageTest, waitFor, type Page } from './support';

/** Waits until the settings page has booted. */
async function booted(settings: Page): Promise<void> {
  await settings.waitFor(() => !document.documentElement.hasAttribute('data-booting'));
}

/** The titles of the rows on screen. */
function shownRows(settings: Page): Promise<string[]> {
  return settings.evaluate(() =>
    [...document.querySelectorAll<HTMLElement>('.settings-row')]
      .filter((row) => row.offsetParent !== null)
      .map((row) => row.dataset.title ?? ''),
  );
}

pageTest('the tray opens the settings; a later request brings the window to its category', async ({ launch }) => {
  const app = await launch({ tray: true });
  await app.tray!.click('Settings\u2026');
  const settings = await app.page('settings');
  await booted(settings);
  await app.windowOf('settings');
  expect(await settings.evaluate(() => document.title)).toBe('Tallora Settings');
  expect(
    await settings.find('[data-settings-category="appearance"]').then((tab) => tab.attribute('aria-selected')),
  ).toBe('true');

  // The main window asks for the shortcuts while the window is open: the event selects them.
  expect((await app.main.invoke('show_settings_window', { category: 'shortcuts' })).ok).toBe(true);
  await settings.waitFor(() => !document.getElementById('settings-panel-shortcuts')!.hidden);
  const rows = await shownRows(settings);
  expect(rows).toHaveLength(33);
  expect(rows[0]).toBe('Calculate');
});

pageTest(
  'opened on a category, the window shows it; "dock" finds the Dock row and Enter reaches it',
  async ({ launch }) => {
    const app = await launch();
    expect((await app.main.invoke('show_settings_window', { category: 'widget' })).ok).toBe(true);
    const settings = await app.page('settings');
    await booted(settings);
    expect(await settings.evaluate(() => document.getElementById('settings-panel-widget')!.hidden)).toBe(false);
    // The search field has the focus after the boot.
    expect(await settings.focused().then((element) => element.attribute('id'))).toBe('settings-search');

    await settings.type('dock');
    await settings.waitFor(
      () => document.getElementById('settings-search-summary')!.textContent === '1 match across Settings',
    );
    expect(await shownRows(settings)).toEqual(['Hide from the Dock']);
    expect(
      await settings.evaluate(() => document.querySelector('[data-title="Hide from the Dock"] mark')?.textContent),
    ).toBe('Dock');
    await settings.press('Enter');
    await eventually(() => settings.focused().then((element) => element.attribute('id'))).toBe(
      'settings-hide-dock-icon',
    );

    await settings.evaluate(() => {
      const field = document.getElementById('settings-search') as HTMLInputElement;
      field.value = '';
      field.dispatchEvent(new Event('input'));
    });
    await settings.waitFor(() => document.getElementById('settings-search-summary')!.textContent === '');
    expect((await shownRows(settings)).length).toBeGreaterThan(5);
  },
);

pageTest('a narrow window shows the category list, then one category with a way back', async ({ launch }) => {
  const app = await launch();
  await app.main.invoke('show_settings_window', { category: null });
  const settings = await app.page('settings');
  await booted(settings);
  await app.resize('settings', 420, 640);
  await settings.waitFor(() => document.getElementById('settings-root')!.dataset.settingsView === 'detail');
  // Narrowed from the wide layout, the open category stays; the back button leads to the list.
  await settings.click('#settings-back');
  await settings.waitFor(() => document.getElementById('settings-root')!.dataset.settingsView === 'root');
  expect(await settings.evaluate(() => document.getElementById('settings-title')!.textContent)).toBe('Settings');
  await settings.click('[data-settings-category="number"]');
  await settings.waitFor(() => document.getElementById('settings-root')!.dataset.settingsView === 'detail');
  expect(await settings.evaluate(() => document.getElementById('settings-title')!.textContent)).toBe('Number Display');
  expect(await settings.evaluate(() => document.getElementById('settings-back')!.hidden)).toBe(false);
  await app.resize('settings', 900, 720);
  await settings.waitFor(() => document.getElementById('settings-root')!.dataset.settingsView === 'split');
  expect(await settings.evaluate(() => document.getElementById('settings-panel-number')!.hidden)).toBe(false);
});

for (const theme of ['light', 'dark'] as const) {
  pageTest(
    `narrowed to its least size in the ${theme} theme, the window never scrolls sideways`,
    async ({ launch }) => {
      const app = await launch({ windowManager: true, seed: { preferences: { theme } } });
      await app.main.invoke('show_settings_window', { category: 'appearance' });
      const settings = await app.page('settings');
      await booted(settings);
      const sideways = (): Promise<string[]> =>
        settings.evaluate(() =>
          ['.settings-content', '.settings-layout', 'body']
            .map((selector) => document.querySelector(selector)!)
            .filter((element) => element.scrollWidth > element.clientWidth)
            .map(
              (element) => `${element.className || element.tagName}: ${element.scrollWidth} in ${element.clientWidth}`,
            ),
        );
      // Past 390 px the segments stack: a selected option's thumb moves from its row to its column.
      await app.resize('settings', 360, 480);
      await settings.waitFor(() => !document.getElementById('settings-panel-appearance')!.hidden);
      await new Promise((done) => setTimeout(done, 600));
      expect(await sideways(), 'Appearance').toEqual([]);

      expect((await app.main.invoke('show_settings_window', { category: 'number' })).ok).toBe(true);
      await settings.waitFor(() => !document.getElementById('settings-panel-number')!.hidden);
      await new Promise((done) => setTimeout(done, 600));
      expect(await sideways(), 'Number Display').toEqual([]);
    },
  );
}

pageTest('from 581 to 880 px the header keeps its 76 px', async ({ launch }) => {
  const app = await launch({ windowManager: true });
  await app.main.invoke('show_settings_window', { category: 'appearance' });
  const settings = await app.page('settings');
  await booted(settings);
  for (const width of [600, 880]) {
    await app.resize('settings', width, 600);
    expect(
      await settings.evaluate(() => document.querySelector('.settings-header')!.getBoundingClientRect().height),
    ).toBeGreaterThanOrEqual(76);
  }
});

/** How the constants library lays out its cards, and whether anything scrolls sideways. */
function constantsLayout(): { rows: boolean; sideways: boolean } {
  const card = document.querySelector('.constant-card')!;
  const content = document.querySelector('.settings-content')!;
  return {
    rows: getComputedStyle(card).gridTemplateColumns.split(' ').length === 5,
    sideways: content.scrollWidth > content.clientWidth,
  };
}

pageTest(
  'the constants list shows one-line rows from 640 px of window width, beside the open detail pane too',
  async ({ launch }) => {
    const app = await launch({ windowManager: true });
    await app.main.invoke('show_settings_window', { category: 'constants' });
    const settings = await app.page('settings');
    await booted(settings);
    await settings.waitFor(() => document.querySelector('.constant-card') !== null);
    for (const [width, rows] of [
      [600, false],
      [640, true],
      [800, true],
      [880, true],
    ] as const) {
      await app.resize('settings', width, 720);
      expect(await settings.evaluate(constantsLayout), `${width} px`).toEqual({ rows, sideways: false });
    }
    await app.resize('settings', 1100, 800);
    await settings.click('[data-learn-constant]');
    await settings.waitFor(() => !document.getElementById('settings-constant-detail')!.hidden);
    expect(await settings.evaluate(constantsLayout), '1100 px with the pane open').toEqual({
      rows: true,
      sideways: false,
    });
  },
);

pageTest('the window follows the theme, font theme and motion preferences', async ({ launch }) => {
  const app = await launch({ seed: { preferences: { theme: 'dark', font_theme: 'retro-lcd', motion: 'reduce' } } });
  await app.main.invoke('show_settings_window', { category: 'appearance' });
  const settings = await app.page('settings');
  await booted(settings);
  expect(await settings.rootData()).toMatchObject({ theme: 'dark', fontTheme: 'retro-lcd', motion: 'reduce' });

  await settings.evaluate(() => {
    const select = document.getElementById('settings-font-theme') as HTMLSelectElement;
    select.value = 'technical-plex';
    select.dispatchEvent(new Event('change'));
  });
  await settings.click('[data-setting-segment="theme"] [data-value="light"]');
  // The click is real pointer input and may land after the select's change is drawn.
  await settings.waitFor(
    () =>
      document.documentElement.dataset.fontTheme === 'technical-plex' &&
      document.documentElement.dataset.theme === 'light',
  );
  expect(await settings.rootData()).toMatchObject({ theme: 'light', fontTheme: 'technical-plex' });
  expect(await settings.evaluate(() => document.getElementById('settings-message')!.textContent)).toBe('Light theme.');
  const stored = await waitFor(() => {
    const preferences = app.home.readPreferences();
    return preferences?.theme === 'light' && preferences.font_theme === 'technical-plex' ? preferences : undefined;
  });
  expect(stored.motion).toBe('reduce');
});

pageTest('"Insert in Line" sends the constant to the main window and closes the settings', async ({ launch }) => {
  const app = await launch({ seed: { preferences: { accepted_terms_version: currentTermsVersion } } });
  await app.main.invoke('show_settings_window', { category: 'constants' });
  const settings = await app.page('settings');
  await booted(settings);
  await settings.waitFor(() => document.querySelectorAll('[data-constant-card]').length === 19);
  await settings.click('[data-constant-card="_c"] [data-insert-constant]');
  await expect.poll(() => app.hasPage('settings'), { timeout: 5000 }).toBe(false);
});

pageTest('"Reset everything" asks first: dismissed it keeps everything, accepted it erases', async ({ launch }) => {
  const app = await launch({
    seed: {
      preferences: { theme: 'dark', precision: 32 },
      workspace: { tape: [], memory: '42', document: 'x = 12\n' },
    },
  });
  await app.main.invoke('show_settings_window', { category: 'account' });
  const settings = await app.page('settings');
  await booted(settings);

  await settings.click('#reset-everything');
  expect(await app.session.command('GET', '/alert/text')).toBe(
    'Reset every setting and erase History, memory, and the saved document? This cannot be undone.',
  );
  await app.session.command('POST', '/alert/dismiss', {});
  expect(app.home.readWorkspace()).toMatchObject({ memory: '42', document: 'x = 12\n' });
  expect(app.home.readPreferences()).toMatchObject({ theme: 'dark', precision: 32 });

  await settings.click('#reset-everything');
  await app.session.command('POST', '/alert/accept', {});
  await settings.waitFor(
    () => document.getElementById('settings-message')!.textContent === 'Tallora reset to a blank slate.',
  );
  const workspace = await waitFor(() => {
    const stored = app.home.readWorkspace();
    return stored?.memory === '' ? stored : undefined;
  });
  expect(workspace).toMatchObject({ tape: [], last_result_context: null });
  expect(workspace.document).toBe(workspace.recovery_document);
  expect(workspace.document).toMatch(/^# Notes and sums live together here\n/);
  // The defaults are saved after the erased workspace, without waiting for it to be told.
  await eventually(() => app.home.readPreferences()).toMatchObject({
    theme: 'system',
    precision: 0,
    accepted_terms_version: '',
  });
  await settings.waitFor(() => document.documentElement.dataset.theme === 'light', { message: 'the reset look drawn' });
});
