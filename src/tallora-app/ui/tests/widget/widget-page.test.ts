// The widget page over a stand-in bridge whose answers arrive when the test says: boot
// failures, answers that arrive late, and events from the native side.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { toStoredPreferences } from '../../src/shared/native/preferences-record';
import { DEFAULT_PREFERENCES, type UiPreferences } from '../../src/shared/preferences-model';
import { currentTermsVersion } from '../../src/shared/terms';
import { ROOT_MISSING, startWidgetPage, type WidgetPage } from '../../src/widget/widget-page';

interface Call {
  command: string;
  args: Record<string, unknown>;
  resolve(value: unknown): void;
  reject(error: unknown): void;
}

/** A bridge that holds every call until the test answers it. */
function installBridge() {
  const calls: Call[] = [];
  const commands = new Set<string>();
  const listeners = new Map<string, (payload: unknown) => void>();
  const transport = {
    invoke: (command: string, args: Record<string, unknown> = {}) => {
      commands.add(command);
      return new Promise((resolve, reject) => calls.push({ command, args, resolve, reject }));
    },
    listen: async (event: string, handler: (payload: unknown) => void) => {
      listeners.set(event, handler);
      return async () => undefined;
    },
  };
  Object.defineProperty(window, '__TALLORA__', { value: transport, configurable: true });
  /** The oldest unanswered call of `command`. */
  const next = async (command: string): Promise<Call> => {
    await vi.waitFor(() => {
      if (!calls.some((call) => call.command === command)) throw new Error(`no ${command} yet`);
    });
    const index = calls.findIndex((call) => call.command === command);
    return calls.splice(index, 1)[0]!;
  };
  return { calls, commands, listeners, next };
}

const accepted = (changes: Partial<UiPreferences> = {}): UiPreferences => ({
  ...DEFAULT_PREFERENCES,
  acceptedTermsVersion: currentTermsVersion,
  ...changes,
});

let bridge: ReturnType<typeof installBridge>;
let page: WidgetPage;
const input = () => document.getElementById('widget-input') as HTMLInputElement;
const resultText = () => document.getElementById('widget-result')!.textContent;
const errorText = () => document.getElementById('widget-error')!.textContent;

function type(text: string): void {
  input().value = text;
  input().setSelectionRange(text.length, text.length);
  input().dispatchEvent(new InputEvent('input', { inputType: 'insertText' }));
}

function key(init: KeyboardEventInit): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
  input().dispatchEvent(event);
  return event;
}

/** Boots the page with these preferences and this tape. */
async function boot(preferences: UiPreferences | Error = accepted(), tape: unknown[] = []): Promise<void> {
  page = startWidgetPage(document);
  // Shut until the preferences say the terms were agreed to.
  expect(input().disabled).toBe(true);
  const load = await bridge.next('load_preferences');
  if (preferences instanceof Error) load.reject(preferences.message);
  else load.resolve(toStoredPreferences(preferences));
  (await bridge.next('load_workspace')).resolve({ version: 2, tape, memory: '' });
  await page.booted;
}

beforeEach(() => {
  document.body.innerHTML = '<div id="widget"></div>';
  delete document.documentElement.dataset.theme;
  delete document.documentElement.dataset.motion;
  delete document.documentElement.dataset.fontTheme;
  bridge = installBridge();
});

// The commands the widget's window is granted; anything else the shell refuses.
const WIDGET_GRANTS = ['evaluate_expression', 'load_preferences', 'load_workspace', 'hide_widget', 'show_main_window'];

afterEach(() => {
  page?.stop();
  // Whatever a test did, the page asked only for what its window may use.
  expect([...bridge.commands].filter((command) => !WIDGET_GRANTS.includes(command))).toEqual([]);
  Reflect.deleteProperty(window, '__TALLORA__');
});

describe('boot', () => {
  it('stops without its root', () => {
    document.body.innerHTML = '';
    expect(() => startWidgetPage(document)).toThrow(ROOT_MISSING);
  });

  it('writes the preferences on the page root and opens the field once the terms were agreed to', async () => {
    await boot(accepted({ theme: 'dark', fontTheme: 'retro-lcd', motion: 'reduce' }));
    expect(document.documentElement.dataset).toMatchObject({ theme: 'dark', fontTheme: 'retro-lcd', motion: 'reduce' });
    expect(input().disabled).toBe(false);
    expect(document.activeElement).toBe(input());
  });

  it('a failed preferences read keeps the field shut and the page root untouched', async () => {
    await boot(new Error('Tallora could not read its saved settings: denied'));
    expect(input().disabled).toBe(true);
    expect(input().placeholder).toBe('Agree to the Terms in Tallora first');
    expect(document.documentElement.dataset.theme).toBeUndefined();
  });
});

describe('events from the native side', () => {
  it('preferences saved elsewhere re-apply the theme, the separators and the terms gate', async () => {
    await boot(accepted({ acceptedTermsVersion: '' }));
    expect(input().disabled).toBe(true);

    bridge.listeners.get('preferences-changed')!(toStoredPreferences(accepted({ theme: 'dark' })));
    expect(input().disabled).toBe(false);
    expect(document.documentElement.dataset.theme).toBe('dark');
    type('1234.5');
    expect(input().value).toBe('1,234.5');

    const comma = accepted({ theme: 'light', decimalSeparator: 'comma', groupingSeparator: 'period' });
    bridge.listeners.get('preferences-changed')!(toStoredPreferences(comma));
    expect(document.documentElement.dataset.theme).toBe('light');
    expect(input().value).toBe('1.234,5');
    expect(page.state.source).toBe('1234.5');
  });
});

describe('evaluation', () => {
  it('Enter sends the source text as a calculation and shows the result', async () => {
    await boot();
    type('2 + 3');
    expect(input().value).toBe('2+3');
    expect(key({ key: 'Enter' }).defaultPrevented).toBe(true);
    const call = await bridge.next('evaluate_expression');
    expect(call.args).toMatchObject({ input: '2+3', commitResult: true, automaticAns: true });
    expect(call.args).not.toHaveProperty('lastResult');
    call.resolve({ canonical_text: '5', displayed_text: '5', copy_text: '5', exact: true, rounded: false });
    await vi.waitFor(() => expect(resultText()).toBe('5'));
    expect(document.getElementById('widget-result-row')!.hidden).toBe(false);
    expect(page.state.tape[0]).toMatchObject({ expression: '2+3', displayed: '5' });
  });

  it('a calculation overtaken by previews shows the newest preview and keeps its history entry', async () => {
    await boot(accepted({ instantCalculation: true }));
    type('2+3');
    const firstPreview = await bridge.next('evaluate_expression');
    key({ key: 'Enter' });
    const calculation = await bridge.next('evaluate_expression');
    type('2+3×4');
    const preview = await bridge.next('evaluate_expression');
    expect([firstPreview.args.commitResult, calculation.args.commitResult, preview.args.commitResult]).toEqual([
      false,
      true,
      false,
    ]);

    preview.resolve({ canonical_text: '14', displayed_text: '14', copy_text: '14', exact: true, rounded: false });
    await vi.waitFor(() => expect(resultText()).toBe('14'));
    calculation.resolve({ canonical_text: '5', displayed_text: '5', copy_text: '5', exact: true, rounded: false });
    firstPreview.resolve({ canonical_text: '5', displayed_text: '5', copy_text: '5', exact: true, rounded: false });
    await vi.waitFor(() => expect(page.state.tape).toHaveLength(1));
    expect(resultText()).toBe('14');
    expect(input().value).toBe('2+3×4');
    expect(page.state.tape[0]).toMatchObject({ expression: '2+3', displayed: '5' });
  });

  it('an answer arriving after the caret moved leaves the caret where the user put it', async () => {
    await boot(accepted({ instantCalculation: true }));
    type('12+34');
    const preview = await bridge.next('evaluate_expression');
    input().setSelectionRange(2, 2);
    preview.resolve({ canonical_text: '46', displayed_text: '46', copy_text: '46', exact: true, rounded: false });
    await vi.waitFor(() => expect(resultText()).toBe('46'));
    expect([input().selectionStart, input().selectionEnd]).toEqual([2, 2]);
  });

  it('typing on and browsing while a calculation is on its way: its answer shows nowhere and the draft comes back', async () => {
    const saved = { expression: '6×7', canonical: '42', displayed: '42', exact: true, rounded: false };
    await boot(accepted(), [saved]);
    type('1+1');
    key({ key: 'Enter' });
    const calculation = await bridge.next('evaluate_expression');
    type('1+1+5');
    key({ key: 'ArrowUp' });
    expect(input().value).toBe('6×7');
    calculation.resolve({ canonical_text: '2', displayed_text: '2', copy_text: '2', exact: true, rounded: false });
    await vi.waitFor(() => expect(page.state.tape).toHaveLength(2));
    expect(resultText()).toBe('');
    expect(input().value).toBe('6×7');
    const shown: string[] = [];
    for (let step = 0; step < 3; step += 1) {
      key({ key: 'ArrowDown' });
      shown.push(input().value);
    }
    expect(shown).toEqual(['1+1', '1+1+5', '1+1+5']);
  });

  it('a failed calculation shows the native message; Mod+Enter then copies nothing', async () => {
    await boot();
    const writeText = vi.fn(async () => undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    type('2+');
    key({ key: 'Enter', ctrlKey: true });
    (await bridge.next('evaluate_expression')).reject({
      kind: 'parse',
      message: 'Expected a number at 2',
      position: 2,
    });
    await vi.waitFor(() => expect(errorText()).toBe('Expected a number at 2'));
    expect(document.getElementById('widget-error')!.title).toBe('Expected a number at 2');
    expect(document.getElementById('widget-result')!.dataset.state).toBe('error');
    expect(writeText).not.toHaveBeenCalled();
  });
});

describe('input-method composition', () => {
  it('keys wait while composing; the composed text becomes the expression when it ends', async () => {
    await boot(accepted({ automaticAns: false }));
    type('2+');
    key({ key: 'A', ctrlKey: true, shiftKey: true });
    expect(errorText()).toBe('ans is switched off in Settings.');

    input().dispatchEvent(new CompositionEvent('compositionstart'));
    input().value = '2+３';
    input().dispatchEvent(new InputEvent('input', { inputType: 'insertCompositionText', isComposing: true }));
    expect(errorText()).toBe('');
    expect(page.state.source).toBe('2+');
    // Enter that commits the composition is the input method's, not a calculation.
    expect(key({ key: 'Enter', keyCode: 229, isComposing: true }).defaultPrevented).toBe(false);
    key({ key: 'l', ctrlKey: true });
    expect(input().value).toBe('2+３');

    input().value = '2+3';
    input().setSelectionRange(3, 3);
    input().dispatchEvent(new CompositionEvent('compositionend', { data: '3' }));
    expect(page.state).toMatchObject({ source: '2+3', caret: 3, composing: false });
    expect(bridge.commands.has('evaluate_expression')).toBe(false);
    key({ key: 'Enter' });
    expect((await bridge.next('evaluate_expression')).args.input).toBe('2+3');
  });
});

describe('copying', () => {
  /** Boots, calculates 1/3 and answers the clipboard stand-in's calls. */
  async function calculateThird(copyPolicy: UiPreferences['copyPolicy'], writeText: (text: string) => Promise<void>) {
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    await boot(accepted({ copyPolicy }));
    type('1/3');
    key({ key: 'Enter' });
    (await bridge.next('evaluate_expression')).resolve({
      canonical_text: '1/3',
      displayed_text: '0.333333',
      copy_text: '0.3333333333',
      exact: true,
      rounded: true,
    });
    await vi.waitFor(() => expect(resultText()).toBe('0.333333'));
  }

  it.each([
    ['decimal', '#widget-copy', '0.3333333333'],
    ['displayed', '#widget-result', '0.333333'],
  ] as const)('with the copy policy %s a click on %s copies %s', async (policy, target, copied) => {
    const writeText = vi.fn(async () => undefined);
    await calculateThird(policy, writeText);
    document.querySelector<HTMLElement>(target)!.click();
    await vi.waitFor(() => expect(document.getElementById('widget-copy')!.dataset.copied).toBe('true'));
    expect(writeText).toHaveBeenCalledWith(copied);
  });

  it('a refused copy says how to copy instead', async () => {
    await calculateThird('decimal', async () => Promise.reject(new Error('not allowed')));
    document.getElementById('widget-copy')!.click();
    await vi.waitFor(() => expect(errorText()).toBe('Copy is unavailable. Select the result to copy it.'));
    expect(document.getElementById('widget-copy')!.dataset.copied).toBeUndefined();
    expect(resultText()).toBe('0.333333');
  });
});

describe('a stopped page', () => {
  it('hears nothing more: not the field, the document, a paste, nor a press on the drag region', async () => {
    await boot();
    type('2+3');
    page.stop();
    type('7');
    key({ key: 'Escape' });
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
    const paste = new Event('paste', { bubbles: true, cancelable: true });
    Object.defineProperty(paste, 'clipboardData', { value: { getData: () => '1\n2' } });
    input().dispatchEvent(paste);
    document
      .querySelector('[data-drag-region]')!
      .dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 }));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(page.state).toMatchObject({ source: '2+3', error: '' });
    expect(paste.defaultPrevented).toBe(false);
    expect(bridge.calls.map((call) => call.command)).toEqual([]);
  });
});

describe('leaving the widget', () => {
  it('Escape closes the shortcut list first, then hides the widget', async () => {
    await boot();
    key({ key: 'F1' });
    expect(document.getElementById('widget-shortcuts')!.hidden).toBe(false);
    expect(document.getElementById('widget-help')!.getAttribute('aria-expanded')).toBe('true');
    key({ key: 'Escape' });
    expect(document.getElementById('widget-shortcuts')!.hidden).toBe(true);
    expect(bridge.calls.map((call) => call.command)).not.toContain('hide_widget');
    key({ key: 'Escape' });
    await bridge.next('hide_widget');
  });

  it('Escape outside the field, as while the field is shut, does the same', async () => {
    await boot(accepted({ acceptedTermsVersion: '' }));
    expect(input().disabled).toBe(true);
    document.getElementById('widget-help')!.click();
    const escape = () =>
      document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }));
    escape();
    expect(document.getElementById('widget-shortcuts')!.hidden).toBe(true);
    expect(bridge.commands.has('hide_widget')).toBe(false);
    escape();
    await bridge.next('hide_widget');
  });

  it('"Open Tallora" hides the widget only once the main window is shown', async () => {
    await boot();
    document.getElementById('widget-open')!.click();
    const show = await bridge.next('show_main_window');
    expect(bridge.calls.map((call) => call.command)).not.toContain('hide_widget');
    show.resolve(null);
    await bridge.next('hide_widget');
  });

  it('"Open Tallora" that cannot show the main window says so in the console and keeps the widget', async () => {
    await boot();
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    document.getElementById('widget-open')!.click();
    (await bridge.next('show_main_window')).reject('Tallora could not show its window.');
    await vi.waitFor(() =>
      expect(logged).toHaveBeenCalledWith(
        'Tallora widget failed to switch to main window:',
        'Tallora could not show its window.',
      ),
    );
    expect(bridge.commands.has('hide_widget')).toBe(false);
    logged.mockRestore();
  });
});
