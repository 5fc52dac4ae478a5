import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installPressRipple, rippleGeometry } from '../../src/shared/ripple';
import { placeBox, pointerEvent } from '../support/pointer';

describe('rippleGeometry', () => {
  it.each([
    ['the centre of a 60 × 40 box', 30, 20, 30, 20, 2 * Math.hypot(30, 20)],
    ['its top left corner', 0, 0, 0, 0, 2 * Math.hypot(60, 40)],
    ['near its right edge', 55, 10, 55, 10, 2 * Math.hypot(55, 30)],
  ])('%s', (_, x, y, rx, ry, size) => {
    expect(rippleGeometry({ left: 100, top: 200, width: 60, height: 40 }, 100 + x, 200 + y)).toEqual({
      x: rx,
      y: ry,
      size,
    });
  });
});

describe('installPressRipple', () => {
  let remove: () => void = () => undefined;
  let reduced = false;
  beforeEach(() => {
    reduced = false;
    delete document.documentElement.dataset.os;
    document.body.innerHTML =
      '<button data-press id="b"><span id="inner">Go</span></button>' +
      '<button data-press id="off" disabled>No</button><button id="plain">x</button>';
    for (const id of ['b', 'off', 'plain']) placeBox(document.getElementById(id)!, 10, 10, 60, 40);
    remove = installPressRipple(document, () => reduced);
  });
  afterEach(() => remove());

  const press = (id: string, init = {}): HTMLElement => {
    document.getElementById(id)!.dispatchEvent(pointerEvent('pointerdown', { clientX: 20, clientY: 30, ...init }));
    return document.getElementById(id)!;
  };
  const ripple = (element: HTMLElement): (string | undefined)[] => [
    element.style.getPropertyValue('--ripple-x'),
    element.style.getPropertyValue('--ripple-y'),
    element.style.getPropertyValue('--ripple-size'),
    element.dataset.rippling,
  ];

  it('starts at the press point with twice the reach to the farthest corner, and ends with its animation', () => {
    const button = press('inner').closest<HTMLElement>('#b')!;
    expect(ripple(button)).toEqual(['10px', '20px', `${2 * Math.hypot(50, 20)}px`, 'true']);
    const other = new Event('animationend', { bubbles: true });
    Object.defineProperty(other, 'animationName', { value: 'fade' });
    button.dispatchEvent(other);
    expect(button.dataset.rippling).toBe('true');
    const end = new Event('animationend', { bubbles: true });
    Object.defineProperty(end, 'animationName', { value: 'press-ripple' });
    button.dispatchEvent(end);
    expect(button.dataset.rippling).toBeUndefined();
  });

  it.each<[string, () => void, string, object]>([
    [
      'on macOS',
      () => {
        document.documentElement.dataset.os = 'macos';
      },
      'b',
      {},
    ],
    [
      'on iOS',
      () => {
        document.documentElement.dataset.os = 'ios';
      },
      'b',
      {},
    ],
    [
      'with reduced motion',
      () => {
        reduced = true;
      },
      'b',
      {},
    ],
    ['for another button', () => undefined, 'b', { button: 1 }],
    ['on a disabled control', () => undefined, 'off', {}],
    ['on a control without data-press', () => undefined, 'plain', {}],
  ])('never ripples %s', (_, arrange, id, init) => {
    arrange();
    expect(press(id, init).dataset.rippling).toBeUndefined();
  });
});
