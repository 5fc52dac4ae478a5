import { afterEach, describe, expect, it, vi } from 'vitest';
import { bindOneLinePaste } from '../../src/shared/one-line-paste';
import { ONE_LINE_ONLY } from '../../src/shared/pasted-line';
import { EXPRESSION_TOO_LONG, FIELD_WINDOW, MAX_EXPRESSION_CHARACTERS } from '../../src/shared/long-text';

describe('bindOneLinePaste', () => {
  let remove: () => void = () => undefined;
  afterEach(() => {
    remove();
    document.body.innerHTML = '';
  });

  /** A field holding "5+|6" (a bar marks the caret), the paste of `text`, and what followed. */
  function paste(text: string, editor: { kept?: () => number; insertLong?: (line: string) => void } = {}) {
    const field = document.createElement('textarea');
    document.body.append(field);
    field.value = '5+6';
    field.setSelectionRange(2, 2);
    const refused = vi.fn();
    const inputs: string[] = [];
    field.addEventListener('input', (event) => inputs.push((event as InputEvent).inputType));
    remove = bindOneLinePaste(field, { refused, ...editor });
    const event = new Event('paste', { bubbles: true, cancelable: true });
    Object.defineProperty(event, 'clipboardData', { value: { getData: () => text } });
    field.dispatchEvent(event);
    return { prevented: event.defaultPrevented, value: field.value, caret: field.selectionStart, refused, inputs };
  }

  it('leaves a paste of one line to the browser', () => {
    expect(paste('12')).toMatchObject({ prevented: false, value: '5+6', inputs: [] });
  });

  it('inserts the one line between blank ones at the caret, as a paste', () => {
    expect(paste('\n12\n\n')).toMatchObject({ prevented: true, value: '5+126', caret: 4, inputs: ['insertFromPaste'] });
  });

  it('refuses several lines: nothing inserted, the message shown', () => {
    const outcome = paste('1+2\n3+4\n');
    expect(outcome).toMatchObject({ prevented: true, value: '5+6', inputs: [] });
    expect(outcome.refused).toHaveBeenCalledWith(ONE_LINE_ONLY);
  });

  it('refuses at once a paste that makes the expression longer than the native side takes', () => {
    // The field's "5+6" stays: with it, the bound is passed by one character.
    const outcome = paste('1'.repeat(MAX_EXPRESSION_CHARACTERS - 2));
    expect(outcome).toMatchObject({ prevented: true, value: '5+6', inputs: [] });
    expect(outcome.refused).toHaveBeenCalledWith(EXPRESSION_TOO_LONG);
    // The editor's own count stands for the field's: a long expression is not all in its field.
    expect(paste('1', { kept: () => MAX_EXPRESSION_CHARACTERS }).refused).toHaveBeenCalledWith(EXPRESSION_TOO_LONG);
  });

  it('takes up to the bound, counting characters beyond the basic plane as one', () => {
    const insertLong = vi.fn();
    // Two code units each: over the bound in units, not in characters.
    const outcome = paste('\u{1D7CF}'.repeat(MAX_EXPRESSION_CHARACTERS - 3), { insertLong });
    expect(outcome.refused).not.toHaveBeenCalled();
    expect(insertLong).toHaveBeenCalledOnce();
  });

  it('hands a long line to the editor instead of the field, blank lines around it dropped', () => {
    const insertLong = vi.fn();
    const line = '1+'.repeat(FIELD_WINDOW) + '1';
    expect(paste(`\n${line}\n`, { insertLong })).toMatchObject({ prevented: true, value: '5+6', inputs: [] });
    expect(insertLong).toHaveBeenCalledWith(line);
    // Without a hand for it, the field takes it as any line.
    expect(paste(line)).toMatchObject({ prevented: false });
  });
});
