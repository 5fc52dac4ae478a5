import { afterEach, describe, expect, it } from 'vitest';
import { trackModifierKeys } from '../src/modifier-keys';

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
    key('keyup', { key: 'Alt', ctrlKey: true });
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
