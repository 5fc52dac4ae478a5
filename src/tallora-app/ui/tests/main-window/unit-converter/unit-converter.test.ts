// The unit converter dialog in a page, with the native side replaced by a fake that answers when told.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { initLineMode } from '../../../src/main-window/line-mode/line-mode';
import { lineModeMarkup } from '../../../src/main-window/line-mode/markup';
import { setDocument, setPreferences, state, subscribeState } from '../../../src/shared/store';
import {
  initUnitConverter,
  openUnitConverter,
  refreshUnitConverter,
} from '../../../src/main-window/unit-converter/unit-converter';
import { unitConverterMarkup } from '../../../src/main-window/unit-converter/markup';

interface Call {
  command: string;
  args: Record<string, unknown>;
  resolve(value: unknown): void;
  reject(failure: unknown): void;
}
const calls: Call[] = [];
const conversions = () => calls.filter((call) => call.command === 'evaluate_expression');
const sent: string[] = [];

const element = <T extends HTMLElement>(id: string) => document.getElementById(id) as T;
const dialog = () => element<HTMLDialogElement>('units-dialog');
const field = (id: string) => element<HTMLInputElement>(id);

function setField(id: string, text: string): void {
  field(id).value = text;
  field(id).dispatchEvent(new Event('input', { bubbles: true }));
}

function answered(displayed: string) {
  return { canonical_text: displayed, displayed_text: displayed, copy_text: displayed, exact: false, rounded: true };
}

beforeAll(() => {
  // jsdom has no modal dialogs.
  HTMLDialogElement.prototype.showModal ??= function (this: HTMLDialogElement) {
    this.open = true;
  };
  HTMLDialogElement.prototype.close ??= function (this: HTMLDialogElement) {
    this.open = false;
    this.dispatchEvent(new Event('close'));
  };
  Object.defineProperty(window, '__TALLORA__', {
    configurable: true,
    value: {
      invoke: (command: string, args: Record<string, unknown> = {}) =>
        new Promise((resolve, reject) => calls.push({ command, args, resolve, reject })),
      listen: async () => async () => undefined,
    },
  });
  document.body.innerHTML = `<div class="app-shell">${lineModeMarkup()}<div class="expression-card"><div id="expression-field"></div></div></div>${unitConverterMarkup()}`;
  subscribeState(initLineMode());
  initUnitConverter({ sendToCalculator: (expression) => sent.push(expression) });
});
afterAll(() => Reflect.deleteProperty(window, '__TALLORA__'));

beforeEach(() => {
  calls.length = 0;
  sent.length = 0;
  setPreferences({
    ...state.preferences,
    mode: 'basic',
    decimalSeparator: 'period',
    groupingSeparator: 'comma',
    outputFormat: 'fraction',
  });
  if (dialog().open) dialog().close();
  field('units-from-input').value = 'Kilometres (km)';
  field('units-to-input').value = 'Miles (mi)';
  field('units-value').value = '1';
});

describe('unit converter', () => {
  it('converts 1 km to mi on opening, as a preview in the automatic format', async () => {
    openUnitConverter();
    expect(dialog().open).toBe(true);
    expect(document.activeElement).toBe(field('units-value'));
    expect(element('units-expression').textContent).toBe('1 × km to mi');
    const [call] = conversions();
    expect(call!.args.input).toBe('1 × km to mi');
    expect(call!.args.commitResult).toBe(false);
    expect(call!.args).not.toHaveProperty('lastResult');
    expect((call!.args.displaySettings as { output_format: string }).output_format).toBe('automatic');
    call!.resolve(answered('0.621371192237334 mi'));
    await vi.waitFor(() => expect(element('units-result').textContent).toBe('0.621371192237334 mi'));
    expect(element('units-error').textContent).toBe('');
  });

  it('does nothing while closed', () => {
    refreshUnitConverter();
    expect(conversions()).toHaveLength(0);
  });

  it('puts a compound amount in parentheses', () => {
    openUnitConverter();
    setField('units-value', '2+3');
    expect(element('units-expression').textContent).toBe('(2+3) × km to mi');
    expect(conversions().at(-1)!.args.input).toBe('(2+3) × km to mi');
  });

  it('writes temperatures on their own scale without a multiplication', () => {
    openUnitConverter();
    element<HTMLSelectElement>('units-category').value = 'temperature';
    element('units-category').dispatchEvent(new Event('change'));
    setField('units-to-input', 'Kelvin (K)');
    expect(element('units-expression').textContent).toBe('1 C to K');
    element('units-swap').click();
    expect(element('units-expression').textContent).toBe('1 × K to C');
  });

  it('follows the source into its quantity', () => {
    openUnitConverter();
    setField('units-from-input', 'kg');
    expect(field('units-to-input').value).toBe('Milligrams (mg)');
    expect(element<HTMLSelectElement>('units-category').value).toBe('mass');
    element<HTMLSelectElement>('units-category').value = 'current';
    element('units-category').dispatchEvent(new Event('change'));
    expect([field('units-from-input').value, field('units-to-input').value]).toEqual(['Amperes (A)', 'Amperes (A)']);
  });

  it('names an unknown unit without asking the native side, and drops the answer on its way', async () => {
    openUnitConverter();
    const pending = conversions().at(-1)!;
    setField('units-from-input', 'furlongs');
    expect(conversions()).toHaveLength(1);
    expect(element('units-result').textContent).toBe('—');
    expect(element('units-error').textContent).toBe('Unknown unit');
    // The formula stays as it was; Send, which would send it, is shut.
    expect(element('units-expression').textContent).toBe('1 × km to mi');
    expect(element<HTMLButtonElement>('units-insert').disabled).toBe(true);
    element('units-insert').dispatchEvent(new MouseEvent('click'));
    expect([dialog().open, sent]).toEqual([true, []]);
    pending.resolve(answered('0.621371192237334 mi'));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(element('units-result').textContent).toBe('—');
    // A target that names nothing follows the source instead.
    setField('units-from-input', 'Metres (m)');
    setField('units-to-input', 'furlongs');
    expect(field('units-to-input').value).toBe('Millimetres (mm)');
    expect(element('units-expression').textContent).toBe('1 × m to mm');
    expect(element<HTMLButtonElement>('units-insert').disabled).toBe(false);
  });

  it('shows the engine’s message for a failed conversion and keeps only the newest answer', async () => {
    openUnitConverter();
    setField('units-value', '2');
    const [first, second] = conversions();
    second!.reject({
      kind: 'incompatible-conversion',
      message: 'Cannot convert kg to m: they measure different things.',
    });
    first!.resolve(answered('0.62 mi'));
    await vi.waitFor(() =>
      expect(element('units-error').textContent).toBe('Cannot convert kg to m: they measure different things.'),
    );
    expect(element('units-result').textContent).toBe('—');
  });

  it('reads and shows the amount in the locale’s form', () => {
    setPreferences({ ...state.preferences, decimalSeparator: 'comma', groupingSeparator: 'period' });
    openUnitConverter();
    setField('units-value', '1,5');
    expect(field('units-value').value).toBe('1,5');
    expect(element('units-expression').textContent).toBe('1.5 × km to mi');
    setField('units-value', '12345');
    expect(field('units-value').value).toBe('12.345');
    expect(element('units-expression').textContent).toBe('12345 × km to mi');
  });

  it('sends the expression to the calculator outside Line mode', () => {
    openUnitConverter();
    element('units-insert').click();
    expect(dialog().open).toBe(false);
    expect(sent).toEqual(['1 × km to mi']);
    expect(state.status).toBe('Sent 1 × km to mi');
  });

  it('appends the expression to the Line-mode document on a line of its own and evaluates it', async () => {
    setPreferences({ ...state.preferences, mode: 'line' });
    setDocument('');
    openUnitConverter();
    element('units-insert').click();
    expect(sent).toEqual([]);
    expect(state.document).toBe('\n1 × km to mi\n');
    expect(element<HTMLTextAreaElement>('line-input').value).toBe('\n1 × km to mi\n');
    const request = calls.find((call) => call.command === 'evaluate_document_lines');
    expect(request!.args.lines).toEqual(['', '1 × km to mi', '']);
  });
});
