import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { bindNotice, hideNotice, noticeMarkup, notify } from '../../src/shared/notice';
import { state } from '../../src/shared/store';

let unbind: () => void;
let notice: HTMLElement;
const button = () => document.getElementById('notice-action') as HTMLButtonElement;
const visible = () => notice.dataset.visible;

beforeEach(() => {
  vi.useFakeTimers();
  document.body.innerHTML = `<header>${noticeMarkup()}</header><button id="outside"></button>`;
  notice = document.getElementById('notice')!;
  unbind = bindNotice(notice);
});

afterEach(() => {
  unbind();
  vi.useRealTimers();
});

describe('notify', () => {
  it('only announces before the notice is bound', () => {
    unbind();
    notify('Window too narrow');
    expect(state.status).toBe('Window too narrow');
    expect(visible()).toBe('false');
    unbind = bindNotice(notice);
  });

  it('shows a plain message for 4 s and announces it', () => {
    notify('Line mode only');
    expect(state.status).toBe('Line mode only');
    expect(document.getElementById('notice-text')!.textContent).toBe('Line mode only');
    expect([visible(), button().hidden]).toEqual(['true', true]);
    vi.advanceTimersByTime(3999);
    expect(visible()).toBe('true');
    vi.advanceTimersByTime(1);
    expect(visible()).toBe('false');
    expect(button().tabIndex).toBe(-1);
  });

  it('keeps a message with an action 6 s and runs the action once hidden', () => {
    const run = vi.fn(() => expect(visible()).toBe('false'));
    notify('Unsaved work restored', { label: 'Undo', run });
    expect([button().hidden, button().textContent, button().tabIndex]).toEqual([false, 'Undo', 0]);
    vi.advanceTimersByTime(5999);
    expect(visible()).toBe('true');
    button().click();
    expect(run).toHaveBeenCalledTimes(1);
    button().click();
    expect(run).toHaveBeenCalledTimes(1);
  });

  it('replaces a notice with the next one and starts its time afresh', () => {
    const first = vi.fn();
    notify('First', { label: 'Do', run: first });
    vi.advanceTimersByTime(3000);
    notify('Second');
    expect(button().hidden).toBe(true);
    vi.advanceTimersByTime(3999);
    expect(visible()).toBe('true');
    vi.advanceTimersByTime(1);
    expect(visible()).toBe('false');
    expect(first).not.toHaveBeenCalled();
  });
});

describe('holding the notice open', () => {
  it('keeps a notice hovered after 5 s for 1.5 s more once the pointer leaves', () => {
    notify('Copied', { label: 'Open', run: () => undefined });
    vi.advanceTimersByTime(5000);
    notice.dispatchEvent(new Event('pointerenter'));
    vi.advanceTimersByTime(10_000);
    expect(visible()).toBe('true');
    notice.dispatchEvent(new Event('pointerleave'));
    vi.advanceTimersByTime(1499);
    expect(visible()).toBe('true');
    vi.advanceTimersByTime(1);
    expect(visible()).toBe('false');
  });

  it('holds while the focus is inside, and gives back the time that was left', () => {
    notify('Saved');
    vi.advanceTimersByTime(1000);
    button().hidden = false;
    button().focus();
    vi.advanceTimersByTime(20_000);
    expect(visible()).toBe('true');
    document.getElementById('outside')!.focus();
    vi.advanceTimersByTime(2999);
    expect(visible()).toBe('true');
    vi.advanceTimersByTime(1);
    expect(visible()).toBe('false');
  });

  it('gives a notice shown while held its full time once released', () => {
    notify('One');
    notice.dispatchEvent(new Event('pointerenter'));
    notify('Two');
    vi.advanceTimersByTime(60_000);
    expect(visible()).toBe('true');
    notice.dispatchEvent(new Event('pointerleave'));
    vi.advanceTimersByTime(3999);
    expect(visible()).toBe('true');
    vi.advanceTimersByTime(1);
    expect(visible()).toBe('false');
  });
});

describe('a page nobody sees', () => {
  const setHidden = (hidden: boolean): void => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    document.dispatchEvent(new Event('visibilitychange'));
  };
  afterEach(() => {
    delete (document as { hidden?: boolean }).hidden;
  });

  it('keeps a notice shown while hidden until the page is seen, then gives it its full time', () => {
    setHidden(true);
    notify('Unsaved work restored', { label: 'Undo', run: () => undefined });
    vi.advanceTimersByTime(60_000);
    expect(visible()).toBe('true');
    setHidden(false);
    vi.advanceTimersByTime(5999);
    expect(visible()).toBe('true');
    vi.advanceTimersByTime(1);
    expect(visible()).toBe('false');
  });

  it('stops the time while the page is hidden and gives back what was left, at least 1.5 s', () => {
    notify('Saved');
    vi.advanceTimersByTime(1000);
    setHidden(true);
    vi.advanceTimersByTime(60_000);
    expect(visible()).toBe('true');
    setHidden(false);
    vi.advanceTimersByTime(2999);
    expect(visible()).toBe('true');
    vi.advanceTimersByTime(1);
    expect(visible()).toBe('false');

    notify('Copied');
    vi.advanceTimersByTime(3900);
    setHidden(true);
    setHidden(false);
    vi.advanceTimersByTime(1499);
    expect(visible()).toBe('true');
    vi.advanceTimersByTime(1);
    expect(visible()).toBe('false');
  });

  it('a page hidden when the notice is bound counts as unseen', () => {
    unbind();
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    unbind = bindNotice(notice);
    notify('Window too narrow');
    vi.advanceTimersByTime(60_000);
    expect(visible()).toBe('true');
    setHidden(false);
    vi.advanceTimersByTime(4000);
    expect(visible()).toBe('false');
  });
});

describe('Escape', () => {
  it('hides a visible notice only when no dialog is open', () => {
    notify('Window too narrow');
    document.body.insertAdjacentHTML('beforeend', '<dialog open id="more"></dialog>');
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    expect(visible()).toBe('true');
    document.getElementById('more')!.removeAttribute('open');
    const escape = new KeyboardEvent('keydown', { key: 'Escape', cancelable: true });
    document.dispatchEvent(escape);
    expect(visible()).toBe('false');
    // The key is taken: the window's own Escape (clearing the expression) does not follow.
    expect(escape.defaultPrevented).toBe(true);
    const again = new KeyboardEvent('keydown', { key: 'Escape', cancelable: true });
    document.dispatchEvent(again);
    expect(again.defaultPrevented).toBe(false);
  });

  it('leaves a visible notice to an open information panel, which takes Escape itself', () => {
    notify('Window too narrow');
    document.body.insertAdjacentHTML('beforeend', '<div id="info" role="dialog"></div>');
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    expect(visible()).toBe('true');
    document.getElementById('info')!.hidden = true;
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    expect(visible()).toBe('false');
  });

  it('hideNotice forgets the action', () => {
    const run = vi.fn();
    notify('x', { label: 'Go', run });
    hideNotice();
    button().click();
    expect(run).not.toHaveBeenCalled();
  });
});
