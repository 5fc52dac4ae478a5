import { afterEach, describe, expect, it } from 'vitest';
import { shortcutAction } from '../../src/main-window/shortcuts';
import { followSuperKey, withSuperKey } from '../../src/main-window/super-key';
import type { KeyInput } from '../../src/shared/key-actions';
import { press } from '../support/key-input';

describe('withSuperKey', () => {
  // The key as WebKitGTK reports it, whether Super is down, and the shortcut it then stands for.
  it.each<[string, KeyInput, boolean, string | undefined]>([
    ['Ctrl+Super+C: copy the result', press('c', 'ctrl'), true, 'copy-result'],
    ['Ctrl+C without Super: left to the browser', press('c', 'ctrl'), false, undefined],
    ['Super+C without Ctrl: no chord', press('c'), true, undefined],
    ['Super does not turn a plain key into a Ctrl chord', press('l'), true, undefined],
    ['Ctrl+Super+L: not Ctrl+L', press('l', 'ctrl'), true, undefined],
    ['Ctrl+L stays Ctrl+L', press('l', 'ctrl'), false, 'clear'],
    ['a ⌘ the engine flags itself (a Mac)', press('c', 'ctrl meta'), false, 'copy-result'],
  ])('%s', (_, event, superHeld, action) => {
    expect(shortcutAction(withSuperKey(event, superHeld))).toBe(action);
  });
});

describe('followSuperKey', () => {
  let remove: () => void = () => undefined;
  afterEach(() => remove());
  const key = (type: string, name: string): void => {
    window.dispatchEvent(new KeyboardEvent(type, { key: name }));
  };

  it.each(['Super', 'Meta', 'OS'])('follows %s going down and coming up', (name) => {
    const superKey = followSuperKey();
    remove = superKey.remove;
    key('keydown', name);
    key('keydown', 'Control');
    key('keyup', 'Control');
    expect(superKey.held()).toBe(true);
    key('keyup', name);
    expect(superKey.held()).toBe(false);
  });

  it('lets go of it when the window loses the focus, where its release would go elsewhere', () => {
    const superKey = followSuperKey();
    remove = superKey.remove;
    key('keydown', 'Super');
    window.dispatchEvent(new Event('blur'));
    expect(superKey.held()).toBe(false);
  });
});
