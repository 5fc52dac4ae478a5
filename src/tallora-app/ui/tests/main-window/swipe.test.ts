import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installKeyGestures, markKeyPressed, updateSwipeBanner, type KeyGestures } from '../../src/main-window/swipe';
import { placeBox, pointerEvent, type PointerInit } from '../support/pointer';

// Keys as the keypad draws them: 60 × 40 px, alternates above and below their label.
const KEYPAD = `
  <div id="swipe-banner"></div>
  <div id="pad">
    <button data-action="0" data-swipe-up-action="00" data-swipe-down-action="000" id="k0">
      <span class="swipe-label swipe-up">00</span><span class="key-label">0</span><span class="swipe-label swipe-down">000</span>
    </button>
    <button data-action="." data-swipe-down-action="parenthesize" id="kdot">
      <span class="swipe-label swipe-up"></span><span class="key-label">.</span><span class="swipe-label swipe-down">( )</span>
    </button>
    <button data-action="7" data-swipe-up-action="sin(" data-swipe-down-action="asin(" id="k7"><span id="k7label">7</span></button>
    <button data-action="8" id="k8" disabled>8</button>
    <p id="plain">text</p>
  </div>`;

let gestures: KeyGestures;
let perform: ReturnType<typeof vi.fn<(action: string) => void>>;
let onPress: ReturnType<typeof vi.fn>;
let onRelease: ReturnType<typeof vi.fn>;
let onArm: ReturnType<typeof vi.fn>;
let enabled: boolean;
let preview: boolean;

const el = (id: string): HTMLElement => document.getElementById(id)!;

beforeEach(() => {
  document.body.innerHTML = KEYPAD;
  placeBox(el('k0'), 0, 100, 60, 40);
  placeBox(el('kdot'), 70, 100, 60, 40);
  placeBox(el('k7'), 140, 100, 60, 40);
  placeBox(el('k8'), 210, 100, 60, 40);
  enabled = true;
  preview = false;
  perform = vi.fn();
  onPress = vi.fn();
  onRelease = vi.fn();
  onArm = vi.fn();
  gestures = installKeyGestures(el('pad'), {
    enabled: () => enabled,
    preview: () => preview,
    perform,
    onPress,
    onRelease,
    onArm,
  });
});

afterEach(() => gestures.remove());

/** Presses at (x, y) on `target`, moves through `moves` and releases at the last point. */
function gesture(target: string, points: [number, number][], init: PointerInit = {}): void {
  const [[x, y], ...moves] = points as [[number, number], ...[number, number][]];
  el(target).dispatchEvent(pointerEvent('pointerdown', { clientX: x, clientY: y, ...init }));
  let last: [number, number] = [x, y];
  for (const point of moves) {
    el(target).dispatchEvent(pointerEvent('pointermove', { clientX: point[0], clientY: point[1], ...init }));
    last = point;
  }
  el(target).dispatchEvent(pointerEvent('pointerup', { clientX: last[0], clientY: last[1], ...init }));
}

describe('installKeyGestures', () => {
  it('acts once on release, not on press, and tells the page about press and release', () => {
    el('k7').dispatchEvent(pointerEvent('pointerdown', { clientX: 170, clientY: 120 }));
    expect(perform).not.toHaveBeenCalled();
    expect(onPress).toHaveBeenCalledWith(el('k7'), expect.any(Event));
    el('k7').dispatchEvent(pointerEvent('pointerup', { clientX: 171, clientY: 121 }));
    expect(perform.mock.calls).toEqual([['7']]);
    expect(onRelease).toHaveBeenCalledWith(el('k7'));
  });

  it('prevents the default of a press, so the key takes neither focus nor a text selection', () => {
    const press = pointerEvent('pointerdown', { clientX: 170, clientY: 120 });
    el('k7label').dispatchEvent(press);
    expect(press.defaultPrevented).toBe(true);
  });

  it('sends the alternates of a swipe and shows progress, tracking and arming on the key', () => {
    const key = el('k0');
    key.dispatchEvent(pointerEvent('pointerdown', { clientX: 30, clientY: 120 }));
    key.dispatchEvent(pointerEvent('pointermove', { clientX: 30, clientY: 113 }));
    expect([key.dataset.swipeTracking, key.style.getPropertyValue('--swipe-progress'), key.dataset.swipeArmed]).toEqual(
      ['up', '0.500', undefined],
    );
    key.dispatchEvent(pointerEvent('pointermove', { clientX: 31, clientY: 100 }));
    expect([key.dataset.swipeTracking, key.style.getPropertyValue('--swipe-progress'), key.dataset.swipeArmed]).toEqual(
      ['up', '1.000', 'up'],
    );
    expect(onArm.mock.calls).toEqual([[key, 'up']]);
    key.dispatchEvent(pointerEvent('pointerup', { clientX: 31, clientY: 20 }));
    expect(perform.mock.calls).toEqual([['00']]);
    expect([key.dataset.swipeTracking, key.style.getPropertyValue('--swipe-progress'), key.dataset.swipeArmed]).toEqual(
      [undefined, '', undefined],
    );

    gesture('k0', [
      [30, 120],
      [30, 140],
    ]);
    expect(perform.mock.calls.at(-1)).toEqual(['000']);
  });

  it('tracks nothing on a key without the alternate, and sends the key itself', () => {
    const key = el('kdot');
    key.dispatchEvent(pointerEvent('pointerdown', { clientX: 100, clientY: 130 }));
    key.dispatchEvent(pointerEvent('pointermove', { clientX: 100, clientY: 110 }));
    expect(key.dataset.swipeTracking).toBeUndefined();
    key.dispatchEvent(pointerEvent('pointerup', { clientX: 100, clientY: 110 }));
    expect(perform.mock.calls).toEqual([['.']]);
  });

  it('sends nothing for a release that left the key without arming', () => {
    gesture('k7', [
      [170, 120],
      [260, 125],
    ]);
    expect(perform).not.toHaveBeenCalled();
  });

  it('sends the alternates of Alt and Ctrl clicks only while gestures are enabled', () => {
    gesture('k7', [[170, 120]], { altKey: true });
    gesture('k7', [[170, 120]], { ctrlKey: true });
    enabled = false;
    gesture('k7', [[170, 120]], { altKey: true });
    gesture('k0', [
      [30, 120],
      [30, 96],
    ]);
    expect(perform.mock.calls).toEqual([['sin('], ['asin('], ['7'], ['0']]);
  });

  it('ignores other buttons, disabled keys and elements that are not keys', () => {
    gesture('k7', [[170, 120]], { button: 2 });
    gesture('k8', [[230, 120]]);
    gesture('plain', [[5, 5]]);
    expect(perform).not.toHaveBeenCalled();
    expect(onPress).not.toHaveBeenCalled();
  });

  it('ends a track without acting on pointer cancel, lost capture, window blur and disabled gestures', () => {
    const ends: [string, () => void][] = [
      ['cancel', () => el('k7').dispatchEvent(pointerEvent('pointercancel'))],
      ['lost capture', () => el('k7').dispatchEvent(pointerEvent('lostpointercapture'))],
      ['blur', () => window.dispatchEvent(new Event('blur'))],
      [
        'gestures off',
        () => {
          enabled = false;
          gestures.applyGesturePreferences();
        },
      ],
    ];
    for (const [, end] of ends) {
      enabled = true;
      el('k7').dispatchEvent(pointerEvent('pointerdown', { clientX: 170, clientY: 120 }));
      end();
      el('k7').dispatchEvent(pointerEvent('pointerup', { clientX: 170, clientY: 120 }));
    }
    expect(perform).not.toHaveBeenCalled();
    expect(onRelease).toHaveBeenCalledTimes(ends.length);
  });

  it('keeps one track per pointer: a second press of the same pointer ends the first', () => {
    el('k7').dispatchEvent(pointerEvent('pointerdown', { clientX: 170, clientY: 120, pointerId: 4 }));
    el('k0').dispatchEvent(pointerEvent('pointerdown', { clientX: 30, clientY: 120, pointerId: 4 }));
    expect(onRelease).toHaveBeenCalledWith(el('k7'));
    el('k0').dispatchEvent(pointerEvent('pointerup', { clientX: 30, clientY: 120, pointerId: 4 }));
    expect(perform.mock.calls).toEqual([['0']]);
  });

  it('lets the click after a pointer release pass once, and keyboard clicks always act', () => {
    gesture('k7', [[170, 120]]);
    const pointerClick = new MouseEvent('click', { detail: 1 });
    const keyboardClick = new MouseEvent('click', { detail: 0 });
    expect(gestures.clickRepeatsPointerAction(el('k7'), keyboardClick)).toBe(false);
    expect(gestures.clickRepeatsPointerAction(el('k7'), pointerClick)).toBe(true);
    expect(gestures.clickRepeatsPointerAction(el('k7'), pointerClick)).toBe(false);
    expect(gestures.clickRepeatsPointerAction(el('k0'), pointerClick)).toBe(false);
  });

  it('cancels the touch end on a key, so the browser does not activate it again', () => {
    const onKey = new Event('touchend', { bubbles: true, cancelable: true });
    const offKey = new Event('touchend', { bubbles: true, cancelable: true });
    el('k7label').dispatchEvent(onKey);
    el('plain').dispatchEvent(offKey);
    expect([onKey.defaultPrevented, offKey.defaultPrevented]).toEqual([true, false]);
  });

  it('previews the alternate on the banner only while the preview is on', () => {
    const banner = el('swipe-banner');
    el('k0').dispatchEvent(pointerEvent('pointerdown', { clientX: 30, clientY: 120 }));
    el('k0').dispatchEvent(pointerEvent('pointermove', { clientX: 30, clientY: 110 }));
    expect(banner.dataset.direction).toBeUndefined();

    preview = true;
    el('k0').dispatchEvent(pointerEvent('pointermove', { clientX: 30, clientY: 135 }));
    expect(banner.dataset.direction).toBe('down');
    expect(banner.style.getPropertyValue('--swipe-progress')).toBe('1.000');
    expect(banner.querySelector('.swipe-banner-arrow')!.textContent).toBe('↓');
    expect(banner.querySelector('.swipe-banner-label')!.textContent).toBe('000');

    preview = false;
    gestures.applyGesturePreferences();
    expect(banner.dataset.direction).toBeUndefined();
    expect(banner.style.getPropertyValue('--swipe-progress')).toBe('');
  });

  it('stops listening once removed', () => {
    gestures.remove();
    gesture('k7', [[170, 120]]);
    expect(perform).not.toHaveBeenCalled();
  });
});

describe('updateSwipeBanner', () => {
  it('clears the banner for a direction whose label is empty', () => {
    document.body.innerHTML = KEYPAD;
    const banner = el('swipe-banner');
    updateSwipeBanner(banner, el('k0'), 'up', 0.5, true);
    expect(banner.dataset.direction).toBe('up');
    updateSwipeBanner(banner, el('kdot'), 'up', 0.5, true);
    expect(banner.dataset.direction).toBeUndefined();
    updateSwipeBanner(banner, el('k0'), 'up', 0, true);
    expect(banner.dataset.direction).toBeUndefined();
  });
});

describe('markKeyPressed', () => {
  it('marks the key pressed at the point inside it', () => {
    document.body.innerHTML = KEYPAD;
    placeBox(el('k7'), 140, 100, 60, 40);
    markKeyPressed(el('k7'), { clientX: 150.4, clientY: 131.6 });
    expect([
      el('k7').dataset.pressed,
      el('k7').style.getPropertyValue('--press-x'),
      el('k7').style.getPropertyValue('--press-y'),
    ]).toEqual(['true', '10px', '32px']);
  });
});
