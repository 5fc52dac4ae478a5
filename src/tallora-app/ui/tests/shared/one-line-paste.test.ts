import { afterEach, describe, expect, it, vi } from 'vitest';
import { bindOneLinePaste } from '../../src/shared/one-line-paste';
import { ONE_LINE_ONLY } from '../../src/shared/pasted-line';

describe('bindOneLinePaste', () => {
  let remove: () => void = () => undefined;
  afterEach(() => {
    remove();
    document.body.innerHTML = '';
  });

  /** A field holding "5+|6" (a bar marks the caret), the paste of `text`, and what followed. */
  function paste(text: string) {
    const field = document.createElement('textarea');
    document.body.append(field);
    field.value = '5+6';
    field.setSelectionRange(2, 2);
    const refused = vi.fn();
    const inputs: string[] = [];
    field.addEventListener('input', (event) => inputs.push((event as InputEvent).inputType));
    remove = bindOneLinePaste(field, refused);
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
});
