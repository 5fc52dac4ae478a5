// @vitest-environment node
import { describe, expect, test } from 'vitest';
import { shortcutChord, type ChordKeyPress } from '../../../src/settings/controls/shortcut';

const press = (key: string, code: string, held: Partial<ChordKeyPress> = {}): ChordKeyPress => ({
  key,
  code,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  shiftKey: false,
  ...held,
});

describe('the chord of a key press', () => {
  test.each([
    // [what, press, on a Mac, outcome]
    ['Command+Shift+Space on a Mac', press(' ', 'Space', { metaKey: true, shiftKey: true }), true, 'Cmd+Shift+Space'],
    ['Control+Alt+K on a Mac', press('˚', 'KeyK', { ctrlKey: true, altKey: true }), true, 'Control+Alt+K'],
    [
      'every modifier on a Mac, in order',
      press('k', 'KeyK', { metaKey: true, ctrlKey: true, altKey: true, shiftKey: true }),
      true,
      'Cmd+Control+Alt+Shift+K',
    ],
    ['Ctrl+Shift+Space elsewhere', press(' ', 'Space', { ctrlKey: true, shiftKey: true }), false, 'Ctrl+Shift+Space'],
    [
      'Super stands for the Meta key elsewhere',
      press('w', 'KeyW', { metaKey: true, ctrlKey: true }),
      false,
      'Ctrl+Super+W',
    ],
    // The physical key decides: a layout or Shift changes the character, never the chord.
    ['a shifted digit keeps its digit', press('!', 'Digit1', { ctrlKey: true, shiftKey: true }), false, 'Ctrl+Shift+1'],
    ['an AZERTY key gives its physical letter', press('a', 'KeyQ', { altKey: true }), false, 'Alt+Q'],
    ['a key without a modifier is still a chord; the native side refuses it', press('k', 'KeyK'), false, 'K'],
  ])('%s', (_, key, mac, shortcut) => {
    expect(shortcutChord(key, mac)).toEqual({ kind: 'chord', shortcut });
  });

  test.each([
    ['F5', press('F5', 'F5', { ctrlKey: true })],
    ['an arrow', press('ArrowUp', 'ArrowUp', { ctrlKey: true })],
    ['a punctuation key', press(',', 'Comma', { ctrlKey: true })],
    ['the numeric keypad', press('1', 'Numpad1', { ctrlKey: true })],
    ['Control alone', press('Control', 'ControlLeft', { ctrlKey: true })],
    ['Shift alone', press('Shift', 'ShiftLeft', { shiftKey: true })],
    ['Alt alone', press('Alt', 'AltLeft', { altKey: true })],
    ['Meta alone', press('Meta', 'MetaLeft', { metaKey: true })],
    ['Escape', press('Escape', 'Escape')],
    ['Tab', press('Tab', 'Tab')],
    ['Caps Lock', press('CapsLock', 'CapsLock')],
  ])('%s builds no chord', (_, key) => {
    expect(shortcutChord(key, false)).toEqual({ kind: 'none' });
  });

  test('Enter applies, with or without modifiers', () => {
    expect(shortcutChord(press('Enter', 'Enter'), false)).toEqual({ kind: 'apply' });
    expect(shortcutChord(press('Enter', 'NumpadEnter', { ctrlKey: true }), true)).toEqual({ kind: 'apply' });
  });
});
