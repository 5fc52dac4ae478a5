// Pastes into the one-line editors (the calculator and the widget) through the real clipboard
// and the X keyboard: lines copied from a Line-mode document, pasted with Ctrl+V.
import { expect } from 'vitest';
import { currentTermsVersion } from '../src/shared/terms';
import { ONE_LINE_ONLY as ONE_LINE } from '../src/shared/pasted-line';
import { display, eventually, pageTest, waitFor, type App, type Page } from './support';
import { summonWidget } from './support/other-clients';

const AGREED = { accepted_terms_version: currentTermsVersion, key_sound: false };

const valueOf = (page: Page, id: string) =>
  page.evaluate((element: string) => (document.getElementById(element) as HTMLInputElement).value, id);

/** Writes `typed` as the whole Line-mode document through the keyboard and copies it all. */
async function copyDocument(app: App, typed: string): Promise<void> {
  await display.pressKeys('ctrl+3');
  await app.main.waitFor(() => document.activeElement?.id === 'line-input');
  await display.pressKeys('ctrl+a');
  // xdotool types a line break as Linefeed, which no editor takes: each one is a Return here.
  for (const [index, line] of typed.split('\n').entries()) {
    if (index > 0) await display.pressKeys('Return');
    if (line !== '') await display.typeText(line);
  }
  await app.main.waitFor(
    (text: string) => (document.getElementById('line-input') as HTMLTextAreaElement).value === text,
    [typed],
    { message: 'the typed document' },
  );
  await display.pressKeys('ctrl+a');
  await display.pressKeys('ctrl+c');
  await display.pressKeys('ctrl+1');
  await app.main.waitFor(() => document.activeElement?.id === 'expression');
}

async function hideWidget(app: App): Promise<void> {
  await display.pressKeys('Escape');
  await waitFor(async () => (await app.windowsOf('widget')).length === 0, { message: 'the widget to hide' });
  await display.focusWindow(await app.windowOf('main'));
  await app.main.waitFor(() => document.hasFocus() && document.activeElement?.id === 'expression');
}

pageTest(
  'several pasted lines are refused with a word about Line mode; blank lines around one are dropped',
  async ({ launch }) => {
    const app = await launch({
      windowManager: true,
      seed: { preferences: { ...AGREED, mode: 'basic' }, workspace: { document: '' } },
    });
    await app.main.waitFor(() => document.hasFocus() && document.activeElement?.id === 'expression');

    // Two lines: neither joined into one number nor inserted at all.
    await copyDocument(app, '1+2\n3+4\n');
    await display.typeText('5');
    await display.pressKeys('ctrl+v');
    await app.main.waitFor((text: string) => document.getElementById('notice-text')?.textContent === text, [ONE_LINE], {
      message: 'the notice',
    });
    expect(await valueOf(app.main, 'expression')).toBe('5');
    // The notice shows at once; the status line with the next drawn frame.
    await eventually(() => app.main.evaluate(() => document.getElementById('status')?.textContent)).toBe(ONE_LINE);

    // The widget refuses them too, in its own error line.
    let widget = await summonWidget(app);
    await display.pressKeys('ctrl+v');
    await widget.waitFor((text: string) => document.getElementById('widget-error')?.textContent === text, [ONE_LINE], {
      message: 'the widget error line',
    });
    expect(await valueOf(widget, 'widget-input')).toBe('');
    await hideWidget(app);

    // One line between blank ones goes in as that line, in both.
    await display.pressKeys('ctrl+l');
    await copyDocument(app, '\n12\n\n');
    await display.pressKeys('ctrl+v');
    await app.main.waitFor(() => (document.getElementById('expression') as HTMLTextAreaElement).value === '12', {
      message: 'the pasted line',
    });
    await display.pressKeys('Return');
    await app.main.waitFor(
      () =>
        document.getElementById('result')?.dataset.state === 'committed' &&
        document.getElementById('result')?.textContent === '12',
    );

    widget = await summonWidget(app);
    await display.pressKeys('ctrl+v');
    await widget.waitFor(() => (document.getElementById('widget-input') as HTMLInputElement).value === '12', {
      message: 'the line pasted into the widget',
    });
    expect(await widget.evaluate(() => document.getElementById('widget-error')?.textContent)).toBe('');
  },
);
