import { afterEach, describe, expect, it, vi } from 'vitest';
import { whenIdle } from '../../src/main-window/idle';

type IdleWindow = Window & typeof globalThis;

describe('whenIdle', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it('uses a 0 ms timer where idle callbacks do not exist, as in WebKitGTK', () => {
    vi.useFakeTimers();
    const view = { setTimeout, clearTimeout } as unknown as IdleWindow;
    const task = vi.fn();
    whenIdle(task, 2000, view);
    expect(task).not.toHaveBeenCalled();
    vi.advanceTimersByTime(0);
    expect(task).toHaveBeenCalledTimes(1);

    const cancelled = vi.fn();
    whenIdle(cancelled, 2000, view)();
    vi.advanceTimersByTime(10);
    expect(cancelled).not.toHaveBeenCalled();
  });

  it('asks for an idle callback with the time-out where there is one', () => {
    const requestIdleCallback = vi.fn((callback: () => void) => {
      callback();
      return 7;
    });
    const cancelIdleCallback = vi.fn();
    const view = { requestIdleCallback, cancelIdleCallback } as unknown as IdleWindow;
    const task = vi.fn();
    const cancel = whenIdle(task, 2000, view);
    expect(requestIdleCallback).toHaveBeenCalledWith(expect.any(Function), { timeout: 2000 });
    expect(task).toHaveBeenCalledTimes(1);
    cancel();
    expect(cancelIdleCallback).toHaveBeenCalledWith(7);
  });
});
