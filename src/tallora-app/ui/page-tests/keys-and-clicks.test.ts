// The main window under a real keyboard and pointer: keys pressed and clicks made through the
// X server, as WebKitGTK receives them from a user's hands (WebDriver's clicks do not focus and
// its modifier flags are its own).
import { expect } from 'vitest';
import { currentTermsVersion } from '../src/shared/terms';
import { display, pageTest, type App, type LaunchOptions } from './support';

const AGREED = { accepted_terms_version: currentTermsVersion, key_sound: false, theme: 'system' };

/** Launches with openbox, at a size that shows both panes, and answers once the editor has the keys. */
async function launchWide(launch: (options: LaunchOptions) => Promise<App>, preferences: object, text = ''): Promise<App> {
  const app = await launch({
    windowManager: true,
    seed: { preferences: { ...AGREED, ...preferences }, workspace: { document: text }, mainWindowSize: { width: 1180, height: 860 } },
  });
  await app.main.waitFor(() => document.hasFocus() && ['expression', 'line-input'].includes(document.activeElement?.id ?? ''));
  return app;
}

const expressionIs = (app: App, text: string) =>
  app.main.waitFor((wanted: string) => (document.getElementById('expression') as HTMLTextAreaElement).value === wanted,
    [text], { message: `the expression ${text}` });

/** Presses Return through X and answers the committed result. */
async function commitWithReturn(app: App): Promise<string> {
  await display.pressKeys('Return');
  return String(await app.main.waitFor(() => {
    const result = document.getElementById('result');
    return result?.dataset.state === 'committed' && result.textContent;
  }, { message: 'a committed result' }));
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
  expect(await statusText(app)).toBe('Saved to memory');
});
