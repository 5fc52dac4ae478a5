// Very long expressions pasted with Ctrl+V through the real clipboard: the window goes on taking
// keys, and a paste over the native side's 4,000,000 characters is refused at once.
import { expect } from 'vitest';
import { currentTermsVersion } from '../src/shared/terms';
import { EXPRESSION_TOO_LONG } from '../src/shared/long-text';
import { copyToClipboard, display, pageTest, repeatedText, waitFor, type App, type Page } from './support';
import { summonWidget } from './support/other-clients';

const AGREED = { accepted_terms_version: currentTermsVersion, key_sound: false, mode: 'basic' };
/** 1+1+...+1: a megabyte, and one character more than the bound. */
const MEGABYTE = { repeat: '1+', count: 499_999, end: '1' };
const OVER_BOUND = { repeat: '1+', count: 2_000_000, end: '1' };
/** Long enough to freeze the window for many seconds when a page lays all of it out. */
const QUICK = { timeout: 10_000 };

const valueOf = (page: Page, id: string) =>
  page.evaluate((element: string) => (document.getElementById(element) as HTMLInputElement).value, id);

async function launch(launcher: (options: object) => Promise<App>, preferences: object = {}): Promise<App> {
  const app = await launcher({ windowManager: true, seed: { preferences: { ...AGREED, ...preferences } } });
  await app.main.waitFor(() => document.hasFocus() && document.activeElement?.id === 'expression');
  return app;
}

pageTest(
  'a pasted megabyte is calculated, keys typed after it show, and its tape entry is saved whole',
  async ({ launch: start }) => {
    const app = await launch(start);
    await copyToClipboard(app.main, MEGABYTE);
    await display.pressKeys('ctrl+v');
    // The key typed after the paste is at the end of what the field shows, which is its end.
    await display.typeText('+2');
    await app.main.waitFor(
      () => (document.getElementById('expression') as HTMLTextAreaElement).value.endsWith('1+1+2'),
      QUICK,
    );
    await app.main.waitFor(
      () => (document.getElementById('expression-echo')?.textContent ?? '').endsWith('1+1+2'),
      QUICK,
    );
    await display.pressKeys('Return');
    await app.main.waitFor(() => document.getElementById('result')?.textContent === '500,002', QUICK);
    const tape = await waitFor(
      () => {
        const saved = app.home.readWorkspace()?.tape as { expression: string }[] | undefined;
        return saved && saved.length > 0 ? saved : undefined;
      },
      { message: 'the saved tape' },
    );
    expect(tape[0]!.expression).toBe(`${repeatedText(MEGABYTE)}+2`);
    // The window still answers: a key after the commit continues from the result.
    await display.typeText('+1');
    await app.main.waitFor(
      () => (document.getElementById('expression') as HTMLTextAreaElement).value === 'ans+1',
      QUICK,
    );

    // Undo takes the paste back as one step.
    await display.pressKeys('ctrl+l');
    await display.typeText('7+');
    await display.pressKeys('ctrl+v');
    await app.main.waitFor(
      () => (document.getElementById('expression') as HTMLTextAreaElement).value.endsWith('+1+1'),
      QUICK,
    );
    await display.pressKeys('ctrl+z');
    await app.main.waitFor(() => (document.getElementById('expression') as HTMLTextAreaElement).value === '7+', QUICK);
    // Select-all over the part the field holds takes the whole expression.
    await display.pressKeys('ctrl+v');
    await app.main.waitFor(
      () => (document.getElementById('expression') as HTMLTextAreaElement).value.endsWith('+1+1'),
      QUICK,
    );
    await display.pressKeys('ctrl+a');
    await display.typeText('9');
    await app.main.waitFor(() => (document.getElementById('expression') as HTMLTextAreaElement).value === '9', QUICK);

    // The widget's field likewise.
    const widget = await summonWidget(app);
    await display.pressKeys('ctrl+v');
    await display.typeText('+3');
    await widget.waitFor(
      () => (document.getElementById('widget-input') as HTMLInputElement).value.endsWith('1+1+3'),
      QUICK,
    );
    await display.pressKeys('Return');
    await widget.waitFor(() => document.getElementById('widget-result')?.textContent === '500,003', QUICK);
    await display.typeText('+1');
    await widget.waitFor(
      () => (document.getElementById('widget-input') as HTMLInputElement).value.endsWith('1+3+1'),
      QUICK,
    );
  },
);

pageTest(
  'a paste over the bound is refused at once with the native message, the field unchanged',
  async ({ launch: start }) => {
    const app = await launch(start);
    await display.typeText('5');
    await copyToClipboard(app.main, OVER_BOUND);
    await display.pressKeys('ctrl+v');
    await app.main.waitFor(
      (text: string) => document.getElementById('notice-text')?.textContent === text,
      [EXPRESSION_TOO_LONG],
      { ...QUICK, message: 'the notice' },
    );
    expect(await valueOf(app.main, 'expression')).toBe('5');

    // The widget refuses it too, in its own error line.
    const widget = await summonWidget(app);
    await display.pressKeys('ctrl+v');
    await widget.waitFor(
      (text: string) => document.getElementById('widget-error')?.textContent === text,
      [EXPRESSION_TOO_LONG],
      { ...QUICK, message: 'the widget error line' },
    );
    expect(await valueOf(widget, 'widget-input')).toBe('');
  },
);
