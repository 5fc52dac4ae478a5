// The main window's start in the real application: what the native side has stored reaches
// the page, the terms gate, the first start's files, and restarts that keep the user's work.
import { expect } from 'vitest';
import { currentTermsVersion } from '../src/shared/terms';
import { eventually, pageTest, waitFor, type App, type StoredRecord } from './support';

/** The text of an element as the page holds it. */
function textOf(app: App, css: string): Promise<string> {
  return app.main.evaluate((selector: string) => document.querySelector(selector)?.textContent ?? '', css);
}

function hiddenOf(app: App, css: string): Promise<boolean> {
  return app.main.evaluate((selector: string) => (document.querySelector(selector) as HTMLElement).hidden, css);
}

const TERMS = currentTermsVersion;
const ACCEPTED = { accepted_terms_version: TERMS };

const entry = (n: number) => ({
  expression: `${n}+${n}`,
  canonical: `${2 * n}`,
  displayed: `${2 * n}`,
  exact: true,
  rounded: false,
});

function shellData(app: App): Promise<Record<string, string>> {
  return app.main.evaluate(() => ({ ...document.getElementById('app-shell')!.dataset }) as Record<string, string>);
}

function expressionValue(app: App): Promise<string> {
  return app.main.evaluate(() => (document.getElementById('expression') as HTMLTextAreaElement).value);
}

pageTest(
  'a first start: the terms gate holds every key until agreed, then 1/3 is calculated and saved',
  async ({ launch }) => {
    const app = await launch();
    // Nothing was saved: the page seeds both files, the sample document and an empty tape.
    const first = await waitFor(() => app.home.readWorkspace(), { message: 'the first workspace' });
    expect(first).toMatchObject({ tape: [], memory: '' });
    expect(first.document).toBe(
      '# Notes and sums live together here\nsubtotal = 2450 + 1850\ntax = subtotal × 0.0825\nsubtotal + tax\n',
    );
    expect(app.home.readPreferences()).toMatchObject({ accepted_terms_version: '' });

    expect(await app.main.evaluate(() => (document.getElementById('terms-dialog') as HTMLDialogElement).open)).toBe(
      true,
    );
    await app.main.press('Escape');
    await app.main.type('12');
    expect(await app.main.evaluate(() => (document.getElementById('terms-dialog') as HTMLDialogElement).open)).toBe(
      true,
    );
    expect(await expressionValue(app)).toBe('');

    await app.main.click('#terms-agree');
    await app.main.waitFor(() => !(document.getElementById('terms-dialog') as HTMLDialogElement).open);
    await waitFor(() => app.home.readPreferences()?.accepted_terms_version === TERMS, {
      message: 'the agreed version saved',
    });

    await app.main.type('1/3');
    await app.main.press('Enter');
    await app.main.waitFor(() => document.getElementById('result')?.dataset.state === 'committed');
    expect(await textOf(app, '#result')).toBe('0.3333333333');
    expect(await textOf(app, '#ambient-precision')).toBe('EXACT');
    const saved = await waitFor(
      () => {
        const workspace = app.home.readWorkspace();
        return (workspace?.tape as unknown[] | undefined)?.length === 1 ? workspace : undefined;
      },
      { message: 'the commit saved' },
    );
    expect(saved!.tape).toEqual([
      { expression: '1/3', canonical: '1/3', displayed: '0.3333333333', exact: true, rounded: true },
    ]);
  },
);

pageTest('the stored preferences and workspace reach the page at its start', async ({ launch }) => {
  const tape = [entry(2), entry(1)];
  const app = await launch({
    seed: {
      preferences: {
        ...ACCEPTED,
        theme: 'dark',
        font_theme: 'retro-lcd',
        motion: 'reduce',
        density: 'compact',
        mode: 'scientific',
        large_display: true,
        history_collapsed: true,
        angle_unit: 'degrees',
      },
      workspace: { tape, memory: '42', document: 'x = 2\n', last_result_context: '4' },
    },
  });
  expect(await app.main.rootData()).toMatchObject({
    theme: 'dark',
    fontTheme: 'retro-lcd',
    motion: 'reduce',
    os: 'linux',
  });
  expect(await shellData(app)).toMatchObject({
    mode: 'scientific',
    density: 'compact',
    largeDisplay: 'true',
    historyCollapsed: 'true',
    toolsCollapsed: 'false',
  });
  const items = await app.main.findAll('#history-list .history-item');
  expect(await Promise.all(items.map((item) => item.attribute('data-history')))).toEqual(['0', '1']);
  expect(await items[0]!.attribute('aria-label')).toBe('Recall 2+2, result 4');
  expect(await hiddenOf(app, '#ambient-memory')).toBe(false);
  expect(await textOf(app, '#ambient-angle')).toBe('DEG');
  expect(await app.main.find('#mode-scientific').then((radio) => radio.attribute('aria-checked'))).toBe('true');
});

pageTest('files changed on disk between two starts are what the next start shows', async ({ launch }) => {
  const app = await launch({
    seed: { preferences: { ...ACCEPTED, theme: 'light' }, workspace: { tape: [entry(1)], document: 'a = 1\n' } },
  });
  expect(await shellData(app)).toMatchObject({ mode: 'basic' });
  expect(await app.main.findAll('#history-list .history-item')).toHaveLength(1);
  await app.quit();

  // The page is served with what the files hold when it is asked for; a document may hold
  // markup that would end the block it travels in.
  const document = '# </script><script>document.title = "taken"</script> <!--\nb = 2\n';
  app.home.writeDataFile(
    'preferences.json',
    JSON.stringify({ ...app.home.readPreferences(), theme: 'dark', mode: 'line', font_theme: 'technical-plex' }),
  );
  app.home.writeDataFile(
    'workspace.json',
    JSON.stringify({ ...app.home.readWorkspace(), tape: [entry(3), entry(2)], memory: '7', document }),
  );
  const again = await launch({ home: app.home });
  expect(await again.main.rootData()).toMatchObject({ theme: 'dark', fontTheme: 'technical-plex' });
  expect(await shellData(again)).toMatchObject({ mode: 'line' });
  expect(
    await again.main.evaluate(() => (window.document.getElementById('line-input') as HTMLTextAreaElement).value),
  ).toBe(document);
  expect(await again.main.evaluate(() => window.document.title)).toBe('Tallora');
  const items = await again.main.findAll('#history-list .history-item');
  expect(await items[0]!.attribute('aria-label')).toBe('Recall 3+3, result 6');
  expect(items).toHaveLength(2);
});

pageTest('the root follows the preferences as they change, here and from another window', async ({ launch }) => {
  const app = await launch({ seed: { preferences: { ...ACCEPTED, theme: 'light' } } });
  expect(await app.main.rootData()).toMatchObject({ theme: 'light', fontTheme: 'veloma', motion: 'system' });

  await app.main.press('Ctrl+Shift+T');
  await app.main.waitFor(() => document.documentElement.dataset.theme === 'dark', { message: 'the dark theme drawn' });
  await waitFor(() => app.home.readPreferences()?.theme === 'dark', { message: 'the theme saved' });

  // Saved by the settings window: the native side tells every window.
  await app.main.invoke('show_settings_window', { category: 'appearance' });
  const settings = await app.page('settings');
  const stored = { ...app.home.readPreferences(), font_theme: 'technical-plex', motion: 'full', density: 'compact' };
  expect(await settings.invoke('save_preferences', { preferences: stored })).toMatchObject({ ok: true });
  await app.main.waitFor(() => document.documentElement.dataset.fontTheme === 'technical-plex');
  expect(await app.main.rootData()).toMatchObject({ theme: 'dark', motion: 'full' });
  expect(await shellData(app)).toMatchObject({ density: 'compact' });
});

pageTest('a notice says what has no place of its own, and Escape hides it', async ({ launch }) => {
  const app = await launch({ seed: { preferences: ACCEPTED } });
  await app.main.type('12');
  await app.main.waitFor(() => (document.getElementById('expression') as HTMLTextAreaElement).value === '12');
  await app.main.press('Ctrl+Shift+Y');
  expect(
    await app.main.waitFor(
      () =>
        document.getElementById('notice')?.dataset.visible === 'true' &&
        document.getElementById('notice-text')?.textContent,
    ),
  ).toBe('Line mode only');
  // The notice shows at once; the status line with the next drawn frame.
  await eventually(() => app.main.evaluate(() => document.getElementById('status')?.textContent)).toBe(
    'Line mode only',
  );
  await app.main.press('Escape');
  await app.main.waitFor(() => document.getElementById('notice')?.dataset.visible === 'false');
  // Only the notice went: the expression typed before it stays.
  expect(await app.main.evaluate(() => (document.getElementById('expression') as HTMLTextAreaElement).value)).toBe(
    '12',
  );
});

pageTest(
  'unsaved Line-mode work is reopened with a notice, on every start; a saved document alone opens quietly',
  async ({ launch }) => {
    const app = await launch({
      seed: {
        preferences: ACCEPTED,
        workspace: { document: 'a = 1', recovery_document: 'a = 2', recovery_updated_at: '2026-12-01T10:00:00.000Z' },
      },
    });
    expect(
      await app.main.waitFor(
        () =>
          document.getElementById('notice')?.dataset.visible === 'true' &&
          document.getElementById('notice-text')?.textContent,
      ),
    ).toBe('Unsaved work restored');
    await app.main.press('Ctrl+3');
    await app.main.waitFor(
      () => (document.getElementById('line-input') as HTMLTextAreaElement | null)?.value === 'a = 2',
    );
    await app.quit();

    const again = await launch({ home: app.home });
    expect(await again.main.waitFor(() => document.getElementById('notice-text')?.textContent)).toBe(
      'Unsaved work restored',
    );
    await again.quit();

    const quiet = await launch({
      seed: { preferences: ACCEPTED, workspace: { document: 'a = 1', recovery_document: null } },
    });
    expect(await quiet.main.evaluate(() => document.getElementById('notice')?.dataset.visible)).toBe('false');
    expect(await quiet.main.evaluate(() => document.getElementById('status')?.textContent)).not.toBe(
      'Unsaved work restored',
    );
  },
);

pageTest(
  'below the wide layout Ctrl+H opens the History drawer; below the medium one Ctrl+B says so',
  async ({ launch }) => {
    const app = await launch({ seed: { preferences: ACCEPTED, mainWindowSize: { width: 800, height: 700 } } });
    await app.main.press('Ctrl+H');
    await app.main.waitFor(() => document.getElementById('app-shell')?.dataset.historyDrawer === 'true');
    await eventually(() => app.main.evaluate(() => document.getElementById('status')?.textContent)).toBe(
      'History opened',
    );
    // The drawer is not the pane: the saved layout stays as it was.
    expect(app.home.readPreferences()?.history_collapsed).toBe(false);
    await app.main.press('Escape');
    await app.main.waitFor(() => document.getElementById('app-shell')?.dataset.historyDrawer === 'false');

    await app.resize('main', 500, 700);
    await app.main.press('Ctrl+B');
    expect(
      await app.main.waitFor(
        () =>
          document.getElementById('notice')?.dataset.visible === 'true' &&
          document.getElementById('notice-text')?.textContent,
      ),
    ).toBe('Window too narrow');
    expect(app.home.readPreferences()?.tools_collapsed).toBe(false);
  },
);

pageTest('saved documents stay as saved under a comma decimal separator', async ({ launch }) => {
  const stored = 'subtotal = 2450\ntax = subtotal × 0.0825\n';
  const app = await launch({
    seed: {
      preferences: {
        ...ACCEPTED,
        decimal_separator: 'comma',
        grouping_separator: 'period',
        mode: 'line',
        document_recovery: false,
      },
      workspace: { document: stored, memory: '' },
    },
  });
  const shown = await app.main.evaluate(() => (document.getElementById('line-input') as HTMLTextAreaElement).value);
  expect(shown).toBe('subtotal = 2.450\ntax = subtotal × 0,0825\n');
  // The start saves the workspace back; its document is the one it read.
  await app.main.press('Ctrl+1');
  await app.main.type('1+1');
  await app.main.press('Enter');
  const saved = await waitFor(
    () => {
      const workspace = app.home.readWorkspace();
      return (workspace?.tape as unknown[] | undefined)?.length === 1 ? workspace : undefined;
    },
    { message: 'the commit saved' },
  );
  expect(saved!.document).toBe(stored);
});

pageTest('a restart keeps a 50-entry tape, the memory and ans', async ({ launch, makeHome }) => {
  const tape = Array.from({ length: 50 }, (_, i) => entry(50 - i));
  const home = makeHome({
    preferences: ACCEPTED,
    workspace: { tape, memory: '7', document: 'a = 1\n', last_result_context: '5/2' },
  });
  const app = await launch({ home });
  expect(await app.main.findAll('#history-list .history-item')).toHaveLength(50);
  await app.quit();
  const kept: StoredRecord = app.home.readWorkspace()!;
  expect(kept).toMatchObject({ tape, memory: '7', document: 'a = 1\n', last_result_context: '5/2' });

  const again = await launch({ home });
  expect(await again.main.findAll('#history-list .history-item')).toHaveLength(50);
  await again.main.type('ans*2');
  await again.main.press('Enter');
  await again.main.waitFor(() => document.getElementById('result')?.textContent === '5');
});
