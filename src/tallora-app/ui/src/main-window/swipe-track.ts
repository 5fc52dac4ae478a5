// The state of one pointer swiping a key: how far it has to travel to arm an alternate, which
// direction it tracks and arms, and what its release sends. No DOM here: the swipe module
// measures and marks.
import { modifierAction, type KeyActions, type Modifiers } from './modifier-keys';

export type SwipeDirection = 'up' | 'down';

/** One pointer that pressed a key. */
export interface GestureTrack {
  /** Client point of the press. */
  startX: number;
  startY: number;
  /** Travel that arms an alternate. */
  armDistance: number;
  /** Travel below which a tracked direction is let go. */
  disarmDistance: number;
  /** The direction fixed once the travel first reached the arm distance. */
  locked: SwipeDirection | null;
  /** The direction whose alternate a release sends. */
  armed: SwipeDirection | null;
  /** The direction the key shows progress towards, and that progress from 0 to 1. */
  tracking: SwipeDirection | null;
  progress: number;
}

/** Arm at 35 % of the key's height, within 12 to 20 px; let go at half that. */
export function swipeThresholds(keyHeight: number): { arm: number; disarm: number } {
  const arm = Math.min(20, Math.max(12, keyHeight * 0.35));
  return { arm, disarm: arm / 2 };
}

/** Up or down when the travel is at least one and a half times as vertical as horizontal. */
export function swipeDirection(dx: number, dy: number): SwipeDirection | null {
  if (Math.abs(dy) < 1.5 * Math.abs(dx)) return null;
  return dy < 0 ? 'up' : 'down';
}

export function startTrack(x: number, y: number, keyHeight: number): GestureTrack {
  const { arm, disarm } = swipeThresholds(keyHeight);
  return {
    startX: x,
    startY: y,
    armDistance: arm,
    disarmDistance: disarm,
    locked: null,
    armed: null,
    tracking: null,
    progress: 0,
  };
}

const opposite = (direction: SwipeDirection): SwipeDirection => (direction === 'up' ? 'down' : 'up');

/** The key's alternate in a direction, if any. */
export function alternate(actions: KeyActions, direction: SwipeDirection): string | undefined {
  return direction === 'up' ? actions.up : actions.down;
}

/** The track after the pointer has moved to (x, y). */
export function moveTrack(
  track: GestureTrack,
  x: number,
  y: number,
  actions: KeyActions,
  enabled: boolean,
): GestureTrack {
  const dx = x - track.startX;
  const dy = y - track.startY;
  const { armDistance: arm, disarmDistance: disarm } = track;
  const idle = { ...track, armed: null, tracking: null, progress: 0 };

  if (!track.locked) {
    const candidate = swipeDirection(dx, dy);
    const distance = Math.abs(dy);
    if (!enabled || !candidate || !alternate(actions, candidate) || distance < disarm) return idle;
    const locked = distance >= arm ? candidate : null;
    return { ...track, locked, armed: locked, tracking: candidate, progress: Math.min(1, distance / arm) };
  }

  const direction = track.locked;
  const travel = direction === 'up' ? -dy : dy;
  if (travel >= arm) return { ...track, armed: direction, tracking: direction, progress: 1 };
  if (travel > disarm) return { ...track, tracking: direction, progress: Math.max(0.5, travel / arm) };
  if (travel <= -arm) {
    const reverse = opposite(direction);
    if (alternate(actions, reverse))
      return { ...track, locked: reverse, armed: reverse, tracking: reverse, progress: 1 };
  }
  return idle;
}

/**
 * What a release sends: the armed alternate wherever the pointer is; otherwise nothing when
 * it left the key, else the key's action as modified by Alt or Ctrl/⌘.
 */
export function releaseAction(
  track: GestureTrack,
  actions: KeyActions,
  insideKey: boolean,
  modifiers: Modifiers,
  enabled: boolean,
): string | undefined {
  if (track.armed) return alternate(actions, track.armed);
  if (!insideKey) return undefined;
  return modifierAction(actions, modifiers, enabled);
}

/** Whether (x, y) lies within the key's box grown by 8 px on every side. */
export function withinKey(box: Pick<DOMRect, 'left' | 'right' | 'top' | 'bottom'>, x: number, y: number): boolean {
  const slack = 8;
  return x >= box.left - slack && x <= box.right + slack && y >= box.top - slack && y <= box.bottom + slack;
}
