// Key events as the keyboard maps read them.
import type { KeyInput } from '../../src/shared/key-actions';

/** A key event: `mods` holds any of "ctrl", "meta", "alt", "shift". */
export function press(key: string, mods = '', code = ''): KeyInput {
  return {
    key,
    code,
    ctrlKey: mods.includes('ctrl'),
    metaKey: mods.includes('meta'),
    altKey: mods.includes('alt'),
    shiftKey: mods.includes('shift'),
  };
}
