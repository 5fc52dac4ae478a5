// Puts a text on the display's clipboard as a user's copy does: Ctrl+C through the X keyboard
// in a text area of a page. The copy hands the browser the text from the page's copy event, so
// that a text of megabytes need neither travel to the page nor be laid out there.
import { pressKeys } from './display';
import type { Page } from './page';

const SCRATCH = 'clipboard-scratch';

/** A text given as a piece repeated, then an end. */
export interface RepeatedText {
  repeat: string;
  count: number;
  end?: string;
}

/** The text a `RepeatedText` stands for. */
export function repeatedText(text: RepeatedText): string {
  return text.repeat.repeat(text.count) + (text.end ?? '');
}

/**
 * Copies `text` from a scratch text area in `page`, whose window must have the keyboard focus,
 * then removes the text area and gives the focus back to the element that had it.
 */
export async function copyToClipboard(page: Page, text: string | RepeatedText): Promise<void> {
  const given = typeof text === 'string' ? { repeat: text, count: 1 } : text;
  await page.evaluate(
    (id: string, value: RepeatedText) => {
      const area = document.createElement('textarea');
      area.id = id;
      area.style.cssText = 'position:fixed;left:-2000px;top:0;width:200px;height:40px';
      area.value = 'copy';
      area.dataset.returnTo = document.activeElement?.id ?? '';
      area.addEventListener('copy', (event) => {
        event.clipboardData?.setData('text/plain', value.repeat.repeat(value.count) + (value.end ?? ''));
        event.preventDefault();
        area.dataset.copied = 'true';
      });
      document.body.append(area);
      area.focus();
      area.select();
    },
    SCRATCH,
    given,
  );
  await page.waitFor((id: string) => document.activeElement?.id === id, [SCRATCH]);
  await pressKeys('ctrl+c');
  // The browser writes the clipboard right after the copy event, in the same task: the next
  // script to run finds it written.
  await page.waitFor((id: string) => document.getElementById(id)?.dataset.copied === 'true', [SCRATCH], {
    message: 'the scratch text to be copied',
  });
  await page.evaluate((id: string) => {
    const area = document.getElementById(id) as HTMLTextAreaElement;
    const back = document.getElementById(area.dataset.returnTo ?? '');
    area.remove();
    back?.focus();
  }, SCRATCH);
}
