// The Line-mode panel in a page, with the native side replaced by a fake that answers when told.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import type { LineResult } from '../../../src/shared/native/records';
import {
  evaluateDocumentNow,
  focusLineEnd,
  initLineMode,
  insertAtLineCaret,
  lineResultCopyText,
  lineStatusText,
  parenthesizeLine,
  resetLineStatus,
} from '../../../src/main-window/line-mode/line-mode';
import { lineModeMarkup } from '../../../src/main-window/line-mode/markup';
import { DOCUMENT_TOO_LONG, DOCUMENT_TOO_MANY_LINES } from '../../../src/shared/text-bounds';
import { flushState, setDocument, setPreferences, state, subscribeState, updateState } from '../../../src/shared/store';

interface Call {
  command: string;
  args: Record<string, unknown>;
  resolve(value: unknown): void;
  reject(failure: unknown): void;
}
const calls: Call[] = [];
const documentCalls = () => calls.filter((call) => call.command === 'evaluate_document_lines');

function value(displayed: string, assigned: string | null = null): LineResult {
  return {
    value: { canonical_text: displayed, displayed_text: displayed, copy_text: displayed, exact: true, rounded: false },
    assigned,
    error: null,
    error_kind: null,
  };
}
function failure(error: string, kind: string): LineResult {
  return { value: null, assigned: null, error, error_kind: kind };
}
const none: LineResult = { value: null, assigned: null, error: null, error_kind: null };

let input: HTMLTextAreaElement;
/** An element of the page as drawn: renders wait for the next frame, so the test draws first. */
const drawn = (id: string) => {
  flushState();
  return document.getElementById(id)!;
};
const text = (id: string) => drawn(id).textContent;

/** Types into the editor as a user would: the field changes, then an input event. */
function type(fieldText: string, caret = fieldText.length): void {
  input.value = fieldText;
  input.setSelectionRange(caret, caret);
  input.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText' }));
}

/** Answers the newest document request. */
async function answer(results: LineResult[]): Promise<void> {
  documentCalls().at(-1)!.resolve(results);
  await vi.waitFor(() => expect(state.lineResults).toBe(results));
}

beforeAll(() => {
  Object.defineProperty(window, '__TALLORA__', {
    configurable: true,
    value: {
      invoke: (command: string, args: Record<string, unknown> = {}) =>
        new Promise((resolve, reject) => calls.push({ command, args, resolve, reject })),
      listen: async () => async () => undefined,
    },
  });
  document.body.innerHTML = `<div class="app-shell">${lineModeMarkup()}</div>`;
  subscribeState(initLineMode());
  input = document.getElementById('line-input') as HTMLTextAreaElement;
});
afterAll(() => Reflect.deleteProperty(window, '__TALLORA__'));

beforeEach(async () => {
  setPreferences({ ...state.preferences, mode: 'line', groupingSeparator: 'comma', decimalSeparator: 'period' });
  setDocument('');
  updateState({ lineResults: [], focusedLine: 0 });
  flushState();
  // Every request of the test before is answered, as the native side always does: edits held
  // for an answer go out, and are answered in turn.
  while (calls.length > 0) {
    for (const call of calls.splice(0)) call.resolve([]);
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
  updateState({ lineResults: [], focusedLine: 0 });
  resetLineStatus();
  input.value = '';
});

describe('Line mode', () => {
  it('is ready before anything is written', () => {
    expect(lineStatusText()).toBe('Line mode ready. Each line is calculated as you type.');
    expect(text('variables-count')).toBe('No variables defined');
    expect(document.getElementById('variables-count')!.hasAttribute('data-empty')).toBe(true);
  });

  it('shows typed numbers grouped, stores them canonical and sends the document once per burst', async () => {
    type('x = 1234567*2');
    expect(input.value).toBe('x = 1,234,567×2');
    expect(state.document).toBe('x = 1234567×2');
    type('x = 1234567*2\ny');
    await vi.waitFor(() => expect(documentCalls()).toHaveLength(1));
    expect(documentCalls()[0]!.args.lines).toEqual(['x = 1234567×2', 'y']);
  });

  it('gives cells only to the lines the native side calculates', async () => {
    type(Array.from({ length: 503 }, (_, index) => `${index}`).join('\n'));
    await vi.waitFor(() => expect(documentCalls()).toHaveLength(1));
    await answer(Array.from({ length: 503 }, (_, index) => (index < 500 ? value(`${index}`) : none)));
    const cells = document.querySelectorAll('#line-gutter .line-cell');
    expect(cells).toHaveLength(500);
    expect(cells[499]!.textContent).toBe('499');
    expect(document.querySelectorAll('#line-echo .line-row')).toHaveLength(503);
  });

  it('keeps the caret on its character when grouping moves the text', () => {
    type('12345', 3);
    expect(input.value).toBe('12,345');
    expect(input.selectionStart).toBe(4);
  });

  it('draws results, variables and the latest result, and leaves the document alone', async () => {
    type('# costs\nx = 2\nx × 3\n1/0');
    await vi.waitFor(() => expect(documentCalls()).toHaveLength(1));
    resetLineStatus();
    await answer([none, value('2', 'x'), value('6'), failure('Division by zero', 'division-by-zero')]);
    const cells = [...document.querySelectorAll<HTMLElement>('#line-gutter .line-cell')];
    expect(cells.map((cell) => cell.className)).toEqual([
      'line-cell is-note',
      'line-cell',
      'line-cell',
      'line-cell is-error',
    ]);
    expect(cells[1]!.textContent).toBe('x 2');
    expect(text('variables-count')).toBe('1 Variable defined');
    expect(lineStatusText()).toBe('Latest result: 6');
    expect(lineResultCopyText()).toBe('6');
    expect(document.querySelectorAll('#line-echo .line-row')).toHaveLength(4);
    expect(document.querySelector('#line-echo .tok-note')!.textContent).toBe('# costs');
    expect(state.document).toBe('# costs\nx = 2\nx × 3\n1/0');
  });

  it('shows the focused line’s error, but not a name still being typed until the caret leaves it', async () => {
    type('1/0\nq + 1', 3);
    await vi.waitFor(() => expect(documentCalls()).toHaveLength(1));
    await answer([
      failure('Division by zero', 'division-by-zero'),
      failure('`q` isn’t defined yet.', 'unknown-symbol'),
    ]);
    expect(text('line-error')).toBe('Division by zero');
    expect(document.getElementById('line-error-container')!.dataset.visible).toBe('true');
    expect(lineStatusText()).toBe('Line 1: Division by zero');
    input.setSelectionRange(9, 9);
    input.dispatchEvent(new Event('click'));
    expect(state.focusedLine).toBe(1);
    // Line 2's error is a name being typed: nothing shows under the document.
    expect(text('line-error')).toBe('');
    expect(drawn('line-error-container').dataset.visible).toBe('false');
    type('1\nq + 1', 7);
    await vi.waitFor(() => expect(documentCalls()).toHaveLength(2));
    await answer([value('1'), failure('`q` isn’t defined yet.', 'unknown-symbol')]);
    expect(text('line-error')).toBe('');
    input.setSelectionRange(0, 0);
    input.dispatchEvent(new Event('click'));
    expect(text('line-error')).toBe('`q` isn’t defined yet.');
  });

  it('offers the repair of the focused line and applies it to that line only', async () => {
    type('a = 1\n(2+3', 10);
    await vi.waitFor(() => expect(documentCalls()).toHaveLength(1));
    await answer([value('1', 'a'), failure('Expected `)` to close the group opened at character 0', 'parse')]);
    const chip = document.getElementById('line-recovery-chip') as HTMLButtonElement;
    expect(chip.hidden).toBe(false);
    expect(chip.textContent).toBe('Close with )');
    chip.click();
    expect(state.document).toBe('a = 1\n(2+3)');
    expect(input.value).toBe('a = 1\n(2+3)');
    // Once the caret has left the line, its error no longer offers to repair another line.
    input.setSelectionRange(0, 0);
    input.dispatchEvent(new Event('click'));
    expect(text('line-error')).toContain('Expected');
    expect(drawn('line-recovery-chip').hidden).toBe(true);
  });

  it('empties the results when the evaluation fails, and keeps the document', async () => {
    type('2+2');
    await vi.waitFor(() => expect(documentCalls()).toHaveLength(1));
    await answer([value('4')]);
    const pending = evaluateDocumentNow();
    documentCalls().at(-1)!.reject('Tallora could not access its document cache.');
    await pending;
    expect(state.lineResults).toEqual([]);
    expect(state.status).toBe('Tallora could not access its document cache.');
    expect(state.document).toBe('2+2');
    expect(drawn('line-gutter').querySelector('.line-value')).toBeNull();
  });

  it('opens the variables strip and inserts a variable at the caret', async () => {
    type('total = 12 + 8\n');
    await vi.waitFor(() => expect(documentCalls()).toHaveLength(1));
    await answer([value('20', 'total'), none]);
    document.getElementById('variables-handle')!.click();
    expect(state.variablesOpen).toBe(true);
    expect(drawn('variables-handle').getAttribute('aria-expanded')).toBe('true');
    document.querySelector<HTMLElement>('.variable-chip')!.click();
    expect(state.document).toBe('total = 12 + 8\ntotal');
  });
});

describe('Line-mode pastes over the native bounds', () => {
  /** Pastes `text` over the selection as the browser would announce it; answers whether it may go in. */
  function paste(text: string): boolean {
    const event = new Event('paste', { bubbles: true, cancelable: true });
    Object.defineProperty(event, 'clipboardData', { value: { getData: () => text } });
    return input.dispatchEvent(event);
  }
  const lines = (count: number) => Array.from({ length: count }, () => '1').join('\n');

  it.each([
    ['100,001 lines', '', lines(100_001), DOCUMENT_TOO_MANY_LINES],
    ['100,000 lines', '', lines(100_000), undefined],
    ['one line more than the document holds', 'a\n', lines(100_000), DOCUMENT_TOO_MANY_LINES],
    ['4,000,001 characters', '', 'x'.repeat(4_000_001), DOCUMENT_TOO_LONG],
    // The field shows 333 group separators the document does not hold.
    ['4,000,000 characters with separators shown', '1'.repeat(1000), 'x'.repeat(3_999_000), undefined],
  ])('%s', (_, before, pasted, refusal) => {
    type(before);
    updateState({ status: '' });
    expect(paste(pasted)).toBe(refusal === undefined);
    expect(state.status).toBe(refusal ?? '');
    expect(state.document).toBe(before);
  });

  it('counts a paste over a selection without the selected text', () => {
    type(lines(100_000));
    input.setSelectionRange(0, 1);
    expect(paste('2')).toBe(true);
    input.setSelectionRange(0, 0);
    expect(paste('2\n')).toBe(false);
  });
});

describe('Line-mode editing commands', () => {
  it('wraps the caret’s line, or the selection, in parentheses and keeps the caret on its character', () => {
    type('1+2\n3×4', 5);
    parenthesizeLine();
    expect(input.value).toBe('1+2\n(3×4)');
    expect([input.selectionStart, input.selectionEnd]).toEqual([6, 6]);
    expect(state.document).toBe('1+2\n(3×4)');
    input.setSelectionRange(0, 1);
    parenthesizeLine();
    expect(input.value).toBe('(1)+2\n(3×4)');
    expect([input.selectionStart, input.selectionEnd]).toEqual([1, 2]);
    // A line that is one group already stays as it is.
    input.setSelectionRange(8, 8);
    parenthesizeLine();
    expect(input.value).toBe('(1)+2\n(3×4)');
  });

  it('inserts at the caret, replacing the selection', () => {
    type('2 + 3', 1);
    input.setSelectionRange(4, 5);
    insertAtLineCaret('_c');
    expect(input.value).toBe('2 + _c');
    expect(state.document).toBe('2 + _c');
    expect(input.selectionStart).toBe(6);
  });

  it('puts the caret after the last character', () => {
    setDocument('a = 1\nb = 2');
    focusLineEnd();
    expect(document.activeElement).toBe(input);
    expect(input.value).toBe('a = 1\nb = 2');
    expect(input.selectionStart).toBe(11);
  });
});
