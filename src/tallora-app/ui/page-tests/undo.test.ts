// Undo and redo in the three editors, with the X keyboard and pointer: Ctrl+Z steps back through
// what the user did (typed runs, keypad insertions, pastes, cuts), Ctrl+Shift+Z and Ctrl+Y
// forward again, the caret comes back where the edit was, and an undo is an edit like typing
// (its preview, its save).
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { expect } from 'vitest';
import { currentTermsVersion } from '../src/shared/terms';
import { display, pageTest, waitFor, type App, type Page } from './support';

const run = promisify(execFile);
const AGREED = { accepted_terms_version: currentTermsVersion, key_sound: false, theme: 'system' };

/** Waits until the field `id` of `page` shows `text` and answers its selection. */
async function fieldShows(page: Page, id: string, text: string): Promise<[number, number]> {
  try {
    const shown = await page.waitFor(
      (element: string, wanted: string) => {
        const field = document.getElementById(element) as HTMLTextAreaElement | HTMLInputElement;
        return field.value === wanted && [field.selectionStart, field.selectionEnd];
      },
      [id, text],
      { message: `${id} showing ${JSON.stringify(text)}` },
    );
    return shown as [number, number];
  } catch (error) {
    const value = await page.evaluate(
      (element: string) => (document.getElementById(element) as HTMLInputElement).value,
      id,
    );
    throw new Error(`${String(error)}; it shows ${JSON.stringify(value)}`);
  }
}

/** Presses `keys` through X, then waits for the field to show `text`; answers its selection. */
async function pressUntil(page: Page, id: string, keys: string, text: string): Promise<[number, number]> {
  await display.pressKeys(keys);
  return fieldShows(page, id, text);
}

async function launchIn(launch: (options: object) => Promise<App>, mode: string, text = ''): Promise<App> {
  const app = await launch({
    windowManager: true,
    seed: {
      preferences: { ...AGREED, mode, instant_calculation: true },
      workspace: { document: text },
      mainWindowSize: { width: 1180, height: 860 },
    },
  });
  await app.main.waitFor(
    (wanted: string) => document.hasFocus() && document.activeElement?.id === wanted,
    [mode === 'line' ? 'line-input' : 'expression'],
  );
  return app;
}

pageTest(
  'calculator: Ctrl+Z steps back through typing, a keypad key, a cut and a paste, and Ctrl+Y forward',
  async ({ launch }) => {
    const app = await launchIn(launch, 'basic');
    const { main } = app;
    await display.typeText('12+3');
    await fieldShows(main, 'expression', '12+3');
    await app.clickWithPointer('main', '.keypad [data-action="*"]');
    await fieldShows(main, 'expression', '12+3×');
    await display.typeText('4');
    await fieldShows(main, 'expression', '12+3×4');
    // Cut all of it, type afresh, paste it back after.
    await display.pressKeys('ctrl+a');
    await pressUntil(main, 'expression', 'ctrl+x', '');
    await display.typeText('9');
    await fieldShows(main, 'expression', '9');
    await pressUntil(main, 'expression', 'ctrl+v', '912+3×4');

    await pressUntil(main, 'expression', 'ctrl+z', '9');
    await pressUntil(main, 'expression', 'ctrl+z', '');
    // The cut comes back, and with it its result: an undo is an edit.
    expect(await pressUntil(main, 'expression', 'ctrl+z', '12+3×4')).toEqual([6, 6]);
    await main.waitFor(() => document.getElementById('result')?.textContent === '24', { message: 'the preview 24' });
    await pressUntil(main, 'expression', 'ctrl+z', '12+3×');
    await pressUntil(main, 'expression', 'ctrl+z', '12+3');
    await pressUntil(main, 'expression', 'ctrl+z', '');
    await display.pressKeys('ctrl+z');
    await pressUntil(main, 'expression', 'ctrl+shift+z', '12+3');
    await pressUntil(main, 'expression', 'ctrl+y', '12+3×');
    await pressUntil(main, 'expression', 'ctrl+y', '12+3×4');

    // Typing at the start, undone, puts the caret back where the typing began.
    await display.pressKeys('Home');
    await display.typeText('5');
    await fieldShows(main, 'expression', '512+3×4');
    expect(await pressUntil(main, 'expression', 'ctrl+z', '12+3×4')).toEqual([0, 0]);

    // The undone text is what Return commits; a commit starts a new history.
    await display.pressKeys('End');
    await display.pressKeys('Return');
    await main.waitFor(
      () =>
        document.getElementById('result')?.dataset.state === 'committed' &&
        document.getElementById('result')?.textContent === '24',
      { message: 'the committed 24' },
    );
    await display.pressKeys('ctrl+z');
    await display.typeText('+1');
    await fieldShows(main, 'expression', 'ans+1');
    // A pause of more than a second between two keys ends a run of typing.
    await run('xdotool', ['key', '--delay', '1300', '2', '3']);
    await fieldShows(main, 'expression', 'ans+123');
    await pressUntil(main, 'expression', 'ctrl+z', 'ans+12');
    const workspace = await waitFor(() => app.home.readWorkspace());
    expect((workspace?.tape as { expression: string }[]).map((entry) => entry.expression)).toEqual(['12+3×4']);
  },
);

pageTest(
  'Line mode: Ctrl+Z undoes typed lines, a chord insertion and a paste, and the document is saved as undone',
  async ({ launch }) => {
    const app = await launchIn(launch, 'line');
    const { main } = app;
    await display.typeText('a = 2');
    await display.pressKeys('Return');
    await display.typeText('a*3');
    await fieldShows(main, 'line-input', 'a = 2\na×3');
    // Alt+4: the glyph above the 4 key, ln(.
    await pressUntil(main, 'line-input', 'alt+4', 'a = 2\na×3ln(');
    // Copy the first line and paste it at the end.
    await display.pressKeys('ctrl+Home');
    await display.pressKeys('shift+End');
    await display.pressKeys('ctrl+c');
    await display.pressKeys('ctrl+End');
    await pressUntil(main, 'line-input', 'ctrl+v', 'a = 2\na×3ln(a = 2');

    await pressUntil(main, 'line-input', 'ctrl+z', 'a = 2\na×3ln(');
    await pressUntil(main, 'line-input', 'ctrl+z', 'a = 2\na×3');
    // The results follow the undone document, and so does the saved one.
    await main.waitFor(
      () => document.querySelector('#line-gutter .line-cell:nth-child(2) .line-value')?.textContent?.includes('6'),
      { message: 'line 2 giving 6' },
    );
    await waitFor(async () => (await app.home.readWorkspace())?.document === 'a = 2\na×3', {
      message: 'the saved document',
    });
    await pressUntil(main, 'line-input', 'ctrl+z', 'a = 2\n');
    await pressUntil(main, 'line-input', 'ctrl+y', 'a = 2\na×3');
    await pressUntil(main, 'line-input', 'ctrl+shift+z', 'a = 2\na×3ln(');
  },
);

pageTest('widget: Ctrl+Z undoes typing, a chord insertion and a paste; Ctrl+Y redoes', async ({ launch }) => {
  const app = await launch({ windowManager: true, seed: { preferences: { ...AGREED, mode: 'basic' } } });
  await display.pressKeys('ctrl+shift+space');
  await app.windowOf('widget');
  const widget = await app.page('widget');
  await widget.waitFor(() => document.activeElement?.id === 'widget-input' && document.hasFocus());

  await display.typeText('2+3');
  await fieldShows(widget, 'widget-input', '2+3');
  await pressUntil(widget, 'widget-input', 'alt+7', '2+3sin(');
  await display.pressKeys('ctrl+a');
  await display.pressKeys('ctrl+c');
  await display.pressKeys('End');
  await pressUntil(widget, 'widget-input', 'ctrl+v', '2+3sin(2+3sin(');

  await pressUntil(widget, 'widget-input', 'ctrl+z', '2+3sin(');
  expect(await pressUntil(widget, 'widget-input', 'ctrl+z', '2+3')).toEqual([3, 3]);
  await pressUntil(widget, 'widget-input', 'ctrl+z', '');
  await pressUntil(widget, 'widget-input', 'ctrl+y', '2+3');
  await pressUntil(widget, 'widget-input', 'ctrl+shift+z', '2+3sin(');
  // What an undo left is what Return calculates.
  await pressUntil(widget, 'widget-input', 'ctrl+z', '2+3');
  await display.pressKeys('Return');
  await widget.waitFor(() => document.getElementById('widget-result')?.textContent === '5', {
    message: 'the result 5',
  });
});
