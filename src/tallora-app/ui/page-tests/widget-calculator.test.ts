// The widget as a user meets it: summoned by the global shortcut, typed into through the X
// server, sharing `ans` with the main window, browsing its own history, hidden by Escape and
// summoned again, and moved by its card.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { expect } from 'vitest';
import { currentTermsVersion } from '../src/shared/terms';
import { display, pageTest, waitFor, type App, type Page } from './support';

const SHORTCUT = 'ctrl+shift+space';
const AGREED = { preferences: { accepted_terms_version: currentTermsVersion } };

const run = promisify(execFile);

/** Moves the pointer to (x, y) on the display, then presses or releases its first button if asked. */
async function pointer(x: number, y: number, button?: 'down' | 'up'): Promise<void> {
  await run('xdotool', ['mousemove', String(x), String(y), ...(button ? [`mouse${button}`, '1'] : [])]);
}

interface KeyCount {
  keysReleased?: number;
}

/** Presses the global shortcut and answers the widget's page once its field has the focus. */
async function summon(app: App): Promise<Page> {
  await display.pressKeys(SHORTCUT);
  const shown = await app.windowOf('widget');
  const widget = await app.page('widget');
  await widget.waitFor(() => document.activeElement?.id === 'widget-input' && document.hasFocus());
  expect(await display.focusedWindow()).toBe(shown);
  // Counts the keys the page has been through, modifiers aside, so a test can wait for each.
  await widget.evaluate(() => {
    const page = window as unknown as KeyCount;
    if (page.keysReleased !== undefined) return;
    page.keysReleased = 0;
    document.addEventListener(
      'keyup',
      (event) => {
        if (!['Control', 'Shift', 'Alt', 'Meta'].includes(event.key)) page.keysReleased! += 1;
      },
      true,
    );
  });
  return widget;
}

/** Presses keys through the X server one by one, each once the page has handled it. */
async function press(widget: Page, ...keys: string[]): Promise<void> {
  for (const key of keys) {
    const before = await widget.evaluate(() => (window as unknown as KeyCount).keysReleased ?? 0);
    await display.pressKeys(key);
    await widget.waitFor((count: number) => ((window as unknown as KeyCount).keysReleased ?? 0) > count, [before]);
  }
}

/** Types through the X server; answers once the field shows `shown`. */
async function type(widget: Page, text: string, shown: string): Promise<void> {
  await display.typeText(text);
  await widget.waitFor(
    (expected: string) => (document.getElementById('widget-input') as HTMLInputElement).value === expected,
    [shown],
  );
}

const field = (widget: Page) =>
  widget.evaluate(() => {
    const input = document.getElementById('widget-input') as HTMLInputElement;
    return { value: input.value, start: input.selectionStart, end: input.selectionEnd };
  });

const resultShown = (widget: Page, text: string) =>
  widget.waitFor((expected: string) => document.getElementById('widget-result')?.textContent === expected, [text]);

/** Types an expression into the main window's calculator and commits it; answers its result. */
async function commitInMain(app: App, expression: string): Promise<string> {
  // The widget has the window focus; within its own page the editor keeps the page's focus.
  await app.main.waitFor(() => document.activeElement?.id === 'expression');
  await app.main.type(expression);
  await app.main.press('Enter');
  return String(
    await app.main.waitFor(
      (typed: string) => {
        const result = document.getElementById('result');
        const tape = document.getElementById('history-list');
        return result?.dataset.state === 'committed' && tape?.textContent?.includes(typed) && result.textContent;
      },
      [expression.replaceAll('*', '×')],
      { timeout: 10_000 },
    ),
  );
}

pageTest(
  "the shortcut shows the widget ready to type; its result is the main window's ans and back",
  async ({ launch }) => {
    const app = await launch({ windowManager: true, seed: AGREED });
    const widget = await summon(app);

    await type(widget, '2 + 3', '2+3');
    await press(widget, 'Return');
    await resultShown(widget, '5');
    expect(await widget.evaluate(() => document.getElementById('widget-result-row')?.hidden)).toBe(false);

    // The main window's calculator takes it as ans, and the widget takes the main window's.
    expect(await commitInMain(app, 'ans*2')).toBe('10');
    await press(widget, 'ctrl+l');
    await type(widget, 'ans+1', 'ans+1');
    await press(widget, 'Return');
    await resultShown(widget, '11');

    // The widget's calculations stay out of the main window's History.
    const saved = await waitFor(
      () => {
        const tape = app.home.readWorkspace()?.tape as { expression: string }[] | undefined;
        return tape && tape.length > 0 ? tape : undefined;
      },
      { message: "the main window's History saved" },
    );
    expect(saved.map((entry) => entry.expression)).toEqual(['ans×2']);
  },
);

pageTest(
  'Ctrl+Enter copies the result once it is calculated; Ctrl+C copies it, or the selection',
  async ({ launch }) => {
    const app = await launch({ windowManager: true, seed: AGREED });
    const widget = await summon(app);
    await type(widget, '1/8', '1/8');
    await press(widget, 'ctrl+Return');
    await resultShown(widget, '0.125');
    await widget.waitFor(() => document.getElementById('widget-copy')?.dataset.copied === 'true');
    await press(widget, 'ctrl+l');
    expect(await widget.evaluate(() => document.getElementById('widget-result-row')?.hidden)).toBe(true);
    await press(widget, 'ctrl+v');
    await type(widget, '', '0.125');

    // A failed calculation copies nothing: the clipboard keeps 0.125.
    await press(widget, 'ctrl+l');
    await type(widget, '2+', '2+');
    await press(widget, 'ctrl+Return');
    await widget.waitFor(() => document.getElementById('widget-error')?.textContent !== '');
    await press(widget, 'ctrl+l', 'ctrl+v');
    await type(widget, '', '0.125');

    // Ctrl+C without a selection copies the result; with one, the selection.
    await press(widget, 'ctrl+l');
    await type(widget, '6*7', '6×7');
    await press(widget, 'Return');
    await resultShown(widget, '42');
    await press(widget, 'ctrl+c', 'ctrl+l', 'ctrl+v');
    await type(widget, '+9', '42+9');
    await press(widget, 'shift+Left', 'shift+Left', 'ctrl+c', 'End', 'ctrl+v');
    await type(widget, '', '42+9+9');
  },
);

pageTest(
  "Up and Down browse the widget's calculations, then the saved History, and return to the draft",
  async ({ launch }) => {
    const saved = { expression: '6×7', canonical: '42', displayed: '42', exact: true, rounded: false };
    const app = await launch({ windowManager: true, seed: { ...AGREED, workspace: { tape: [saved], memory: '' } } });
    const widget = await summon(app);
    for (const [expression, shown, result] of [
      ['1+1', '1+1', '2'],
      ['4*5', '4×5', '20'],
    ] as const) {
      await press(widget, 'ctrl+l');
      await type(widget, expression, shown);
      await press(widget, 'Return');
      await resultShown(widget, result);
    }
    await press(widget, 'ctrl+l');
    await type(widget, '9-', '9-');

    const steps: string[] = [];
    for (const key of ['Up', 'Up', 'Up', 'Up', 'Down', 'Down', 'Down', 'Down']) {
      await press(widget, key);
      const { value, start, end } = await field(widget);
      // An entry is shown selected, so typing replaces it.
      steps.push(start === 0 && end === value.length ? `[${value}]` : value);
    }
    expect(steps).toEqual(['[4×5]', '[1+1]', '[6×7]', '[6×7]', '[1+1]', '[4×5]', '[9-]', '[9-]']);
    await type(widget, '8', '8');
  },
);

pageTest(
  'Escape hides the widget; the shortcut shows the same page again with its text selected',
  async ({ launch }) => {
    const app = await launch({ windowManager: true, seed: AGREED });
    const widget = await summon(app);
    await type(widget, '12345.5', '12,345.5');

    await press(widget, 'F1');
    await widget.waitFor(() => !document.getElementById('widget-shortcuts')?.hidden);
    await press(widget, 'Escape');
    expect(await widget.evaluate(() => document.getElementById('widget-shortcuts')?.hidden)).toBe(true);
    expect(await app.windowsOf('widget')).toHaveLength(1);

    await display.pressKeys('Escape');
    await waitFor(async () => (await app.windowsOf('widget')).length === 0, { message: 'the widget to hide' });
    // Warm: hidden, not closed.
    await widget.evaluate(() => {
      (window as unknown as { sameDocument: boolean }).sameDocument = true;
    });

    const again = await summon(app);
    expect(await again.evaluate(() => (window as unknown as { sameDocument?: boolean }).sameDocument)).toBe(true);
    expect(await field(again)).toEqual({ value: '12,345.5', start: 0, end: 8 });
    await type(again, '7', '7');
  },
);

pageTest('"Open Tallora" brings up the main window and hides the widget', async ({ launch }) => {
  const app = await launch({ windowManager: true, seed: AGREED, args: ['--minimized'] });
  const widget = await summon(app);
  expect(await app.windowsOf('main')).toEqual([]);
  await widget.click('#widget-open');
  await app.windowOf('main');
  await waitFor(async () => (await app.windowsOf('widget')).length === 0, { message: 'the widget to hide' });
});

pageTest('a press on the card moves the widget with the pointer', async ({ launch }) => {
  const app = await launch({ windowManager: true, seed: AGREED });
  const widget = await summon(app);
  const shown = await app.windowOf('widget');

  /** Centres the widget, presses on its card and drags by (120, -60); answers whether it followed. */
  const dragOnce = async (): Promise<boolean> => {
    // Clear of the screen's edges, where the window manager would resist the move.
    expect(await app.main.invoke('center_widget')).toEqual({ ok: true, value: null });
    const before = await waitFor(
      async () => {
        const geometry = await display.windowGeometry(shown);
        return geometry.y > 200 ? geometry : undefined;
      },
      { message: 'the widget to be centred' },
    );
    const followed = async () => {
      const now = await display.windowGeometry(shown);
      return Math.abs(now.x - (before.x + 120)) <= 2 && Math.abs(now.y - (before.y - 60)) <= 2;
    };
    // On the card's padding, left of the field: the drag region, not a control.
    const x = before.x + 24;
    const y = before.y + 40;
    await pointer(x, y);
    await widget.waitFor(() => document.getElementById('widget-card')?.matches(':hover'));
    await pointer(x, y, 'down');
    // The drag request reaches the window manager before a hand would move the pointer.
    await new Promise((resolve) => setTimeout(resolve, 400));
    const moved = await waitFor(
      async () => {
        await pointer(x + 60, y - 30);
        await pointer(x + 120, y - 60);
        return followed();
      },
      { timeout: 2000, message: 'the widget to follow the pointer' },
    ).catch(() => false);
    await pointer(x + 120, y - 60, 'up');
    // Released: the widget stays where it was dropped.
    await pointer(x, y);
    return moved && (await followed());
  };
  // On a busy machine the request may still come after the pointer moved: try the press again.
  let moved = false;
  for (let attempt = 0; attempt < 3 && !moved; attempt += 1) moved = await dragOnce();
  expect(moved).toBe(true);
});

pageTest(
  'a click on the copy button copies the result and leaves the field ready for the next keys',
  async ({ launch }) => {
    const app = await launch({ windowManager: true, seed: AGREED });
    const widget = await summon(app);
    await type(widget, '6*7', '6×7');
    await press(widget, 'Return');
    await resultShown(widget, '42');

    const placed = await display.windowGeometry(await app.windowOf('widget'));
    const button = await widget.evaluate(() => {
      const box = document.getElementById('widget-copy')!.getBoundingClientRect();
      return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
    });
    await run('xdotool', ['mousemove', String(placed.x + button.x), String(placed.y + button.y), 'click', '1']);
    await widget.waitFor(() => document.getElementById('widget-copy')?.dataset.copied === 'true');
    expect(await widget.evaluate(() => document.activeElement?.id)).toBe('widget-input');

    await press(widget, 'ctrl+l', 'ctrl+v');
    await type(widget, '+1', '42+1');
    await display.pressKeys('Escape');
    await waitFor(async () => (await app.windowsOf('widget')).length === 0, { message: 'the widget to hide' });
  },
);

pageTest('key chords through the X server edit the field as the shortcut list says', async ({ launch }) => {
  const app = await launch({ windowManager: true, seed: AGREED });
  const widget = await summon(app);
  // Each row: what the field holds (a bar marks the caret), the keys, what it holds after.
  const rows: [string, string[], string][] = [
    ['2|', ['alt+7'], '2sin(|'],
    ['2|', ['ctrl+7'], '2asin(|'],
    ['|', ['alt+1', '5', 'alt+2'], '(5)|'],
    ['1+2|', ['ctrl+9'], '(1+2)|'],
    ['1+2|', ['ctrl+period'], '(1+2)|'],
    ['8|', ['alt+3'], '(8) / 100|'],
    ['3|', ['alt+0'], '300|'],
    ['3|', ['ctrl+0'], '3,000|'],
    ['2×|', ['ctrl+shift+a'], '2×ans|'],
    ['4+4|', ['ctrl+BackSpace'], '|'],
  ];
  const seen: string[] = [];
  for (const [before, keys] of rows) {
    await widget.evaluate((text: string) => {
      const input = document.getElementById('widget-input') as HTMLInputElement;
      const caret = text.indexOf('|');
      input.value = text.replace('|', '');
      input.setSelectionRange(caret, caret);
      input.dispatchEvent(new InputEvent('input', { inputType: 'insertText' }));
    }, before);
    await press(widget, ...keys);
    seen.push(
      String(
        await widget.evaluate(() => {
          const input = document.getElementById('widget-input') as HTMLInputElement;
          return input.value.slice(0, input.selectionStart ?? 0) + '|' + input.value.slice(input.selectionStart ?? 0);
        }),
      ),
    );
  }
  expect(seen).toEqual(rows.map(([, , after]) => after));

  await press(widget, 'ctrl+slash');
  await widget.waitFor(() => !document.getElementById('widget-shortcuts')?.hidden);
});
