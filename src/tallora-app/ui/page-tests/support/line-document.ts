// What Line mode shows of its document. The editor of a long document holds only the lines
// around the screen and the caret; the echo's rows and blocks hold all of them.
import { currentTermsVersion } from '../../src/shared/terms';
import type { App, LaunchOptions } from './app';

/** Line mode's preferences for a story, without key sounds. */
const LINE_MODE = { accepted_terms_version: currentTermsVersion, mode: 'line', key_sound: false };

/**
 * Starts the app in Line mode, under a window manager, with `lines` as its document and its
 * main window at `size`; answers once the editor has the keys.
 */
export async function launchLineDocument(
  launch: (options: LaunchOptions) => Promise<App>,
  lines: readonly string[],
  size: { width: number; height: number },
): Promise<App> {
  const app = await launch({
    windowManager: true,
    seed: {
      preferences: LINE_MODE,
      workspace: { document: lines.join('\n'), memory: '' },
      mainWindowSize: size,
    },
  });
  await app.main.waitFor(() => document.hasFocus() && document.activeElement?.id === 'line-input');
  return app;
}

/** The document as the page shows it, from the echo's rows and blocks. */
export function documentShown(app: App): Promise<string> {
  return app.main.evaluate(() =>
    [...document.getElementById('line-echo')!.children]
      .map((child) => {
        const shown = child.textContent ?? '';
        // A block ending on a line break draws one more for the empty line after it.
        return child.classList.contains('line-block') && shown.endsWith('\n') ? shown.slice(0, -1) : shown;
      })
      .join('\n'),
  );
}
