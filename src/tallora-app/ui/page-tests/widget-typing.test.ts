// Typing into the one-line fields (the widget's and the calculator's) through the X keyboard. A
// typed character and a plain deletion are put in by the page, so the engine's own undo stack
// gains nothing however long the session; what the user sees is the engine's typing: the caret
// after the character, a selection replaced, Backspace and Delete, a paste, the page's undo, and
// a long line scrolled to its caret.
import { expect } from 'vitest';
import { currentTermsVersion } from '../src/shared/terms';
import { display, pageTest, type App, type Page } from './support';
import { summonWidget } from './support/other-clients';
import { holdClipboard } from './support/x-clipboard';

const AGREED = { accepted_terms_version: currentTermsVersion, key_sound: false, mode: 'basic' };

interface Field {
  value: string;
  start: number | null;
  end: number | null;
  /** Whether the engine holds an undo step of its own for the page. */
  nativeUndo: boolean;
  /** Whether the caret is inside the field's visible width. */
  caretInView: boolean;
}

const FIELDS: { name: string; id: string; open(app: App): Promise<Page> }[] = [
  {
    name: 'widget',
    id: 'widget-input',
    open: (app) => summonWidget(app),
  },
  {
    name: 'calculator',
    id: 'expression',
    open: async (app) => {
      await app.main.waitFor(() => document.hasFocus() && document.activeElement?.id === 'expression');
      return app.main;
    },
  },
];

function readField(page: Page, id: string): Promise<Field> {
  return page.evaluate((element: string) => {
    const field = document.getElementById(element) as HTMLInputElement | HTMLTextAreaElement;
    // The caret's distance from the field's start, measured on a copy of the text before it.
    const probe = document.createElement('span');
    const style = getComputedStyle(field);
    probe.style.font = style.font;
    probe.style.letterSpacing = style.letterSpacing;
    probe.style.whiteSpace = 'pre';
    probe.style.position = 'absolute';
    probe.textContent = field.value.slice(0, field.selectionEnd ?? 0);
    document.body.append(probe);
    const caretX = probe.getBoundingClientRect().width;
    probe.remove();
    const wraps = field instanceof HTMLTextAreaElement;
    return {
      value: field.value,
      start: field.selectionStart,
      end: field.selectionEnd,
      nativeUndo: document.queryCommandEnabled('undo'),
      caretInView: wraps || (caretX >= field.scrollLeft && caretX <= field.scrollLeft + field.clientWidth + 1),
    };
  }, id) as Promise<Field>;
}

/** Presses `keys` (xdotool names) or types `text`, then waits for the field to show `value`. */
async function step(page: Page, id: string, input: { keys?: string; text?: string }, value: string): Promise<Field> {
  if (input.keys !== undefined) await display.pressKeys(input.keys);
  if (input.text !== undefined) await display.typeText(input.text);
  await page.waitFor(
    (element: string, wanted: string) =>
      (document.getElementById(element) as HTMLInputElement | HTMLTextAreaElement).value === wanted,
    [id, value],
    { message: `the field showing ${JSON.stringify(value)}` },
  );
  return readField(page, id);
}

for (const { name, id, open } of FIELDS) {
  pageTest(
    `${name}: typing, deleting, pasting and undoing as before, with no undo kept by the engine`,
    async ({ launch }) => {
      const clipboard = await holdClipboard('9');
      try {
        const app = await launch({ windowManager: true, seed: { preferences: AGREED } });
        const page = await open(app);

        expect(await step(page, id, { text: '12+34' }, '12+34')).toMatchObject({ start: 5, end: 5, nativeUndo: false });
        // In the middle, and over a selection: the caret follows the character.
        await display.pressKeys('Left');
        expect(await step(page, id, { keys: 'Left', text: '5' }, '12+534')).toMatchObject({ start: 4, end: 4 });
        await display.pressKeys('shift+Home');
        expect(await step(page, id, { text: '7' }, '734')).toMatchObject({ start: 1, end: 1, nativeUndo: false });
        expect(await step(page, id, { keys: 'BackSpace' }, '34')).toMatchObject({
          start: 0,
          end: 0,
          nativeUndo: false,
        });
        expect(await step(page, id, { keys: 'Delete' }, '4')).toMatchObject({ start: 0, end: 0, nativeUndo: false });
        await display.pressKeys('End');
        expect(await step(page, id, { keys: 'ctrl+v' }, '49')).toMatchObject({ start: 2, end: 2 });

        // The page's own undo steps back through each edit, typing included.
        await step(page, id, { keys: 'ctrl+z' }, '4');
        await step(page, id, { keys: 'ctrl+z' }, '34');
        await step(page, id, { keys: 'ctrl+z' }, '734');
        await step(page, id, { keys: 'ctrl+z' }, '12+534');
        await step(page, id, { keys: 'ctrl+z' }, '12+34');
        await step(page, id, { keys: 'ctrl+z' }, '');
        expect(await step(page, id, { keys: 'ctrl+y' }, '12+34')).toMatchObject({ start: 5, end: 5 });

        // A line longer than the field: the caret stays in view at its end.
        const long = '1+'.repeat(40) + '1';
        await display.pressKeys('ctrl+a');
        expect(await step(page, id, { text: long }, long)).toMatchObject({
          start: long.length,
          end: long.length,
          caretInView: true,
        });
      } finally {
        await clipboard.release();
      }
    },
  );
}
