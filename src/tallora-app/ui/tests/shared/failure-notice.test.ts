import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  MAIN_WINDOW_FAILURE_KEY,
  isFailing,
  mainWindowFailure,
  publishFailuresTo,
  reportFailure,
  reportRecovery,
  watchMainWindowFailure,
} from '../../src/shared/failure-notice';
import { bindNotice, noticeMarkup, notify } from '../../src/shared/notice';

let unbind: () => void;
const visible = () => document.getElementById('notice')!.dataset.visible;
const shownText = () => document.getElementById('notice-text')!.textContent;

beforeEach(() => {
  vi.useFakeTimers();
  document.body.innerHTML = `<header>${noticeMarkup()}</header>`;
  unbind = bindNotice(document.getElementById('notice')!);
  localStorage.clear();
  publishFailuresTo(localStorage);
});

afterEach(() => {
  reportRecovery('workspace');
  reportRecovery('preferences');
  unbind();
  vi.useRealTimers();
});

describe('a run of failures', () => {
  it('is shown once, stays until the source recovers, and is published meanwhile', () => {
    reportFailure('workspace', 'Tallora could not save its workspace: disk full');
    expect([visible(), shownText()]).toEqual(['true', 'Tallora could not save its workspace: disk full']);
    vi.advanceTimersByTime(60_000);
    expect(visible()).toBe('true');
    expect(localStorage.getItem(MAIN_WINDOW_FAILURE_KEY)).toBe('Tallora could not save its workspace: disk full');

    // Dismissed by the user, the run goes on without showing again at every keystroke.
    const dismiss = document.getElementById('notice-action') as HTMLButtonElement;
    expect([dismiss.hidden, dismiss.textContent]).toEqual([false, 'Dismiss']);
    dismiss.click();
    expect(visible()).toBe('false');
    reportFailure('workspace', 'Tallora could not save its workspace: disk full');
    expect(visible()).toBe('false');
    expect(isFailing('workspace')).toBe(true);

    reportRecovery('workspace');
    expect(isFailing('workspace')).toBe(false);
    expect(localStorage.getItem(MAIN_WINDOW_FAILURE_KEY)).toBeNull();

    // Failing anew after a recovery is a new run: shown again.
    reportFailure('workspace', 'Tallora could not save its workspace: gone');
    expect([visible(), shownText()]).toEqual(['true', 'Tallora could not save its workspace: gone']);
  });

  it('a recovery takes down its own notice only, never a newer one', () => {
    reportFailure('preferences', 'Tallora could not read its saved settings: bad');
    notify('Copied');
    reportRecovery('preferences');
    expect([visible(), shownText()]).toEqual(['true', 'Copied']);
  });

  it('publishes the latest failing source and falls back to an older one when it recovers', () => {
    reportFailure('preferences', 'settings failed');
    reportFailure('workspace', 'workspace failed');
    expect(mainWindowFailure(localStorage)).toBe('workspace failed');
    reportRecovery('workspace');
    expect(mainWindowFailure(localStorage)).toBe('settings failed');
    expect([visible(), shownText()]).toEqual(['false', 'workspace failed']);
  });
});

describe('watchMainWindowFailure', () => {
  it('hears changes of the published failure from other windows only for its key', () => {
    const heard: (string | undefined)[] = [];
    const stop = watchMainWindowFailure(window, (message) => heard.push(message));
    window.dispatchEvent(new StorageEvent('storage', { key: MAIN_WINDOW_FAILURE_KEY, newValue: 'broken' }));
    window.dispatchEvent(new StorageEvent('storage', { key: 'tallora.preferences', newValue: '{}' }));
    window.dispatchEvent(new StorageEvent('storage', { key: MAIN_WINDOW_FAILURE_KEY, newValue: null }));
    stop();
    window.dispatchEvent(new StorageEvent('storage', { key: MAIN_WINDOW_FAILURE_KEY, newValue: 'later' }));
    expect(heard).toEqual(['broken', undefined]);
  });
});
