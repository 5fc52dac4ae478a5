// Saved files the start cannot use, saves that cannot be written, and the everyday actions that
// must keep or erase the user's work, on the real application: what stays on disk, byte for
// byte, and what the user is told.
import { mkdirSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { expect } from 'vitest';
import { currentTermsVersion } from '../src/shared/terms';
import {
  DEFAULT_STORED_PREFERENCES,
  display,
  dragKey,
  eventually,
  pageTest,
  waitFor,
  type App,
  type Page,
} from './support';
import { grabKey } from './support/other-clients';

const ACCEPTED = { accepted_terms_version: currentTermsVersion };
const KEPT = 'The next save keeps this file as';
const entry = (n: number) => ({
  expression: `${n}+${n}`,
  canonical: `${2 * n}`,
  displayed: `${2 * n}`,
  exact: true,
  rounded: false,
});
const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** The copies a save kept of `name`, with their bytes. */
function keptCopies(app: App, name: string): string[] {
  return readdirSync(app.home.dataFolder)
    .filter((file) => file.startsWith(`${name}.unreadable-`))
    .map((file) => readFileSync(join(app.home.dataFolder, file), 'utf8'));
}

/** The notice's text while it shows, else null. */
function shownNotice(page: Page): Promise<string | null> {
  return page.evaluate(() =>
    document.getElementById('notice')?.dataset.visible === 'true'
      ? document.getElementById('notice-text')!.textContent
      : null,
  );
}

/** Types and commits an expression; the typing is drawn before Return, or the last result could pass for this one. */
async function commit(app: App, expression: string): Promise<void> {
  await app.main.type(expression);
  await app.main.waitFor(() => document.getElementById('result')?.dataset.state === 'preview');
  await app.main.press('Enter');
  await app.main.waitFor(() => document.getElementById('result')?.dataset.state === 'committed');
}

async function settingsOn(app: App, category: string): Promise<Page> {
  await app.main.invoke('show_settings_window', { category });
  const settings = await app.page('settings');
  await settings.waitFor(() => !document.documentElement.hasAttribute('data-booting'));
  return settings;
}

const workspaceFaults: [string, string, RegExp][] = [
  [
    'damaged JSON',
    '{"version": 2, "tape": [{"expression": "6*7"',
    /^Tallora could not read its saved workspace: .+ The next save keeps this file as workspace\.json\.unreadable-<UTC date and time>\.$/,
  ],
  [
    'over 1,000 History entries',
    JSON.stringify({ version: 2, tape: Array.from({ length: 1001 }, (_, i) => entry(i)), memory: '7' }, null, 2),
    /^Tallora workspace history exceeds its safe size limit\. The next save keeps this file as workspace\.json\.unreadable-/,
  ],
  [
    "another release's version",
    JSON.stringify({ version: 3, tape: [entry(4)], memory: '9', notes: 'newer' }, null, 2),
    /^Tallora cannot read an unsupported workspace version\. The next save keeps this file as workspace\.json\.unreadable-/,
  ],
];

pageTest(
  'a workspace the start cannot use stays on disk until the user changes the work, and the notice says why',
  async ({ launch }) => {
    for (const [fault, text, message] of workspaceFaults) {
      const app = await launch({ seed: { preferences: ACCEPTED, workspace: text } });
      expect(await app.main.waitFor(() => document.getElementById('notice-text')?.textContent), fault).toMatch(message);
      expect(await shownNotice(app.main), fault).toMatch(message);

      // A setting changed is no change of the work: the file stays as it was.
      await app.main.press('Ctrl+Shift+T');
      await waitFor(() => app.home.readPreferences()?.theme === 'light', { message: 'the theme saved' });
      const settings = await settingsOn(app, 'workspace');
      expect(
        await settings.waitFor(() => document.getElementById('settings-workspace-error')!.textContent),
        fault,
      ).toMatch(message);
      await pause(500);
      expect(app.home.readDataFile('workspace.json'), fault).toBe(text);
      expect(keptCopies(app, 'workspace.json'), fault).toEqual([]);
      expect(await app.main.findAll('#history-list .history-item'), fault).toHaveLength(0);

      // The user's first calculation is saved; the unreadable bytes are kept beside it.
      await commit(app, '1+1');
      const saved = await waitFor(
        () => ((app.home.readWorkspace()?.tape as unknown[] | undefined)?.length === 1 ? true : undefined),
        {
          message: `${fault}: the calculation saved`,
        },
      );
      expect(saved).toBe(true);
      expect(keptCopies(app, 'workspace.json'), fault).toEqual([text]);
      await app.main.waitFor(() => document.getElementById('notice')?.dataset.visible === 'false');
      await settings.waitFor(() => document.getElementById('settings-workspace-error')!.textContent === '');
      await app.quit();
    }
  },
);

const preferencesFaults: [string, (defaults: Record<string, unknown>) => string, RegExp][] = [
  [
    'damaged JSON',
    () => '{"version": 7, "mode": "scientific", "theme": "da',
    /^Tallora could not read its saved settings: .+ The next save keeps this file as preferences\.json\.unreadable-<UTC date and time>\.$/,
  ],
  [
    "an older release's version",
    (defaults) => JSON.stringify({ ...defaults, version: 6, theme: 'dark' }, null, 2),
    /^Tallora cannot read an unsupported settings version\. The next save keeps this file as preferences\.json\.unreadable-/,
  ],
  [
    "a newer release's version",
    (defaults) => JSON.stringify({ ...defaults, version: 8, theme: 'dark', tint: 'amber' }, null, 2),
    /^Tallora cannot read an unsupported settings version\. The next save keeps/,
  ],
  [
    'one invalid value',
    (defaults) => JSON.stringify({ ...defaults, ...ACCEPTED, theme: 'dark', precision: 1 }, null, 2),
    /^Tallora settings contain an invalid value\. Reset the affected section and try again\. The next save keeps this file as preferences\.json\.unreadable-/,
  ],
];

pageTest(
  'preferences the start cannot use stay on disk behind the terms gate until the user agrees, and the notice says why',
  async ({ launch }) => {
    for (const [fault, make, message] of preferencesFaults) {
      const text = make({ ...DEFAULT_STORED_PREFERENCES });
      const app = await launch({
        seed: { preferences: text, workspace: { tape: [entry(1)], memory: '', document: 'a = 1\n' } },
      });
      expect(await app.main.waitFor(() => document.getElementById('notice-text')?.textContent), fault).toMatch(message);
      expect(await shownNotice(app.main), fault).toMatch(message);
      // Nothing usable was read: the page is on its defaults, behind the gate, and writes nothing.
      expect(
        await app.main.evaluate(() => (document.getElementById('terms-dialog') as HTMLDialogElement).open),
        fault,
      ).toBe(true);
      await pause(800);
      expect(app.home.readDataFile('preferences.json'), fault).toBe(text);
      expect(keptCopies(app, 'preferences.json'), fault).toEqual([]);

      await app.main.click('#terms-agree');
      await waitFor(() => app.home.readPreferences()?.accepted_terms_version === currentTermsVersion, {
        message: `${fault}: the agreement saved`,
      });
      expect(keptCopies(app, 'preferences.json'), fault).toEqual([text]);
      await app.main.waitFor(() => document.getElementById('notice')?.dataset.visible === 'false');
      await app.quit();
    }
  },
);

pageTest(
  'saves that fail are told once per run of failures, and a save that works again clears the notice',
  async ({ launch, makeHome }) => {
    const home = makeHome({ preferences: ACCEPTED, workspace: { tape: [entry(1)], memory: '', document: 'a = 1\n' } });
    const stored = home.readDataFile('workspace.json');
    const blocker = join(home.dataFolder, 'workspace.json.tmp');
    mkdirSync(join(blocker, 'in-the-way'), { recursive: true });
    const app = await launch({ home });
    const failed = /^Tallora could not save its workspace: /;
    // The start saves the workspace back: that first failure is shown.
    expect(
      await app.main.waitFor(
        () =>
          document.getElementById('notice')?.dataset.visible === 'true' &&
          document.getElementById('notice-text')?.textContent,
      ),
    ).toMatch(failed);
    const settings = await settingsOn(app, 'workspace');
    expect(await settings.waitFor(() => document.getElementById('settings-workspace-error')!.textContent)).toMatch(
      failed,
    );

    // Dismissed, it stays away while the failures go on: not once per calculation.
    await app.main.evaluate(() => document.getElementById('expression')!.focus());
    await app.main.press('Escape');
    await app.main.waitFor(() => document.getElementById('notice')?.dataset.visible === 'false');
    await commit(app, '2+2');
    await commit(app, '3+3');
    await pause(500);
    expect(await shownNotice(app.main)).toBeNull();
    expect(app.home.readDataFile('workspace.json')).toBe(stored);

    // Saving works again: the line clears; failing anew is told anew.
    rmSync(blocker, { recursive: true });
    await commit(app, '4+4');
    await waitFor(() => ((app.home.readWorkspace()?.tape as unknown[] | undefined)?.length === 4 ? true : undefined), {
      message: 'the four calculations saved',
    });
    await settings.waitFor(() => document.getElementById('settings-workspace-error')!.textContent === '');
    mkdirSync(join(blocker, 'in-the-way'), { recursive: true });
    await commit(app, '5+5');
    expect(
      await app.main.waitFor(
        () =>
          document.getElementById('notice')?.dataset.visible === 'true' &&
          document.getElementById('notice-text')?.textContent,
      ),
    ).toMatch(failed);
  },
);

pageTest('a setting that cannot be saved is told, and the next one saved takes the notice down', async ({ launch }) => {
  const app = await launch({ seed: { preferences: ACCEPTED } });
  const stored = app.home.readDataFile('preferences.json');
  const blocker = join(app.home.dataFolder, 'preferences.json.tmp');
  mkdirSync(join(blocker, 'in-the-way'), { recursive: true });
  await app.main.press('Ctrl+Shift+T');
  expect(await app.main.waitFor(() => document.getElementById('notice-text')?.textContent)).toMatch(
    /^Tallora could not save its settings: /,
  );
  expect(app.home.readDataFile('preferences.json')).toBe(stored);
  rmSync(blocker, { recursive: true });
  await app.main.press('Ctrl+Shift+T');
  await waitFor(() => app.home.readPreferences()?.theme === 'dark', { message: 'the theme saved' });
  await app.main.waitFor(() => document.getElementById('notice')?.dataset.visible === 'false');
});

pageTest(
  '"Reset everything" erases the work while another program holds the default shortcut, and says so only in the shortcut line',
  async ({ launch }) => {
    const app = await launch({
      seed: {
        preferences: { ...ACCEPTED, theme: 'dark', widget_shortcut: 'CmdOrCtrl+Alt+J' },
        workspace: { tape: [entry(1), entry(2)], memory: '42', document: 'x = 12\n', last_result_context: '4' },
      },
    });
    await grabKey(app, 'space', 'control', 'shift');
    const settings = await settingsOn(app, 'account');
    await settings.click('#reset-everything');
    await app.session.command('POST', '/alert/accept', {});
    await settings.waitFor(
      () => document.getElementById('settings-message')!.textContent === 'Tallora reset to a blank slate.',
    );
    const workspace = await waitFor(
      () => {
        const saved = app.home.readWorkspace();
        return saved?.memory === '' ? saved : undefined;
      },
      { message: 'the erased workspace', timeout: 5000 },
    ).catch((error: unknown) => {
      throw new Error(
        `${String(error)}\n${app.home.readDataFile('workspace.json')}\n${readdirSync(app.home.dataFolder).join(' ')}`,
      );
    });
    expect(workspace).toMatchObject({ tape: [], last_result_context: null });
    expect(workspace.document).toMatch(/^# Notes and sums live together here\n/);
    // The defaults are saved after the erased workspace, without waiting for it to be told.
    await eventually(() => app.home.readPreferences()).toMatchObject({
      theme: 'system',
      accepted_terms_version: '',
      widget_shortcut: 'CmdOrCtrl+Alt+J',
    });
    await settings.evaluate(() => document.querySelector<HTMLElement>('[data-settings-category="widget"]')!.click());
    expect(await settings.waitFor(() => document.getElementById('settings-widget-error')!.textContent)).toMatch(
      /already/i,
    );
    // The shortcut in force is still the one that works.
    await settings.evaluate(() => document.getElementById('settings-search')!.focus());
    await display.pressKeys('ctrl+alt+j');
    await app.windowOf('widget');
  },
);

pageTest('a cleared result stays cleared after a restart', async ({ launch }) => {
  const app = await launch({ seed: { preferences: ACCEPTED } });
  await commit(app, '6*7');
  await waitFor(() => app.home.readWorkspace()?.last_result_context === '42', { message: 'ans saved' });
  // Swiped down on "=": its alternate, clear-result.
  await dragKey(app, 'calculate', 0, 30);
  await app.main.waitFor(() => document.getElementById('status')?.textContent === 'Cleared');
  await waitFor(() => app.home.readWorkspace()?.last_result_context === null, { message: 'the cleared result saved' });
  await app.quit();

  const again = await launch({ home: app.home });
  await again.main.type('ans+1');
  await again.main.press('Enter');
  const outcome = await again.main.waitFor(() =>
    document.getElementById('result')?.dataset.state === 'committed'
      ? `= ${document.getElementById('result')!.textContent}`
      : document.getElementById('error-message')?.textContent || '',
  );
  expect(outcome).not.toBe('= 43');
});

pageTest(
  'behind the terms gate the main window takes no constant from the settings, which say the terms come first',
  async ({ launch }) => {
    const app = await launch({ seed: { workspace: { tape: [], memory: '', document: 'a = 1\n' } } });
    expect(await app.main.evaluate(() => (document.getElementById('terms-dialog') as HTMLDialogElement).open)).toBe(
      true,
    );
    const settings = await settingsOn(app, 'constants');
    await settings.waitFor(() => document.querySelectorAll('[data-constant-card]').length === 19);
    await settings.click('[data-constant-card="_c"] [data-insert-constant]');
    await settings.waitFor(
      () => document.getElementById('settings-message')!.textContent === 'Agree to the Terms in Tallora first.',
    );
    expect(await app.hasPage('settings')).toBe(true);

    // Asked all the same, through the native side, the main window does nothing.
    expect(await settings.invoke('insert_scientific_constant', { identifier: '_c' })).toMatchObject({ ok: true });
    await pause(800);
    expect(await app.main.evaluate(() => document.getElementById('app-shell')!.dataset.mode)).toBe('basic');
    expect(await app.main.evaluate(() => (document.getElementById('line-input') as HTMLTextAreaElement).value)).toBe(
      'a = 1\n',
    );
    expect(app.home.readWorkspace()?.document).toBe('a = 1\n');
  },
);
