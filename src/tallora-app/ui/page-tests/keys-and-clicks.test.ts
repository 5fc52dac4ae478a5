// The main window under a real keyboard and pointer: keys pressed and clicks made through the
// X server, as WebKitGTK receives them from a user's hands (WebDriver's clicks do not focus and
// its modifier flags are its own).
import { expect } from 'vitest';
import { currentTermsVersion } from '../src/shared/terms';
import { display, eventually, pageTest, waitFor, type App, type LaunchOptions } from './support';

const AGREED = { accepted_terms_version: currentTermsVersion, key_sound: false, theme: 'system' };

/** Launches with openbox, at a size that shows both panes, and answers once the editor has the keys. */
async function launchWide(
  launch: (options: LaunchOptions) => Promise<App>,
  preferences: object,
  text = '',
): Promise<App> {
  const app = await launch({
    windowManager: true,
    seed: {
      preferences: { ...AGREED, ...preferences },
      workspace: { document: text },
      mainWindowSize: { width: 1180, height: 860 },
    },
  });
  await app.main.waitFor(
    () => document.hasFocus() && ['expression', 'line-input'].includes(document.activeElement?.id ?? ''),
  );
  return app;
}

const expressionIs = (app: App, text: string) =>
  app.main.waitFor(
    (wanted: string) => (document.getElementById('expression') as HTMLTextAreaElement).value === wanted,
    [text],
    { message: `the expression ${text}` },
  );

/** Presses Return through X and answers the committed result. */
async function commitWithReturn(app: App): Promise<string> {
  await display.pressKeys('Return');
  return String(
    await app.main.waitFor(
      () => {
        const result = document.getElementById('result');
        return result?.dataset.state === 'committed' && result.textContent;
      },
      { message: 'a committed result' },
    ),
  );
}

/** What the header, pane and display buttons switch. */
const switches = (app: App) =>
  app.main.evaluate(() => {
    const shell = document.getElementById('app-shell')!.dataset;
    return {
      theme: document.documentElement.dataset.theme ?? '',
      themeSetting: document.getElementById('theme')!.getAttribute('aria-label') ?? '',
      sound: document.getElementById('toggle-sound')!.getAttribute('aria-pressed'),
      tools: shell.toolsCollapsed,
      history: shell.historyCollapsed,
      complex: document.getElementById('complex-mode')!.getAttribute('aria-pressed'),
    };
  });

const statusText = (app: App) => app.main.evaluate(() => document.getElementById('status')?.textContent ?? '');

pageTest('the chords the shortcut list writes with Super and with + work from the X keyboard', async ({ launch }) => {
  const app = await launchWide(launch, { mode: 'basic' });
  await display.typeText('6*7');
  await expressionIs(app, '6×7');
  expect(await commitWithReturn(app)).toBe('42');

  await display.pressKeys('ctrl+super+c');
  await app.main.waitFor(() => document.getElementById('status')?.textContent === 'Copied', { message: 'Copied' });
  // What the clipboard holds comes back with Ctrl+V: after a result, the pasted text starts afresh.
  await display.pressKeys('ctrl+v');
  await expressionIs(app, '42');

  // "Ctrl Alt +": the + typed with the Shift a US keyboard needs for it.
  await display.pressKeys('ctrl+l');
  await display.pressKeys('ctrl+alt+plus');
  await app.main.waitFor(() => !document.getElementById('ambient-memory')!.hidden, { message: 'the memory badge' });
  await eventually(() => statusText(app)).toBe('Saved to memory');
});

pageTest(
  'after a click on a header, pane or display button, typing and Return go to the editor',
  async ({ launch }) => {
    const app = await launchWide(launch, { mode: 'scientific' }, 'a = 2');
    // Each button, what shows that its click acted, and what is typed afterwards.
    type Switches = Awaited<ReturnType<typeof switches>>;
    const rows: [string, (before: Switches) => Promise<boolean>, string, string, string][] = [
      ['#theme', async (before) => (await switches(app)).themeSetting !== before.themeSetting, '58', '58', '58'],
      ['#toggle-sound', async (before) => (await switches(app)).sound !== before.sound, '2+3', '2+3', '5'],
      ['#copy-result', async () => (await statusText(app)) === 'Copied', '4*4', '4×4', '16'],
      ['#complex-mode', async (before) => (await switches(app)).complex !== before.complex, '2+3', '2+3', '5'],
      ['#toggle-tools', async (before) => (await switches(app)).tools !== before.tools, '9-1', '9-1', '8'],
      ['#toggle-history', async (before) => (await switches(app)).history !== before.history, '7', '7', '7'],
    ];
    for (const [control, acted, typed, shown, result] of rows) {
      const before = await switches(app);
      await app.clickWithPointer('main', control);
      await eventually(() => acted(before), { message: `${control} acted` }).toBe(true);
      const afterClick = await switches(app);
      await display.typeText(typed);
      await expressionIs(app, shown);
      expect(await commitWithReturn(app), `Return after ${control}`).toBe(result);
      // Return committed the expression; it did not press the button again.
      expect(await switches(app), `${control} after Return`).toEqual(afterClick);
    }

    // Line mode: the document takes the keys after a click on the theme button, and Return is its new line.
    await app.clickWithPointer('main', '#mode-line');
    await app.main.waitFor(() => document.activeElement?.id === 'line-input');
    const beforeTheme = await switches(app);
    await app.clickWithPointer('main', '#theme');
    await eventually(async () => (await switches(app)).themeSetting !== beforeTheme.themeSetting, {
      message: 'the theme button acted',
    }).toBe(true);
    await display.pressKeys('Return');
    await display.typeText('a*3');
    await app.main.waitFor(
      () => (document.getElementById('line-input') as HTMLTextAreaElement).value === 'a = 2\na×3',
      { message: 'the typed line in the document' },
    );
    await app.main.waitFor(() => document.querySelectorAll('#line-gutter .line-value')[1]?.textContent === '6');

    // The converter: after a click on Swap, the amount field still takes the keys.
    await app.clickWithPointer('main', '[data-tool="units"]');
    await app.main.waitFor(() => document.activeElement?.id === 'units-value');
    await app.clickWithPointer('main', '#units-swap');
    await app.main.waitFor(() => document.getElementById('units-expression')?.textContent === '1 × mi to km');
    await display.pressKeys('ctrl+a');
    await display.typeText('5');
    await app.main.waitFor(() => document.getElementById('units-expression')?.textContent === '5 × mi to km', {
      message: 'the amount typed after Swap',
    });
    // Closed, the converter gives the keys back to the editor it took them from.
    await display.pressKeys('Escape');
    await app.main.waitFor(() => document.activeElement?.id === 'line-input');

    // The keyboard still reaches every button: Shift+Tab to the theme button, then Return and Space press it.
    // An X key reaches the page some time after xdotool returns: each press is awaited until the
    // focus has moved, or the next could be pressed past the button.
    const focusedElement = () =>
      app.main.evaluate(() => {
        const active = document.activeElement;
        if (!active) return '';
        const marked = active as HTMLElement & { shiftTabMark?: number };
        marked.shiftTabMark ??= Math.random();
        return `${active.id}#${marked.shiftTabMark}`;
      });
    for (let presses = 0; presses < 30; presses += 1) {
      const before = await focusedElement();
      if (before.startsWith('theme#')) break;
      await display.pressKeys('shift+Tab');
      // Out of the page and back (past its first element) the focus may stay put for a press.
      await waitFor(async () => (await focusedElement()) !== before, { timeout: 3000 }).catch(() => undefined);
    }
    expect(await app.main.evaluate(() => document.activeElement?.id)).toBe('theme');
    for (const key of ['Return', 'space']) {
      const before = await switches(app);
      await display.pressKeys(key);
      await eventually(async () => (await switches(app)).themeSetting !== before.themeSetting, { message: key }).toBe(
        true,
      );
      expect(await app.main.evaluate(() => document.activeElement?.id)).toBe('theme');
    }
  },
);

pageTest(
  '"Enable Complex mode" is offered where complex mode solves the failure, and its click solves it',
  async ({ launch }) => {
    const app = await launchWide(launch, { mode: 'scientific', angle_unit: 'radians' });
    const chip = () =>
      app.main.evaluate(() => {
        const button = document.getElementById('error-recovery-chip') as HTMLButtonElement;
        return { hidden: button.hidden, label: button.textContent };
      });
    // sqrt and ln of a negative number fail in complex mode too: no chip that cannot help.
    for (const [typed, shown] of [
      ['sqrt(-4)', 'sqrt(-4)'],
      ['ln(-1)', 'ln(-1)'],
    ] as const) {
      await display.pressKeys('ctrl+l');
      await display.typeText(typed);
      await expressionIs(app, shown);
      await display.pressKeys('Return');
      await app.main.waitFor(() => document.getElementById('error-message')?.textContent !== '', {
        message: `${typed} fails`,
      });
      expect(await chip(), typed).toEqual({ hidden: true, label: '' });
    }
    await display.pressKeys('ctrl+l');
    await display.typeText('(-8)^(1/3)');
    await expressionIs(app, '(-8)^(1/3)');
    await display.pressKeys('Return');
    await app.main.waitFor(() => !(document.getElementById('error-recovery-chip') as HTMLButtonElement).hidden);
    expect(await chip()).toEqual({ hidden: false, label: 'Enable Complex mode' });
    await app.clickWithPointer('main', '#error-recovery-chip');
    const result = await app.main.waitFor(() => {
      const shown = document.getElementById('result');
      return shown?.dataset.state === 'committed' && shown.textContent;
    });
    expect(result).toMatch(/^1(\.0+)? \+ 1\.73205080\d* ?i$|^1(\.0+)?\+1\.73205080\d*i$/);
    expect((await switches(app)).complex).toBe('true');
  },
);

pageTest(
  'closed to the tray with Alt+F4 and opened again, the window takes the very first key typed',
  async ({ launch }) => {
    const app = await launch({
      windowManager: true,
      tray: true,
      seed: { preferences: { ...AGREED, mode: 'basic', close_to_tray: true } },
    });
    await app.main.waitFor(() => document.hasFocus() && document.activeElement?.id === 'expression');
    // The Alt of Alt+F4 reaches the page; the window is hidden before the page has answered it
    // or after, as the machine goes: a few rounds meet the first case.
    for (const digit of ['1', '2', '3', '4']) {
      await display.focusWindow(await app.windowOf('main'));
      await display.pressKeys('alt+F4');
      await waitFor(async () => (await app.windowsOf('main')).length === 0, { message: 'the main window hidden' });
      await app.tray!.click('Open Tallora');
      await app.main.waitFor(() => document.hasFocus() && document.activeElement?.id === 'expression');
      await display.typeText(`${digit}+1`);
      await expressionIs(app, `${digit}+1`);
      await display.pressKeys('ctrl+l');
      await expressionIs(app, '');
    }
  },
);
