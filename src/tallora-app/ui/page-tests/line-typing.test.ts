// Typing into the Line-mode editor through the X keyboard, in a short document and in a long one
// whose editor holds only a window of its lines. Typed characters, Enter and plain deletions are
// put in by the page, so the engine's own undo stack gains nothing however long the session; the
// document comes out as the engine's typing would leave it, the page's undo and redo walk back
// and forth through it, the caret stays in view, and what is saved is the document typed.
import { expect } from 'vitest';
import { display, pageTest, waitFor, type App } from './support';
import { launchLineDocument } from './support/line-document';

interface Editor {
  /** The whole document, from the echo's rows and blocks. */
  document: string;
  /** The editor's first document line. */
  first: number;
  /** The caret's offset in its line, or -1 with a selection. */
  column: number;
  /** Whether the engine holds an undo step of its own for the page. */
  nativeUndo: boolean;
}

function readEditor(app: App): Promise<Editor> {
  return app.main.evaluate(() => {
    const input = document.getElementById('line-input') as HTMLTextAreaElement;
    const shown = [...document.getElementById('line-echo')!.children]
      .map((child) => {
        const text = child.textContent ?? '';
        // A block ending on a line break draws one more for the empty line after it.
        return child.classList.contains('line-block') && text.endsWith('\n') ? text.slice(0, -1) : text;
      })
      .join('\n');
    const caret = input.selectionEnd;
    return {
      document: shown,
      first: Number(input.dataset.firstLine ?? '0'),
      column: input.selectionStart === caret ? caret - (input.value.lastIndexOf('\n', Math.max(0, caret - 1)) + 1) : -1,
      nativeUndo: document.queryCommandEnabled('undo'),
    };
  }) as Promise<Editor>;
}

/** Waits until the document is `expected`; answers the editor then. */
async function documentIs(app: App, expected: string, what: string): Promise<Editor> {
  await waitFor(async () => (await readEditor(app)).document === expected, { message: what }).catch(
    async (error: unknown) => {
      expect((await readEditor(app)).document).toBe(expected);
      throw error;
    },
  );
  return readEditor(app);
}

/** Waits until the saved document is `expected`. */
async function savedAs(app: App, expected: string, what: string): Promise<void> {
  await waitFor(() => app.home.readWorkspace()?.document === expected, { message: what }).catch((error: unknown) => {
    expect(app.home.readWorkspace()?.document).toBe(expected);
    throw error;
  });
}

/** Where the last line's echo, where the caret is, lies against the document card's view. */
const lastLine = (
  app: App,
): Promise<{ inView: boolean; bottom: number; top: number; cardTop: number; cardBottom: number; tag: string }> =>
  app.main.evaluate(() => {
    const card = document.querySelector<HTMLElement>('.line-document')!.getBoundingClientRect();
    const element = document.getElementById('line-echo')!.lastElementChild!;
    const last = element.getBoundingClientRect();
    return {
      // The row's padding may lie past the card's edge; its text may not.
      inView: last.top >= card.top && (last.top + last.bottom) / 2 <= card.bottom,
      bottom: last.bottom,
      top: last.top,
      cardTop: card.top,
      cardBottom: card.bottom,
      tag: `${element.tagName}.${element.className} ${JSON.stringify(element.textContent)}`,
    };
  }) as Promise<{ inView: boolean; bottom: number; top: number; cardTop: number; cardBottom: number; tag: string }>;

const DOCUMENTS: { name: string; lines: string[]; line: number; windowed: boolean }[] = [
  { name: 'a short document', lines: ['a = 1', 'b = 2', 'c = 3'], line: 1, windowed: false },
  {
    name: 'a long document, held in a window',
    lines: Array.from({ length: 200 }, (_, index) => `n${index} = ${index % 50}`),
    line: 150,
    windowed: true,
  },
];

for (const { name, lines, line, windowed } of DOCUMENTS) {
  pageTest(
    `${name}: typing, Enter and deleting as before, undone and redone, with no undo kept by the engine`,
    async ({ launch }) => {
      const app = await launchLineDocument(launch, lines, { width: 480, height: 560 });
      await display.pressKeys('ctrl+Home');
      for (let index = 0; index < line; index += 1) await display.pressKeys('Down');
      await display.pressKeys('End');

      const original = lines[line]!;
      const withLine = (...texts: string[]): string =>
        [...lines.slice(0, line), ...texts, ...lines.slice(line + 1)].join('\n');
      // Every state the document passes through, key by key, and which of them must be undo steps.
      const states = [lines.join('\n')];
      const steps = new Set<string>([states[0]!]);
      const key = async (
        input: { keys?: string; text?: string },
        texts: string[],
        column: number,
        step = false,
      ): Promise<void> => {
        if (input.keys !== undefined) await display.pressKeys(input.keys);
        if (input.text !== undefined) await display.typeText(input.text);
        const expected = withLine(...texts);
        const editor = await documentIs(app, expected, `the line reading ${JSON.stringify(texts)}`);
        expect(editor).toMatchObject({ column, nativeUndo: false });
        states.push(expected);
        if (step) steps.add(expected);
      };

      await key({ text: '+' }, [`${original}+`], original.length + 1);
      await key({ text: '2' }, [`${original}+2`], original.length + 2, true);
      if (windowed) expect((await readEditor(app)).first).toBeGreaterThan(0);
      // In the middle of the line, then over a selection: the caret follows the character.
      await display.pressKeys('Left');
      await display.pressKeys('Left');
      await key({ text: '0' }, [`${original}0+2`], original.length + 1, true);
      await display.pressKeys('shift+Home');
      await key({ text: '7' }, ['7+2'], 1, true);
      await key({ keys: 'BackSpace' }, ['+2'], 0, true);
      await key({ keys: 'Delete' }, ['2'], 0, true);
      // A new line, a key on it, and both deleted again, the line break with Backspace.
      await display.pressKeys('End');
      await key({ keys: 'Return' }, ['2', ''], 0, true);
      await key({ text: '5' }, ['2', '5'], 1, true);
      await key({ keys: 'BackSpace' }, ['2', ''], 0);
      await key({ keys: 'BackSpace' }, ['2'], 1, true);
      // A line break deleted forwards joins the next line.
      await key({ keys: 'Return' }, ['2', ''], 0, true);
      await key({ text: '9' }, ['2', '9'], 1, true);
      await display.pressKeys('Up');
      await display.pressKeys('End');
      await key({ keys: 'Delete' }, ['29'], 1, true);
      const typed = states.at(-1)!;
      await savedAs(app, typed, 'the typed document saved');

      // The page's own undo walks back through the states typed, every step on the way, to the
      // document as it started; redo walks forward again to the end.
      const trail: string[] = [];
      let now = typed;
      while (now !== states[0] && trail.length < states.length) {
        await display.pressKeys('ctrl+z');
        const before = now;
        await waitFor(async () => (now = (await readEditor(app)).document) !== before, { message: 'an undo' });
        trail.push(now);
      }
      // Each state undone to is one typed before the one undone from (states repeat: the latest such).
      let place = states.length - 1;
      for (const state of trail) {
        place = states.lastIndexOf(state, place - 1);
        expect(place, `${JSON.stringify(state)} undone to in order`).toBeGreaterThanOrEqual(0);
      }
      expect(trail.at(-1)).toBe(states[0]);
      expect([...steps].filter((state) => state !== typed && !trail.includes(state))).toEqual([]);
      await savedAs(app, states[0]!, 'the undone document saved');
      for (const state of [...trail.slice(0, -1).reverse(), typed]) {
        await display.pressKeys('ctrl+y');
        await documentIs(app, state, 'a redo');
      }
      await savedAs(app, typed, 'the redone document saved');
      expect((await readEditor(app)).nativeUndo).toBe(false);

      // New lines typed at the end of the document past the bottom of the view: the caret's line
      // comes into view as with the engine's own typing.
      await display.pressKeys('ctrl+End');
      for (let index = 0; index < 30; index += 1) await display.pressKeys('Return');
      await display.typeText('1');
      const ended = `${typed}${'\n'.repeat(30)}1`;
      expect(await documentIs(app, ended, 'thirty new lines and a key')).toMatchObject({
        column: 1,
        nativeUndo: false,
      });
      await waitFor(async () => (await lastLine(app)).inView, { message: 'the last line in view' }).catch(
        async (error: unknown) => {
          expect(JSON.stringify(await lastLine(app))).toBe('in view');
          throw error;
        },
      );
      await savedAs(app, ended, 'the new lines saved');
    },
  );
}
