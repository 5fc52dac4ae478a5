// The page's own store: its renders wait for the next animation frame, or for the end of the
// task in a hidden window, and come before the user's next key or press.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { beforePaint } from '../../src/shared/frames';
import { stopPage } from '../../src/shared/page-signal';
import { renderBeforeUserInput, startPageStore } from '../../src/shared/store';

let frames: FrameRequestCallback[];
let hidden: boolean;

beforeEach(() => {
  vi.useFakeTimers();
  frames = [];
  hidden = false;
  vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback));
  vi.spyOn(document, 'hidden', 'get').mockImplementation(() => hidden);
});
afterEach(() => {
  stopPage();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

/** A fresh page store with a subscriber that notes every status it is called with. */
function page() {
  const store = startPageStore();
  const seen: string[] = [];
  store.subscribeState((state) => seen.push(state.status));
  return { store, seen };
}

const runFrame = () => frames.splice(0).forEach((frame) => frame(performance.now()));

describe('the page store', () => {
  it('renders once in the next frame, however many changes the task made', () => {
    const { store, seen } = page();
    store.updateState({ status: 'one' });
    store.updateState({ status: 'two' });
    vi.advanceTimersByTime(50);
    expect(seen).toEqual([]);
    runFrame();
    expect(seen).toEqual(['two']);
    vi.advanceTimersByTime(200);
    expect(seen).toEqual(['two']);
  });

  it('renders after the task in a hidden window, where no frame comes, so it is ready when shown', () => {
    hidden = true;
    const { store, seen } = page();
    store.updateState({ status: 'restored' });
    expect(seen).toEqual([]);
    vi.advanceTimersByTime(0);
    expect(seen).toEqual(['restored']);
    expect(frames).toEqual([]);
  });

  it('renders after a short wait when the frame does not come', () => {
    const { store, seen } = page();
    store.updateState({ status: 'late' });
    vi.advanceTimersByTime(99);
    expect(seen).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(seen).toEqual(['late']);
  });

  it('a measure a render asks for runs in the frame being drawn, after every render', () => {
    const { store, seen } = page();
    const order: string[] = [];
    store.subscribeState(() => beforePaint(() => order.push(`measured after ${seen.length} render`)));
    store.subscribeState(() => order.push('second render'));
    store.updateState({ status: 'wrapped' });
    runFrame();
    expect(order).toEqual(['second render', 'measured after 1 render']);
    expect(frames).toEqual([]);
    // Outside a render, the measure waits for the next frame.
    beforePaint(() => order.push('later'));
    expect(frames).toHaveLength(1);
  });

  it.each(['keydown', 'pointerdown', 'paste', 'compositionstart'])(
    'renders what waits before a %s reaches the page',
    (type) => {
      const { store, seen } = page();
      renderBeforeUserInput(window);
      const field = document.body.appendChild(document.createElement('textarea'));
      let drawnWhenHeard: string[] = [];
      field.addEventListener(type, () => {
        drawnWhenHeard = [...seen];
      });
      store.updateState({ status: 'Equals 4' });
      field.dispatchEvent(new Event(type, { bubbles: true }));
      expect(drawnWhenHeard).toEqual(['Equals 4']);
      field.remove();
    },
  );
});
