// A long Line-mode document, whose editor holds only the lines around the screen and the caret:
// keys far down and at the top, selections and copies that reach past what the editor holds,
// select-all, undo after the editor moved on, and the document saved exactly as typed.
import { spawnSync } from 'node:child_process';
import { expect } from 'vitest';
import { display, pageTest, waitFor, type App, type LaunchOptions } from './support';
import { documentShown, launchLineDocument } from './support/line-document';

const LINES = 20_000;

/** Every line its own: a name and a small sum (no number long enough to be grouped). */
const documentLines = (): string[] => Array.from({ length: LINES }, (_, index) => `n${index} = ${index % 500} + 1`);

const READER = `
import gi
gi.require_version('Gtk', '3.0')
gi.require_version('Gdk', '3.0')
from gi.repository import Gdk, Gtk
text = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_text()
print(text if text is not None else '', end='')
`;

/** The text on the display's clipboard, as another program pasting it would get it. */
function clipboardText(): string {
  // Debian's own Python, which has the GTK bindings.
  const read = spawnSync('/usr/bin/python3', ['-c', READER], { encoding: 'utf8', timeout: 20_000 });
  return read.stdout ?? '';
}

/** Waits until the clipboard holds `expected` (a copy through X takes a moment). */
async function clipboardHolds(expected: string, what: string): Promise<void> {
  await waitFor(() => clipboardText() === expected, { message: what }).catch((error: unknown) => {
    const held = clipboardText();
    expect({ length: held.length, start: held.slice(0, 80), end: held.slice(-80) }).toEqual({
      length: expected.length,
      start: expected.slice(0, 80),
      end: expected.slice(-80),
    });
    throw error;
  });
}

/** The editor's first document line and its number of lines. */
const editorHolds = (app: App): Promise<{ first: number; lines: number }> =>
  app.main.evaluate(() => {
    const input = document.getElementById('line-input') as HTMLTextAreaElement;
    return { first: Number(input.dataset.firstLine ?? '0'), lines: input.value.split('\n').length };
  });

/**
 * Where the editor's selection lies in the document: the lines of its anchor and its focus, and
 * the text it holds. Keys sent through X reach the page in order but may still be on their way.
 */
const selection = (app: App): Promise<{ anchor: number; focus: number; text: string }> =>
  app.main.evaluate(() => {
    const input = document.getElementById('line-input') as HTMLTextAreaElement;
    const first = Number(input.dataset.firstLine ?? '0');
    const lineAt = (at: number): number => first + input.value.slice(0, at).split('\n').length - 1;
    const backward = input.selectionDirection === 'backward';
    return {
      anchor: lineAt(backward ? input.selectionEnd : input.selectionStart),
      focus: lineAt(backward ? input.selectionStart : input.selectionEnd),
      text: input.value.slice(input.selectionStart, input.selectionEnd),
    };
  });

/** Waits until the selection's anchor and focus are on lines `anchor` and `focus`. */
async function selectionOn(app: App, anchor: number, focus: number): Promise<void> {
  await waitFor(
    async () => {
      const now = await selection(app);
      return now.anchor === anchor && now.focus === focus;
    },
    { message: `the selection from line ${anchor + 1} to line ${focus + 1}` },
  ).catch(async (error: unknown) => {
    expect(await selection(app)).toMatchObject({ anchor, focus });
    throw error;
  });
}

/** Presses between which the selection is checked. */
const PACE = 10;

/**
 * Presses `keys` `times` times, one after the other; after every `PACE` presses, waits until the
 * selection is where `at` says it is after that many. xdotool sends a key every 25 ms or so,
 * while each Down that scrolls this document takes the page 150 ms (300 and more on a busy
 * machine): sent all at once, the keys would still be queued long after the last was sent, and
 * the page would be timed on all of them at once. Checked in runs, every key is still checked.
 */
async function pressTimes(
  app: App,
  keys: string,
  times: number,
  at: (presses: number) => { anchor: number; focus: number },
): Promise<void> {
  for (let index = 1; index <= times; index += 1) {
    await display.pressKeys(keys);
    if (index % PACE === 0 || index === times) {
      const { anchor, focus } = at(index);
      await selectionOn(app, anchor, focus);
    }
  }
}

/** Waits until the saved document is `expected`. */
async function savedAs(app: App, expected: string, what: string): Promise<void> {
  await waitFor(() => app.home.readWorkspace()?.document === expected, { message: what }).catch((error: unknown) => {
    const saved = String(app.home.readWorkspace()?.document ?? '');
    expect(saved.split('\n').filter((line, index) => line !== expected.split('\n')[index])).toEqual([]);
    throw error;
  });
}

/** Starts the app in Line mode with `lines` as its document, once its first rows are calculated and it has the keys. */
async function openDocument(launch: (options: LaunchOptions) => Promise<App>, lines: readonly string[]): Promise<App> {
  const app = await launchLineDocument(launch, lines, { width: 1180, height: 860 });
  await app.main.waitFor(() => document.querySelectorAll('#line-gutter .line-value').length === 500, {
    message: 'the first 500 lines calculated',
  });
  return app;
}

pageTest(
  'a 20,000-line document takes keys anywhere; copies, select-all and undo reach past what the editor holds',
  async ({ launch }) => {
    const lines = documentLines();
    const app = await openDocument(launch, lines);
    // The editor holds a few hundred lines at most, the echo all of them.
    expect((await editorHolds(app)).lines).toBeLessThan(500);
    expect((await documentShown(app)).split('\n')).toHaveLength(LINES);

    // A key at the top: its result shows.
    await display.pressKeys('ctrl+Home');
    await display.pressKeys('End');
    await display.typeText('0');
    lines[0] = 'n0 = 0 + 10';
    await app.main.waitFor(() => document.querySelector('#line-gutter .line-value')?.textContent === 'n0 10', {
      message: 'the first line recalculated',
    });

    // Scrolled to the end (as the scroll bar does), a click on the last line and keys there.
    await app.main.evaluate(() => {
      const card = document.querySelector<HTMLElement>('.line-document')!;
      card.scrollTop = card.scrollHeight;
    });
    await app.main.waitFor(
      (count: number) => {
        const input = document.getElementById('line-input') as HTMLTextAreaElement;
        return Number(input.dataset.firstLine ?? '0') + input.value.split('\n').length === count;
      },
      [LINES],
    );
    const last = await app.main.evaluate(() => {
      const box = document.getElementById('line-echo')!.lastElementChild!.getBoundingClientRect();
      return { x: box.left + 30, y: box.bottom - 6 };
    });
    const origin = await display.windowOrigin(await app.windowOf('main'));
    await display.movePointer(origin.x + last.x, origin.y + last.y);
    await display.clickPointer();
    await display.pressKeys('End');
    await display.typeText('7');
    lines[LINES - 1] = `${lines[LINES - 1]}7`;
    await savedAs(app, lines.join('\n'), 'the keys at the top and at the end saved');

    // A selection grown by keys from line 131 across the editor's edge, copied whole.
    await display.pressKeys('ctrl+Home');
    await pressTimes(app, 'Down', 130, (presses) => ({ anchor: presses, focus: presses }));
    await selectionOn(app, 130, 130);
    await pressTimes(app, 'shift+Down', 150, (presses) => ({ anchor: 130, focus: 130 + presses }));
    await selectionOn(app, 130, 280);
    await display.pressKeys('ctrl+c');
    await clipboardHolds(`${lines.slice(130, 280).join('\n')}\n`, 'lines 131 to 280 copied');
    // And from near the end to the end of the document.
    await display.pressKeys('ctrl+End');
    await pressTimes(app, 'Up', 30, (presses) => ({ anchor: LINES - 1 - presses, focus: LINES - 1 - presses }));
    await display.pressKeys('Home');
    await selectionOn(app, LINES - 31, LINES - 31);
    await pressTimes(app, 'shift+Up', 100, (presses) => ({ anchor: LINES - 31, focus: LINES - 31 - presses }));
    await selectionOn(app, LINES - 31, LINES - 131);
    await display.pressKeys('shift+ctrl+End');
    await selectionOn(app, LINES - 31, LINES - 1);
    const copied = await app.main.evaluate(() => {
      const input = document.getElementById('line-input') as HTMLTextAreaElement;
      return input.value.slice(input.selectionStart, input.selectionEnd);
    });
    expect(copied).toBe(lines.slice(-31).join('\n'));
    await display.pressKeys('ctrl+c');
    await clipboardHolds(copied, 'the end of the document copied');

    // Select-all stands for the whole document: a copy takes all of it.
    await display.pressKeys('ctrl+a');
    await display.pressKeys('ctrl+c');
    await clipboardHolds(lines.join('\n'), 'the whole document copied');

    // A key typed on line 131, then the editor moves to the end; undo still takes the key back there.
    await display.pressKeys('ctrl+Home');
    await pressTimes(app, 'Down', 130, (presses) => ({ anchor: presses, focus: presses }));
    await selectionOn(app, 130, 130);
    await display.pressKeys('End');
    await display.typeText('5');
    await app.main.waitFor(
      () => document.getElementById('line-echo')!.children[130]?.textContent === 'n130 = 130 + 15',
    );
    await display.pressKeys('ctrl+End');
    await app.main.waitFor(
      (count: number) => {
        const input = document.getElementById('line-input') as HTMLTextAreaElement;
        return Number(input.dataset.firstLine ?? '0') > 1000 && input.value.split('\n').length < count;
      },
      [LINES],
    );
    await display.pressKeys('ctrl+z');
    await app.main.waitFor(() => document.getElementById('line-echo')!.children[130]?.textContent === 'n130 = 130 + 1');
    const held = await editorHolds(app);
    expect(held.first).toBeLessThanOrEqual(130);
    expect(held.first + held.lines).toBeGreaterThan(130);
    // The caret went back to where the key was, and the next key lands there.
    await display.typeText('2');
    lines[130] = 'n130 = 130 + 12';
    await savedAs(app, lines.join('\n'), 'the document after the undo and a key');

    // Typing over a select-all replaces the whole document; undo brings all of it back.
    await display.pressKeys('ctrl+a');
    await display.typeText('42');
    await savedAs(app, '42', 'the document typed over');
    expect(await documentShown(app)).toBe('42');
    // The two keys were one run of typing: one step.
    await display.pressKeys('ctrl+z');
    await savedAs(app, lines.join('\n'), 'the whole document back');
    expect(await documentShown(app)).toBe(lines.join('\n'));
  },
);

pageTest('a caret scrolled out of sight takes the next key where it is', async ({ launch }) => {
  const lines = documentLines().slice(0, 3000);
  const app = await openDocument(launch, lines);
  await display.pressKeys('ctrl+Home');
  await pressTimes(app, 'Down', 10, (presses) => ({ anchor: presses, focus: presses }));
  await selectionOn(app, 10, 10);
  await display.pressKeys('End');
  // The wheel takes the document far down, away from the caret: the editor follows the screen.
  const box = await app.main.evaluate(() => {
    const card = document.querySelector('.line-document')!.getBoundingClientRect();
    return { x: card.left + card.width / 3, y: card.top + card.height / 2 };
  });
  await display.scrollWheel(await app.windowOf('main'), box.x, box.y, 150);
  await app.main.waitFor(() => Number(document.getElementById('line-input')!.dataset.firstLine ?? '0') > 50, {
    message: 'the editor to follow the screen',
  });
  // A busy page may still be scrolling by wheel steps that were queued: a step handled after the
  // key would take the line away again.
  const rowTop = (): Promise<number> =>
    app.main.evaluate(() => document.getElementById('line-echo')!.children[10]!.getBoundingClientRect().top);
  let before = await rowTop();
  await waitFor(
    async () => {
      await new Promise((resolve) => setTimeout(resolve, 300));
      const now = await rowTop();
      const still = now === before;
      before = now;
      return still;
    },
    { message: 'the wheel scrolling to end' },
  );
  await display.typeText('9');
  lines[10] = `${lines[10]}9`;
  await app.main.waitFor(() => document.getElementById('line-echo')!.children[10]?.textContent === 'n10 = 10 + 19');
  await waitFor(() => app.home.readWorkspace()?.document === lines.join('\n'), { message: 'the key saved on line 11' });
  // The line comes back into view with the caret, in a frame after the key's own.
  await app.main.waitFor(
    () => {
      const card = document.querySelector('.line-document')!.getBoundingClientRect();
      const row = document.getElementById('line-echo')!.children[10]!.getBoundingClientRect();
      return row.top >= card.top && row.bottom <= card.bottom;
    },
    { message: 'line 11 in view with the caret' },
  );
});
