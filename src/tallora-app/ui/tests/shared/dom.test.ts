import { describe, expect, it, vi } from 'vitest';
import { copyText, escapeHtml, requireElement } from '../../src/shared/dom';

describe('page helpers', () => {
  it('escapes markup and quotes', () => {
    expect(escapeHtml(`<a href="x">Tom & Jerry's</a>`)).toBe(
      '&lt;a href=&quot;x&quot;&gt;Tom &amp; Jerry&#39;s&lt;/a&gt;',
    );
  });

  it('finds required elements and names a missing one', () => {
    document.body.innerHTML = '<p id="here"></p>';
    expect(requireElement('here').tagName).toBe('P');
    expect(() => requireElement('gone')).toThrow('Missing Tallora element: gone');
  });

  it('copies through the clipboard, else through a selected text area', async () => {
    const writeText = vi.fn().mockResolvedValue(undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    expect(await copyText('42')).toBe(true);
    expect(writeText).toHaveBeenCalledWith('42');

    writeText.mockRejectedValue(new Error('NotAllowedError'));
    const editor = document.body.appendChild(document.createElement('textarea'));
    editor.id = 'editor';
    editor.value = '12+3';
    editor.focus();
    editor.setSelectionRange(2, 2);
    // WebKit moves the focus to a text area it selects.
    const select = vi.spyOn(HTMLTextAreaElement.prototype, 'select').mockImplementation(function (
      this: HTMLTextAreaElement,
    ) {
      this.focus();
      this.setSelectionRange(0, this.value.length);
    });
    let copied = '';
    document.execCommand = vi.fn(() => {
      copied = document.querySelector<HTMLTextAreaElement>('textarea:not(#editor)')?.value ?? '';
      return true;
    });
    expect(await copyText('43')).toBe(true);
    expect(copied).toBe('43');
    expect(document.querySelectorAll('textarea')).toHaveLength(1);
    // The editor has its focus and caret back.
    expect([document.activeElement, editor.selectionStart]).toEqual([editor, 2]);
    editor.remove();
    select.mockRestore();

    document.execCommand = vi.fn(() => false);
    expect(await copyText('44')).toBe(false);
    Reflect.deleteProperty(navigator, 'clipboard');
  });
});
