// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { WIDGET_SHORTCUTS, shortcutListMarkup, widgetMarkup } from '../../src/widget/markup';

function listItems(mac: boolean): string[] {
  const list = document.createElement('ul');
  list.innerHTML = shortcutListMarkup(mac);
  return [...list.children].map((item) => `${item.children[0]!.textContent} | ${item.children[1]!.textContent}`);
}

describe('the shortcut list', () => {
  it.each([
    [
      false,
      ['Ctrl+9\u2009/\u2009Ctrl+. | Wrap in ( )', 'Ctrl+Shift+A | Insert ans', 'Ctrl+Enter | Calculate and copy'],
    ],
    [true, ['⌘9\u2009/\u2009⌘. | Wrap in ( )', '⌘⇧A | Insert ans', '⌘↩ | Calculate and copy']],
  ])('on a Mac %s names the keys by its platform', (mac, rows) => {
    const items = listItems(mac);
    expect(items).toHaveLength(11);
    for (const row of rows) expect(items).toContain(row);
    expect(items.at(-1)).toBe('F1 | This list');
  });

  it('holds each key in its own kbd', () => {
    const list = document.createElement('ul');
    list.innerHTML = shortcutListMarkup(false);
    const keys = WIDGET_SHORTCUTS.flatMap((row) => row.combinations.flat());
    expect(list.querySelectorAll('kbd')).toHaveLength(keys.length);
  });
});

describe('the markup', () => {
  it('starts with the field shut and the result, copy button and list hidden', () => {
    document.body.innerHTML = `<div id="widget">${widgetMarkup(false)}</div>`;
    const input = document.getElementById('widget-input') as HTMLInputElement;
    expect(input.disabled).toBe(true);
    expect(input.getAttribute('aria-label')).toBe('Expression');
    for (const id of ['widget-result-row', 'widget-copy', 'widget-shortcuts']) {
      expect(document.getElementById(id)!.hidden).toBe(true);
    }
    // The card and its first row move the window.
    expect([...document.querySelectorAll('[data-drag-region]')].map((element) => element.className)).toEqual([
      'widget-card',
      'widget-row',
    ]);
  });
});
