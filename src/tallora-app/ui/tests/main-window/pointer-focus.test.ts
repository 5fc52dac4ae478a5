import { afterEach, describe, expect, it, vi } from 'vitest';
import { keepFocusOffControls, takesText } from '../../src/main-window/pointer-focus';

describe('takesText', () => {
  it.each<[string, boolean]>([
    ['<textarea></textarea>', true],
    ['<input>', true],
    ['<input type="search">', true],
    ['<select><option>a</option></select>', true],
    ['<input type="checkbox">', false],
    ['<input type="range">', false],
    ['<button type="button"></button>', false],
    ['<main tabindex="-1"></main>', false],
  ])('%s: %s', (markup, expected) => {
    const host = document.createElement('div');
    host.innerHTML = markup;
    document.body.append(host);
    expect(takesText(host.firstElementChild)).toBe(expected);
    host.remove();
  });
});

describe('keepFocusOffControls', () => {
  let remove: () => void = () => undefined;
  afterEach(() => {
    remove();
    document.body.innerHTML = '';
  });

  function page() {
    document.body.innerHTML =
      '<div id="root"><textarea id="editor"></textarea><button id="theme"></button><a id="link" href="#x">x</a></div>' +
      '<button id="outside"></button>';
    const afterActivation = vi.fn();
    const root = document.getElementById('root')!;
    remove = keepFocusOffControls(root, { control: (target) => target.closest('button'), afterActivation });
    document.getElementById('editor')!.focus();
    return { afterActivation, byId: (id: string) => document.getElementById(id)! };
  }

  const press = (element: Element): boolean =>
    element.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true, detail: 1 }));
  const click = (element: Element, detail: number): void => {
    element.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, detail }));
  };

  it('keeps a press on a control from moving the focus, then reports the pointer activation', () => {
    const { afterActivation, byId } = page();
    expect(press(byId('theme'))).toBe(false);
    click(byId('theme'), 1);
    expect(afterActivation).toHaveBeenCalledWith(byId('editor'));
  });

  it('leaves a keyboard activation (click count 0) and other elements alone', () => {
    const { afterActivation, byId } = page();
    click(byId('theme'), 0);
    expect(press(byId('link'))).toBe(true);
    click(byId('link'), 1);
    expect(press(byId('outside'))).toBe(true);
    click(byId('outside'), 1);
    expect(afterActivation).not.toHaveBeenCalled();
  });
});
