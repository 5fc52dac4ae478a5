// Alt and Ctrl/⌘ as chords for a key's alternates: a click with Alt sends the swipe-up
// alternate, with Ctrl or ⌘ the swipe-down one; while either is held the body says so, so that
// the style sheet can show which glyph a click would send.
import { pageSignal } from '../shared/page-signal';

/** The modifier state of a pointer or key event. */
export type Modifiers = Pick<MouseEvent, 'altKey' | 'ctrlKey' | 'metaKey'>;

/** The actions a key can send: its own and its alternates (the `data-` attributes of a key). */
export interface KeyActions {
  action: string | undefined;
  up: string | undefined;
  down: string | undefined;
}

export function keyActions(key: HTMLElement): KeyActions {
  return { action: key.dataset.action, up: key.dataset.swipeUpAction, down: key.dataset.swipeDownAction };
}

/**
 * What a click with these modifiers sends: while gestures are enabled the upper alternate with
 * Alt (tested first) or the lower one with Ctrl or ⌘; otherwise, or when the key has no such
 * alternate, its own action.
 */
export function modifierAction(actions: KeyActions, modifiers: Modifiers, enabled: boolean): string | undefined {
  if (enabled) {
    const alternate = modifiers.altKey ? actions.up : modifiers.ctrlKey || modifiers.metaKey ? actions.down : undefined;
    if (alternate) return alternate;
  }
  return actions.action;
}

/**
 * The modifiers held once `event` has happened. WebKitGTK reports a key's modifier flags as
 * they were before the key, so the release of Alt itself still says Alt: the key that went
 * down or up decides its own modifier.
 */
export function heldModifiers(event: Pick<KeyboardEvent, 'type' | 'key'> & Modifiers): Modifiers {
  const own = (key: string, flag: boolean): boolean => (event.key === key ? event.type === 'keydown' : flag);
  return {
    altKey: own('Alt', event.altKey),
    ctrlKey: own('Control', event.ctrlKey),
    metaKey: own('Meta', event.metaKey),
  };
}

/** Keeps "alt-held" and "cmd-held" on the body while gestures are enabled; answers the remover. */
export function trackModifierKeys(enabled: () => boolean, view: Window = window): () => void {
  const signal = pageSignal();
  const body = (): HTMLElement => view.document.body;
  const update = (event: KeyboardEvent): void => {
    const on = enabled();
    const held = heldModifiers(event);
    body().classList.toggle('alt-held', on && held.altKey);
    body().classList.toggle('cmd-held', on && (held.ctrlKey || held.metaKey));
  };
  const release = (): void => body().classList.remove('alt-held', 'cmd-held');
  view.addEventListener('keydown', update, { signal });
  view.addEventListener('keyup', update, { signal });
  view.addEventListener('blur', release, { signal });
  return () => {
    view.removeEventListener('keydown', update);
    view.removeEventListener('keyup', update);
    view.removeEventListener('blur', release);
    release();
  };
}
