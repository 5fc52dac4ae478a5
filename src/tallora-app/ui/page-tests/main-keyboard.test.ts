// The main window through the keyboard alone: every shortcut reaches its action, and Escape
// closes what is open, innermost first.
import { expect } from 'vitest';
import { currentTermsVersion } from '../src/shared/terms';
import { eventually, pageTest, waitFor, type App } from './support';

const ACCEPTED = { accepted_terms_version: currentTermsVersion };

/** What the page shows that the shortcuts change. */
interface Seen {
  expression: string;
  result: string;
  mode: string;
  tools: string;
  history: string;
  drawer: string;
  memory: boolean;
  complex: boolean;
  theme: string;
  sound: string;
  clearDialog: boolean;
  status: string;
}

function seen(app: App): Promise<Seen> {
  return app.main.evaluate(() => {
    const byId = (id: string) => document.getElementById(id)!;
    const shell = byId('app-shell').dataset;
    return {
      expression: (byId('expression') as HTMLTextAreaElement).value,
      result: byId('result').textContent ?? '',
      mode: shell.mode ?? '',
      tools: shell.toolsCollapsed ?? '',
      history: shell.historyCollapsed ?? '',
      drawer: shell.historyDrawer ?? '',
      memory: !byId('ambient-memory').hidden,
      complex: !byId('ambient-complex').hidden,
      theme: document.documentElement.dataset.theme ?? '',
      sound: byId('toggle-sound').getAttribute('aria-pressed') ?? '',
      clearDialog: (byId('clear-history-dialog') as HTMLDialogElement).open,
      status: byId('status').textContent ?? '',
    };
  });
}

/** One shortcut: what is typed first, the chord, and what must be seen afterwards. */
interface Row {
  chord: string;
  typed?: string;
  expect: Partial<Seen>;
}

const rows: Row[] = [
  { typed: '6*7', chord: 'Enter', expect: { result: '42', expression: '' } },
  { typed: '2+3', chord: '=', expect: { result: '5' } },
  { typed: '12', chord: 'Backspace', expect: { expression: '1' } },
  { typed: '12', chord: 'Escape', expect: { expression: '', status: 'Input cleared' } },
  { typed: '5', chord: 'Alt+0', expect: { expression: '500' } },
  { typed: '5', chord: 'Ctrl+0', expect: { expression: '5,000' } },
  { chord: 'Alt+7', expect: { expression: 'sin(' } },
  { chord: 'Ctrl+7', expect: { expression: 'asin(' } },
  { typed: '12', chord: 'Ctrl+L', expect: { expression: '' } },
  { typed: '1+2', chord: 'Ctrl+9', expect: { expression: '(1+2)' } },
  { typed: '1+2', chord: 'Ctrl+.', expect: { expression: '(1+2)' } },
  { typed: '9', chord: 'Enter', expect: { result: '9' } },
  { chord: 'Ctrl+Alt+S', expect: { memory: true, status: 'Saved to memory' } },
  { chord: 'Ctrl+M', expect: { expression: '9', status: 'Memory recalled' } },
  { chord: 'Ctrl+Shift+M', expect: { memory: false, status: 'Memory cleared' } },
  { chord: 'Ctrl+Alt+=', expect: { memory: true, status: 'Saved to memory' } },
  { chord: 'Ctrl+Alt+-', expect: { memory: true } },
  { chord: 'Ctrl+Shift+L', expect: { memory: false, result: '0', status: 'Memory cleared' } },
  { chord: 'Ctrl+2', expect: { mode: 'scientific' } },
  { chord: 'Ctrl+3', expect: { mode: 'line' } },
  { chord: 'Ctrl+1', expect: { mode: 'basic' } },
  { chord: 'Ctrl+K', expect: { complex: true, status: 'Complex on' } },
  { chord: 'Ctrl+Shift+C', expect: { complex: false, status: 'Complex off' } },
  { chord: 'Ctrl+H', expect: { history: 'true', status: 'History hidden' } },
  { chord: 'Ctrl+H', expect: { history: 'false' } },
  { chord: 'Ctrl+B', expect: { tools: 'true', status: 'Tools hidden' } },
  { chord: 'Ctrl+Alt+T', expect: { tools: 'false' } },
  { chord: 'Ctrl+Shift+T', expect: { theme: 'light', status: 'Light theme' } },
  { chord: 'Ctrl+Shift+T', expect: { theme: 'dark', status: 'Dark theme' } },
  { chord: 'Ctrl+Shift+S', expect: { sound: 'false', status: 'Key sound off' } },
  { typed: '4', chord: 'Enter', expect: { result: '4' } },
  { chord: 'Ctrl+Meta+C', expect: { status: 'Copied' } },
  { chord: 'Ctrl+Shift+Y', expect: { status: 'Line mode only' } },
  { chord: 'Ctrl+Shift+X', expect: { clearDialog: true } },
];

pageTest('every shortcut of the main window reaches its action', async ({ launch }) => {
  const app = await launch({ seed: { preferences: { ...ACCEPTED, theme: 'system' } } });
  for (const row of rows) {
    // Each row starts from an empty expression; results, memory and settings carry over.
    await app.main.press('Escape');
    // The row's start drawn first, or what the chord is to change could show before it acted.
    const typed = (row.typed ?? '').replaceAll('*', '×');
    if (row.typed) await app.main.type(row.typed);
    await app.main.waitFor(
      (wanted: string) => (document.getElementById('expression') as HTMLTextAreaElement).value === wanted,
      [typed],
      { message: `the row's start, ${JSON.stringify(typed)}` },
    );
    await app.main.press(row.chord);
    let last: Seen | undefined;
    const matches = async (): Promise<boolean> => {
      last = await seen(app);
      return Object.entries(row.expect).every(([key, value]) => last![key as keyof Seen] === value);
    };
    await waitFor(matches, { message: `${row.chord} after ${row.typed ?? 'nothing'}` }).catch(() => undefined);
    expect(last, `${row.chord} after ${row.typed ?? 'nothing'}`).toMatchObject(row.expect);
  }

  // The clear-history confirmation answers its own keys; settings open in their window.
  await app.main.press('Escape');
  await app.main.waitFor(() => !(document.getElementById('clear-history-dialog') as HTMLDialogElement).open);
  await app.main.press('Ctrl+,');
  const settings = await app.page('settings');
  expect(await settings.evaluate(() => document.title)).toBe('Tallora Settings');
});

pageTest('F1 opens the settings window', async ({ launch }) => {
  const app = await launch({ seed: { preferences: ACCEPTED } });
  await app.main.press('F1');
  const settings = await app.page('settings');
  expect(await settings.evaluate(() => document.title)).toBe('Tallora Settings');
});

pageTest(
  'Escape closes the information panel, then the History drawer, then clears the expression',
  async ({ launch }) => {
    const app = await launch({ seed: { preferences: ACCEPTED, mainWindowSize: { width: 800, height: 700 } } });
    await app.main.type('12');
    await app.main.click('#open-info');
    await app.main.press('Ctrl+H');
    const infoHidden = () => app.main.find('#info-panel').then((panel) => panel.property('hidden'));
    await eventually(() => seen(app)).toMatchObject({ drawer: 'true', expression: '12' });
    await eventually(infoHidden).toBe(false);

    await app.main.press('Escape');
    await eventually(infoHidden).toBe(true);
    expect(await seen(app)).toMatchObject({ drawer: 'true', expression: '12' });

    await app.main.press('Escape');
    await eventually(() => seen(app)).toMatchObject({ drawer: 'false', expression: '12' });
    await eventually(() => app.main.evaluate(() => document.activeElement?.id)).toBe('open-history');

    await app.main.click('#expression');
    await app.main.press('Escape');
    await eventually(() => seen(app)).toMatchObject({ expression: '' });
  },
);

pageTest('Escape closes the More sheet and the unit converter without touching the expression', async ({ launch }) => {
  const app = await launch({ seed: { preferences: ACCEPTED, mainWindowSize: { width: 480, height: 700 } } });
  await app.main.type('12');
  await app.main.click('#open-more');
  await app.main.waitFor(() => (document.getElementById('more-dialog') as HTMLDialogElement).open);
  await app.main.press('Escape');
  await app.main.waitFor(() => !(document.getElementById('more-dialog') as HTMLDialogElement).open);
  await eventually(() => app.main.evaluate(() => document.activeElement?.id)).toBe('open-more');

  await app.main.click('#open-more');
  // The sheet slides in: a click on one of its items before it stands still lands beside it.
  await app.main.waitFor(
    () =>
      (document.getElementById('more-dialog') as HTMLDialogElement).open &&
      document.getAnimations().every((animation) => animation.playState !== 'running'),
  );
  await app.main.click('[data-more="units"]');
  await app.main.waitFor(() => (document.getElementById('units-dialog') as HTMLDialogElement).open);
  await app.main.press('Escape');
  await app.main.waitFor(() => !(document.getElementById('units-dialog') as HTMLDialogElement).open);
  expect(await seen(app)).toMatchObject({ expression: '12' });
});
