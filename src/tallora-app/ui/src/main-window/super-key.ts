// The Super key as the second modifier of the Ctrl+Super chords. WebKitGTK flags no key event
// with Super: with Ctrl and Super held, "c" arrives with ctrlKey set, metaKey false, and
// getModifierState("Super"), ("Meta") and ("OS") all false. Super's own key down and up do
// arrive (key "Super"; other engines say "Meta" or "OS"), so the page follows them itself.
import type { KeyInput } from '../shared/key-actions';
import { pageSignal } from '../shared/page-signal';

const SUPER_KEYS: ReadonlySet<string> = new Set(['Super', 'Meta', 'OS']);

/** Whether `key` names the Super key (⌘ on a Mac) itself. */
export const isSuperKey = (key: string): boolean => SUPER_KEYS.has(key);

/**
 * The key input with ⌘ held when Super is. Ctrl is this keyboard's command key: Super counts
 * only beside it, as in Ctrl+Super+C, so a Super whose release went to another window cannot
 * turn plain keys into chords.
 */
export function withSuperKey(event: KeyInput, superHeld: boolean): KeyInput {
  const { key, code, altKey, ctrlKey, metaKey, shiftKey } = event;
  return { key, code, altKey, ctrlKey, shiftKey, metaKey: metaKey || (superHeld && ctrlKey) };
}

/** Whether the Super key is down, as far as the window's key events tell. */
export interface SuperKeyState {
  held(): boolean;
  /** Stops following the key. */
  remove(): void;
}

/**
 * Follows the Super key's own key down and up in `view`, ahead of the page's other key
 * handlers; losing the focus lets go of it, since its release then goes elsewhere.
 */
export function followSuperKey(view: Window = window): SuperKeyState {
  const signal = pageSignal();
  let held = false;
  const down = (event: KeyboardEvent): void => {
    if (isSuperKey(event.key)) held = true;
  };
  const up = (event: KeyboardEvent): void => {
    if (isSuperKey(event.key)) held = false;
  };
  const release = (): void => {
    held = false;
  };
  view.addEventListener('keydown', down, { capture: true, signal });
  view.addEventListener('keyup', up, { capture: true, signal });
  view.addEventListener('blur', release, { signal });
  return {
    held: () => held,
    remove() {
      view.removeEventListener('keydown', down, true);
      view.removeEventListener('keyup', up, true);
      view.removeEventListener('blur', release);
      held = false;
    },
  };
}
