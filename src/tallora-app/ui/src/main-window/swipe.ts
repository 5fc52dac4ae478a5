// Pointer presses on the on-screen keys: a key acts on release; a key with alternates can be
// swiped up or down to send one, showing its progress and arming once the pointer has gone
// far enough; Alt or Ctrl/⌘ held at the release sends an alternate too.
import { keyActions } from './modifier-keys';
import { moveTrack, releaseAction, startTrack, withinKey, type GestureTrack, type SwipeDirection } from './swipe-track';
import { pageSignal } from '../shared/page-signal';

export interface KeyGestureOptions {
  /** The `swipeGestures` preference. */
  enabled: () => boolean;
  /** The `swipePreview` preference together with the platform's `swipePreview` capability. */
  preview?: () => boolean;
  /** Sends an action id (the calculator's action). */
  perform: (action: string) => void;
  /** A key was pressed by a pointer (sound, press point, pressed mark). */
  onPress?: (key: HTMLElement, event: PointerEvent) => void;
  /** The key's track ended (the pressed mark goes). */
  onRelease?: (key: HTMLElement) => void;
  /** A swipe armed an alternate (a haptic tick on mobile). */
  onArm?: (key: HTMLElement, direction: SwipeDirection) => void;
  /** The swipe banner; by default the element `swipe-banner` of the root's document. */
  banner?: () => HTMLElement | null;
}

export interface KeyGestures {
  /** Follows the two gesture preferences: called on every redraw. */
  applyGesturePreferences(): void;
  /**
   * Whether a click on `key` only repeats what a pointer release already did (and forgets the
   * release); keyboard activations, whose click count is 0, always act.
   */
  clickRepeatsPointerAction(key: Element, event: MouseEvent): boolean;
  /** Ends every track. */
  endAllTracks(): void;
  /** Removes every listener and ends every track. */
  remove(): void;
}

interface Pressed {
  key: HTMLElement;
  track: GestureTrack;
}

const ARROWS: Readonly<Record<SwipeDirection, string>> = { up: '↑', down: '↓' };

function bannerPart(banner: HTMLElement, className: string): HTMLElement {
  let part = banner.querySelector<HTMLElement>(`.${className}`);
  if (!part) {
    part = banner.ownerDocument.createElement('span');
    part.className = className;
    banner.append(part);
  }
  return part;
}

/**
 * Shows the alternate a swipe on `key` is heading for, or clears the banner when there is no
 * direction or progress, the preview is off, or the key has no label that way.
 */
export function updateSwipeBanner(
  banner: HTMLElement | null,
  key: HTMLElement | null,
  direction: SwipeDirection | null,
  progress: number,
  preview: boolean,
): void {
  if (!banner) return;
  const glyph = key && direction ? (key.querySelector(`.swipe-label.swipe-${direction}`)?.textContent ?? '') : '';
  if (!direction || progress <= 0 || !preview || glyph === '') {
    banner.removeAttribute('data-direction');
    banner.style.removeProperty('--swipe-progress');
    return;
  }
  banner.dataset.direction = direction;
  banner.style.setProperty('--swipe-progress', progress.toFixed(3));
  bannerPart(banner, 'swipe-banner-arrow').textContent = ARROWS[direction];
  bannerPart(banner, 'swipe-banner-label').textContent = glyph;
}

/** Marks `key` pressed at the event's point inside it. */
export function markKeyPressed(key: HTMLElement, event: Pick<PointerEvent, 'clientX' | 'clientY'>): void {
  const box = key.getBoundingClientRect();
  key.style.setProperty('--press-x', `${Math.round(event.clientX - box.left)}px`);
  key.style.setProperty('--press-y', `${Math.round(event.clientY - box.top)}px`);
  key.dataset.pressed = 'true';
}

export function clearKeyPressed(key: HTMLElement): void {
  key.removeAttribute('data-pressed');
}

function isDisabled(key: HTMLElement): boolean {
  return key.matches(':disabled') || key.getAttribute('aria-disabled') === 'true';
}

/** Turns pointer presses under `root` on elements with `data-action` into actions. */
export function installKeyGestures(root: HTMLElement, options: KeyGestureOptions): KeyGestures {
  const signal = pageSignal();
  const view = root.ownerDocument.defaultView ?? window;
  const preview = options.preview ?? (() => false);
  const banner = options.banner ?? (() => root.ownerDocument.getElementById('swipe-banner'));
  const tracks = new Map<number, Pressed>();
  const acted = new WeakSet<Element>();

  const keyOf = (event: Event): HTMLElement | null => {
    const key = event.target instanceof Element ? event.target.closest<HTMLElement>('[data-action]') : null;
    return key && root.contains(key) ? key : null;
  };

  const showTrack = (key: HTMLElement, before: GestureTrack, after: GestureTrack): void => {
    if (after.armed !== before.armed) {
      if (after.armed) {
        key.dataset.swipeArmed = after.armed;
        options.onArm?.(key, after.armed);
      } else {
        key.removeAttribute('data-swipe-armed');
      }
    }
    if (after.tracking === before.tracking && after.progress === before.progress) return;
    if (after.tracking) {
      key.dataset.swipeTracking = after.tracking;
      key.style.setProperty('--swipe-progress', after.progress.toFixed(3));
    } else {
      key.removeAttribute('data-swipe-tracking');
      key.style.removeProperty('--swipe-progress');
    }
    updateSwipeBanner(banner(), key, after.tracking, after.progress, preview());
  };

  const endTrack = (pointerId: number): void => {
    const pressed = tracks.get(pointerId);
    if (!pressed) return;
    tracks.delete(pointerId);
    const { key } = pressed;
    key.removeAttribute('data-swipe-armed');
    key.removeAttribute('data-swipe-tracking');
    key.style.removeProperty('--swipe-progress');
    updateSwipeBanner(banner(), null, null, 0, false);
    try {
      if (key.hasPointerCapture?.(pointerId)) key.releasePointerCapture(pointerId);
    } catch {
      // The capture is already gone.
    }
    options.onRelease?.(key);
  };

  const endAllTracks = (): void => {
    for (const pointerId of [...tracks.keys()]) endTrack(pointerId);
  };

  const onPointerDown = (event: PointerEvent): void => {
    const key = keyOf(event);
    if (!key || event.button !== 0 || isDisabled(key)) return;
    endTrack(event.pointerId);
    event.preventDefault();
    acted.delete(key);
    try {
      key.setPointerCapture?.(event.pointerId);
    } catch {
      // Capture refused: the key still tracks what reaches it.
    }
    tracks.set(event.pointerId, {
      key,
      track: startTrack(event.clientX, event.clientY, key.getBoundingClientRect().height),
    });
    options.onPress?.(key, event);
  };

  const onPointerMove = (event: PointerEvent): void => {
    const pressed = tracks.get(event.pointerId);
    if (!pressed) return;
    const next = moveTrack(pressed.track, event.clientX, event.clientY, keyActions(pressed.key), options.enabled());
    showTrack(pressed.key, pressed.track, next);
    pressed.track = next;
  };

  const onPointerUp = (event: PointerEvent): void => {
    const pressed = tracks.get(event.pointerId);
    if (!pressed) return;
    const { key, track } = pressed;
    const inside = withinKey(key.getBoundingClientRect(), event.clientX, event.clientY);
    endTrack(event.pointerId);
    acted.add(key);
    const action = releaseAction(track, keyActions(key), inside, event, options.enabled());
    if (action) options.perform(action);
  };

  const onPointerGone = (event: PointerEvent): void => endTrack(event.pointerId);

  // Without this the browser would synthesise a second activation from the touch.
  const onTouchEnd = (event: TouchEvent): void => {
    if (event.cancelable && keyOf(event)) event.preventDefault();
  };

  root.addEventListener('pointerdown', onPointerDown, { signal });
  root.addEventListener('pointermove', onPointerMove, { signal });
  root.addEventListener('pointerup', onPointerUp, { signal });
  root.addEventListener('pointercancel', onPointerGone, { signal });
  root.addEventListener('lostpointercapture', onPointerGone, { signal });
  root.addEventListener('touchend', onTouchEnd, { passive: false, signal });
  view.addEventListener('blur', endAllTracks, { signal });
  view.addEventListener('orientationchange', endAllTracks, { signal });
  view.visualViewport?.addEventListener('resize', endAllTracks, { signal });

  return {
    applyGesturePreferences() {
      if (!preview()) updateSwipeBanner(banner(), null, null, 0, false);
      if (!options.enabled()) endAllTracks();
    },
    clickRepeatsPointerAction(key, event) {
      if (event.detail === 0 || !acted.has(key)) return false;
      acted.delete(key);
      return true;
    },
    endAllTracks,
    remove() {
      root.removeEventListener('pointerdown', onPointerDown);
      root.removeEventListener('pointermove', onPointerMove);
      root.removeEventListener('pointerup', onPointerUp);
      root.removeEventListener('pointercancel', onPointerGone);
      root.removeEventListener('lostpointercapture', onPointerGone);
      root.removeEventListener('touchend', onTouchEnd);
      view.removeEventListener('blur', endAllTracks);
      view.removeEventListener('orientationchange', endAllTracks);
      view.visualViewport?.removeEventListener('resize', endAllTracks);
      endAllTracks();
    },
  };
}
