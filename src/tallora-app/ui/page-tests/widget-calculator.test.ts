// The widget as a user meets it: summoned by the global shortcut, typed into through the X
// server, sharing `ans` with the main window, browsing its own history, hidden by Escape and
// summoned again, and moved by its card.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { expect } from 'vitest';
import { evaluationSettings, type CalculationResponse } from '../src/ipc';
import { DEFAULT_PREFERENCES } from '../src/preferences-model';
import { currentTermsVersion } from '../src/terms';
import { display, pageTest, waitFor, type App, type Page } from './support';

const SHORTCUT = 'ctrl+shift+space';
const AGREED = { preferences: { accepted_terms_version: currentTermsVersion } };

const run = promisify(execFile);

/** Moves the pointer to (x, y) on the display, then presses or releases its first button if asked. */
async function pointer(x: number, y: number, button?: 'down' | 'up'): Promise<void> {
  await run('xdotool', ['mousemove', String(x), String(y), ...(button ? [`mouse${button}`, '1'] : [])]);
}

/** Presses keys one after the other for the whole display. */
async function press(...keys: string[]): Promise<void> {
  for (const key of keys) await display.pressKeys(key);
}

/** Presses the global shortcut and answers the widget's page once its field has the focus. */
async function summon(app: App): Promise<Page> {
  await display.pressKeys(SHORTCUT);
  const window = await app.windowOf('widget');
  const widget = await app.page('widget');
  await widget.waitFor(() => document.activeElement?.id === 'widget-input' && document.hasFocus());
  expect(await display.focusedWindow()).toBe(window);
  return widget;
}

const field = (widget: Page) =>
  widget.evaluate(() => {
    const input = document.getElementById('widget-input') as HTMLInputElement;
    return { value: input.value, start: input.selectionStart, end: input.selectionEnd };
  });

const resultShown = (widget: Page, text: string) =>
  widget.waitFor((expected: string) => document.getElementById('widget-result')?.textContent === expected, [text]);

/** A calculation from the main page's bridge, as its calculator sends one. */
async function calculateInMain(app: App, input: string): Promise<CalculationResponse> {
  const outcome = await app.main.invoke('evaluate_expression', {
    input,
    commitResult: true,
    ...evaluationSettings(DEFAULT_PREFERENCES),
  });
  if (!outcome.ok) throw new Error(`${input}: ${JSON.stringify(outcome.error)}`);
  return outcome.value as CalculationResponse;
}

pageTest('the shortcut shows the widget ready to type; its result is the main window\'s ans and back', async ({ launch }) => {
  const app = await launch({ windowManager: true, seed: AGREED });
  const widget = await summon(app);

  await display.typeText('2 + 3');
  expect((await field(widget)).value).toBe('2+3');
  await display.pressKeys('Return');
  await resultShown(widget, '5');
  expect(await widget.evaluate(() => document.getElementById('widget-result-row')?.hidden)).toBe(false);

  expect((await calculateInMain(app, 'ans×2')).displayed_text).toBe('10');

  await display.pressKeys('ctrl+l');
  await display.typeText('ans+1');
  await display.pressKeys('Return');
  await resultShown(widget, '11');
  // The widget's calculations stay out of the saved History.
  expect(app.home.readWorkspace()?.tape ?? []).toEqual([]);
});

pageTest('Ctrl+Enter copies the result once it is calculated; Ctrl+C copies it, or the selection', async ({ launch }) => {
  const app = await launch({ windowManager: true, seed: AGREED });
  const widget = await summon(app);
  const input = () => widget.evaluate(() => (document.getElementById('widget-input') as HTMLInputElement).value);
  await display.typeText('1/8');
  await display.pressKeys('ctrl+Return');
  await resultShown(widget, '0.125');
  await widget.waitFor(() => document.getElementById('widget-copy')?.dataset.copied === 'true');
  await display.pressKeys('ctrl+l');
  expect(await widget.evaluate(() => document.getElementById('widget-result-row')?.hidden)).toBe(true);
  await display.pressKeys('ctrl+v');
  await widget.waitFor(() => (document.getElementById('widget-input') as HTMLInputElement).value === '0.125');

  // A failed calculation copies nothing: the clipboard keeps 0.125.
  await display.pressKeys('ctrl+l');
  await display.typeText('2+');
  await display.pressKeys('ctrl+Return');
  await widget.waitFor(() => document.getElementById('widget-error')?.textContent !== '');
  await press('ctrl+l', 'ctrl+v');
  await widget.waitFor(() => (document.getElementById('widget-input') as HTMLInputElement).value === '0.125');

  // Ctrl+C without a selection copies the result; with one, the selection.
  await display.pressKeys('ctrl+l');
  await display.typeText('6*7');
  await display.pressKeys('Return');
  await resultShown(widget, '42');
  await press('ctrl+c', 'ctrl+l', 'ctrl+v');
  await widget.waitFor(() => (document.getElementById('widget-input') as HTMLInputElement).value === '42');
  await display.typeText('+9');
  await press('shift+Left', 'shift+Left', 'ctrl+c', 'End', 'ctrl+v');
  expect(await input()).toBe('42+9+9');
});

pageTest('Up and Down browse the widget\'s calculations, then the saved History, and return to the draft', async ({ launch }) => {
  const saved = { expression: '6×7', canonical: '42', displayed: '42', exact: true, rounded: false };
  const app = await launch({ windowManager: true, seed: { ...AGREED, workspace: { tape: [saved], memory: '' } } });
  const widget = await summon(app);
  for (const [expression, result] of [['1+1', '2'], ['4*5', '20']] as const) {
    await display.pressKeys('ctrl+l');
    await display.typeText(expression);
    await display.pressKeys('Return');
    await resultShown(widget, result);
  }
  await display.pressKeys('ctrl+l');
  await display.typeText('9-');

  const steps: string[] = [];
  for (const key of ['Up', 'Up', 'Up', 'Up', 'Down', 'Down', 'Down', 'Down']) {
    await display.pressKeys(key);
    const { value, start, end } = await field(widget);
    // An entry is shown selected, so typing replaces it.
    steps.push(start === 0 && end === value.length ? `[${value}]` : value);
  }
  expect(steps).toEqual(['[4×5]', '[1+1]', '[6×7]', '[6×7]', '[1+1]', '[4×5]', '[9-]', '[9-]']);
  await display.typeText('8');
  expect((await field(widget)).value).toBe('8');
});

pageTest('Escape hides the widget; the shortcut shows the same page again with its text selected', async ({ launch }) => {
  const app = await launch({ windowManager: true, seed: AGREED });
  const widget = await summon(app);
  await display.typeText('12345.5');
  expect((await field(widget)).value).toBe('12,345.5');

  await display.pressKeys('F1');
  await widget.waitFor(() => !document.getElementById('widget-shortcuts')?.hidden);
  await display.pressKeys('Escape');
  await widget.waitFor(() => document.getElementById('widget-shortcuts')?.hidden);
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
  await display.typeText('7');
  expect((await field(again)).value).toBe('7');
});

pageTest('a press on the card moves the widget with the pointer', async ({ launch }) => {
  const app = await launch({ windowManager: true, seed: AGREED });
  const widget = await summon(app);
  // Clear of the screen's edges, where the window manager would resist the move.
  expect(await app.main.invoke('center_widget')).toEqual({ ok: true, value: null });
  const window = await app.windowOf('widget');
  const before = await waitFor(async () => {
    const geometry = await display.windowGeometry(window);
    return geometry.y > 200 ? geometry : undefined;
  }, { message: 'the widget to be centred' });
  // On the card's padding, left of the field: the drag region, not a control.
  const x = before.x + 24;
  const y = before.y + 40;
  await pointer(x, y);
  await widget.waitFor(() => document.getElementById('widget-card')?.matches(':hover'));
  await pointer(x, y, 'down');
  // The drag request reaches the window manager before a hand would move the pointer.
  await new Promise((resolve) => setTimeout(resolve, 300));
  const moved = async () => {
    const now = await display.windowGeometry(window);
    return Math.abs(now.x - (before.x + 120)) <= 2 && Math.abs(now.y - (before.y - 60)) <= 2;
  };
  await waitFor(async () => {
    await pointer(x + 60, y - 30);
    await pointer(x + 120, y - 60);
    return moved();
  }, { message: 'the widget to follow the pointer' });
  await pointer(x + 120, y - 60, 'up');
  // Released: the widget stays where it was dropped.
  await pointer(x, y);
  expect(await moved()).toBe(true);
});
