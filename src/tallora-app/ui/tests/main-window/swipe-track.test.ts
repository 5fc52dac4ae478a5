import { describe, expect, it } from 'vitest';
import type { KeyActions } from '../../src/main-window/modifier-keys';
import {
  moveTrack,
  releaseAction,
  startTrack,
  swipeDirection,
  swipeThresholds,
  withinKey,
  type GestureTrack,
} from '../../src/main-window/swipe-track';

describe('swipeThresholds', () => {
  it.each([
    [40, 14, 7],
    [100, 20, 10],
    [30, 12, 6],
    [10, 12, 6],
    [50, 17.5, 8.75],
  ])('a key %d px high arms at %d px and tracks from %d px', (height, arm, disarm) => {
    expect(swipeThresholds(height)).toEqual({ arm, disarm });
  });
});

describe('swipeDirection', () => {
  it.each([
    [0, -10, 'up'],
    [0, 10, 'down'],
    [10, 15, 'down'],
    [10, -15, 'up'],
    [10, 14, null],
    [-30, 5, null],
  ])('dx %d, dy %d: %s', (dx, dy, direction) => {
    expect(swipeDirection(dx, dy)).toBe(direction);
  });
});

const ZERO: KeyActions = { action: '0', up: '00', down: '000' };
const POINT: KeyActions = { action: '.', up: undefined, down: 'parenthesize' };
const SEVEN: KeyActions = { action: '7', up: 'sin(', down: 'asin(' };
const UP_ONLY: KeyActions = { action: '4', up: 'ln(', down: undefined };

/** The track of a 40 px key pressed at (100, 100) after moving through `path` (travel dx, dy). */
function follow(actions: KeyActions, path: [number, number][], enabled = true): GestureTrack {
  let track = startTrack(100, 100, 40);
  for (const [dx, dy] of path) track = moveTrack(track, 100 + dx, 100 + dy, actions, enabled);
  return track;
}

const shown = (track: GestureTrack): [string | null, number, string | null] => [
  track.tracking,
  +track.progress.toFixed(3),
  track.armed,
];

describe('moveTrack on a 40 px key (arms at 14, tracks from 7)', () => {
  it.each<[string, KeyActions, [number, number][], [string | null, number, string | null]]>([
    ['below the tracking distance', ZERO, [[0, -6]], [null, 0, null]],
    ['at the tracking distance', ZERO, [[0, -7]], ['up', 0.5, null]],
    ['at the arm distance', ZERO, [[0, -14]], ['up', 1, 'up']],
    ['down to arm', ZERO, [[0, 16]], ['down', 1, 'down']],
    [
      'armed, back to 9 px',
      ZERO,
      [
        [0, -15],
        [0, -9],
      ],
      ['up', 0.643, 'up'],
    ],
    [
      'armed, back to 8 px, still at least half',
      ZERO,
      [
        [0, -15],
        [0, -7.5],
      ],
      ['up', 0.536, 'up'],
    ],
    [
      'armed, back to 5 px',
      ZERO,
      [
        [0, -15],
        [0, -5],
      ],
      [null, 0, null],
    ],
    [
      'tracked without arming, then further',
      ZERO,
      [
        [0, -10],
        [0, -12],
      ],
      ['up', 0.857, null],
    ],
    ['up a key without an upper alternate', POINT, [[0, -20]], [null, 0, null]],
    [
      'mostly sideways',
      ZERO,
      [
        [30, -5],
        [60, -19],
      ],
      [null, 0, null],
    ],
    ['with gestures off', ZERO, [[0, -20]], [null, 0, null]],
    [
      'armed up, then reversed fully',
      ZERO,
      [
        [0, -15],
        [0, 14],
      ],
      ['down', 1, 'down'],
    ],
    [
      'armed up, then reversed on a key without the lower alternate',
      UP_ONLY,
      [
        [0, -15],
        [0, 14],
      ],
      [null, 0, null],
    ],
    [
      'locked, then sideways: the lock holds the direction',
      ZERO,
      [
        [0, -15],
        [80, -15],
      ],
      ['up', 1, 'up'],
    ],
  ])('%s', (name, actions, path, expected) => {
    expect(shown(follow(actions, path, name !== 'with gestures off'))).toEqual(expected);
  });

  it('keeps the lock after a disarm, so a swipe that comes back up arms again without re-checking the angle', () => {
    const track = follow(ZERO, [
      [0, -15],
      [0, -2],
      [30, -14],
    ]);
    expect(track.locked).toBe('up');
    expect(shown(track)).toEqual(['up', 1, 'up']);
  });
});

describe('releaseAction', () => {
  const none = { altKey: false, ctrlKey: false, metaKey: false };
  const alt = { ...none, altKey: true };
  const ctrl = { ...none, ctrlKey: true };
  const meta = { ...none, metaKey: true };

  it.each<[string, KeyActions, [number, number][], boolean, typeof none, boolean, string | undefined]>([
    ['a tap', SEVEN, [], true, none, true, '7'],
    ['a swipe up on 0', ZERO, [[0, -20]], true, none, true, '00'],
    ['a swipe down on 0', ZERO, [[0, 20]], true, none, true, '000'],
    [
      'an armed swipe released far away',
      ZERO,
      [
        [0, -20],
        [0, -200],
      ],
      false,
      none,
      true,
      '00',
    ],
    ['a swipe up on the point', POINT, [[0, -20]], true, none, true, '.'],
    [
      'a disarmed swipe released within the key',
      ZERO,
      [
        [0, -15],
        [0, -5],
      ],
      true,
      none,
      true,
      '0',
    ],
    [
      'a disarmed swipe released off the key',
      ZERO,
      [
        [0, -15],
        [0, -5],
      ],
      false,
      none,
      true,
      undefined,
    ],
    ['an Alt click on 7', SEVEN, [], true, alt, true, 'sin('],
    ['a Ctrl click on 7', SEVEN, [], true, ctrl, true, 'asin('],
    ['a ⌘ click on 7', SEVEN, [], true, meta, true, 'asin('],
    ['Alt and Ctrl: Alt first', SEVEN, [], true, { ...alt, ctrlKey: true }, true, 'sin('],
    ['a Ctrl click on a key without the lower alternate', UP_ONLY, [], true, ctrl, true, '4'],
    ['an Alt click with gestures off', SEVEN, [], true, alt, false, '7'],
    ['a Ctrl click with gestures off', SEVEN, [], true, ctrl, false, '7'],
  ])('%s', (_, actions, path, inside, modifiers, enabled, expected) => {
    expect(releaseAction(follow(actions, path), actions, inside, modifiers, enabled)).toBe(expected);
  });
});

describe('withinKey', () => {
  const box = { left: 10, top: 20, right: 70, bottom: 60 };
  it.each([
    [40, 40, true],
    [2, 40, true],
    [1, 40, false],
    [78, 68, true],
    [79, 40, false],
    [40, 11, false],
  ])('(%d, %d): %s', (x, y, inside) => {
    expect(withinKey(box, x, y)).toBe(inside);
  });
});
