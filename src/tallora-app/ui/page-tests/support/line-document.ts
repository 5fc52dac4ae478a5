// What Line mode shows of its document. The editor of a long document holds only the lines
// around the screen and the caret; the echo's rows and blocks hold all of them.
import type { App } from './app';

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
