import { describe, expect, it, vi } from 'vitest';
import { bindWindowDrag, startsWindowDrag } from '../../src/widget/drag';
import { widgetMarkup } from '../../src/widget/markup';

document.body.innerHTML = `<div id="widget">${widgetMarkup(false)}</div>`;
const at = (css: string): Element => document.querySelector(css)!;

describe('what a press in the widget does', () => {
  it.each([
    ['the card', '#widget-card', true],
    ['the first row', '.widget-row', true],
    ['the error line', '#widget-error', true],
    ['the field', '#widget-input', false],
    ["the help button's glyph", '#widget-help svg path', false],
    ['the result, whose text may be selected', '#widget-result', false],
    ['the shortcut list', '#widget-shortcuts li', false],
    ['the page outside the card', 'body', false],
  ])('%s: drags the window %s', (_name, css, drags) => {
    expect(startsWindowDrag(at(css))).toBe(drags);
  });

  it('asks for a drag on a primary press only, once per press', () => {
    const drag = vi.fn(async () => undefined);
    const remove = bindWindowDrag(document.getElementById('widget')!, drag);
    const press = (init: MouseEventInit) => {
      const event = new MouseEvent('mousedown', { bubbles: true, cancelable: true, ...init });
      at('#widget-card').dispatchEvent(event);
      return event.defaultPrevented;
    };
    expect(press({ button: 2, detail: 1 })).toBe(false);
    expect(press({ button: 0, detail: 2 })).toBe(false);
    expect(press({ button: 0, detail: 1 })).toBe(true);
    expect(drag).toHaveBeenCalledTimes(1);
    remove();
    press({ button: 0, detail: 1 });
    expect(drag).toHaveBeenCalledTimes(1);
  });
});
