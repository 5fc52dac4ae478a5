import { afterEach, describe, expect, it } from 'vitest';
import { heldModifiers, trackModifierKeys } from '../../src/main-window/modifier-keys';

describe('heldModifiers', () => {
  it.each<[string, string, string, Partial<KeyboardEvent>, [boolean, boolean, boolean]]>([
    ['Alt going down, flagged', 'keydown', 'Alt', { altKey: true }, [true, false, false]],
    ['Alt going down, flagged as before it', 'keydown', 'Alt', {}, [true, false, false]],
    ['Alt coming up, flagged as before it (WebKitGTK)', 'keyup', 'Alt', { altKey: true }, [false, false, false]],
    ['Control coming up while ⌘ stays', 'keyup', 'Control', { ctrlKey: true, metaKey: true }, [false, false, true]],
    ['Meta coming up while Alt stays', 'keyup', 'Meta', { altKey: true, metaKey: true }, [true, false, false]],
    ['a letter with Control', 'keydown', 'k', { ctrlKey: true }, [false, true, false]],
    ['a letter released with Alt', 'keyup', 'k', { altKey: true }, [true, false, false]],
  ])('%s', (_, type, key, flags, [altKey, ctrlKey, metaKey]) => {
    expect(heldModifiers({ type, key, altKey: false, ctrlKey: false, metaKey: false, ...flags })).toEqual({
      altKey,
      ctrlKey,
      metaKey,
    });
  });
});

describe('trackModifierKeys', () => {
  let remove: () => void = () => undefined;
  afterEach(() => remove());

  const classes = (): string[] => [...document.body.classList].sort();
  const key = (type: string, init: KeyboardEventInit): void => {
    window.dispatchEvent(new KeyboardEvent(type, init));
  };

  it('marks the body while Alt or Ctrl/⌘ is held, and clears it on release and on blur', () => {
    let enabled = true;
    remove = trackModifierKeys(() => enabled);
    key('keydown', { key: 'Alt', altKey: true });
    expect(classes()).toEqual(['alt-held']);
    key('keydown', { key: 'Control', altKey: true, ctrlKey: true });
    expect(classes()).toEqual(['alt-held', 'cmd-held']);
    // As WebKitGTK sends it: the release of Alt still flagged with Alt.
    key('keyup', { key: 'Alt', altKey: true, ctrlKey: true });
    expect(classes()).toEqual(['cmd-held']);
    key('keydown', { key: 'Meta', metaKey: true });
    expect(classes()).toEqual(['cmd-held']);
    window.dispatchEvent(new Event('blur'));
    expect(classes()).toEqual([]);

    enabled = false;
    key('keydown', { key: 'Alt', altKey: true });
    expect(classes()).toEqual([]);
  });

  it('stops marking once removed', () => {
    remove = trackModifierKeys(() => true);
    remove();
    key('keydown', { key: 'Alt', altKey: true });
    expect(classes()).toEqual([]);
  });
});
