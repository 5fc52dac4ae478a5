// Keys as WebDriver's key input source names them, and chords written the way people write
// them ("Ctrl+Shift+K", "Enter", "Alt+ArrowUp").
import type { KeyAction } from './webdriver';

/** WebDriver's code points for the keys that are not characters. */
export const Key = {
  Backspace: '\uE003',
  Tab: '\uE004',
  Enter: '\uE007',
  Shift: '\uE008',
  Control: '\uE009',
  Alt: '\uE00A',
  Escape: '\uE00C',
  Space: ' ',
  PageUp: '\uE00E',
  PageDown: '\uE00F',
  End: '\uE010',
  Home: '\uE011',
  ArrowLeft: '\uE012',
  ArrowUp: '\uE013',
  ArrowRight: '\uE014',
  ArrowDown: '\uE015',
  Insert: '\uE016',
  Delete: '\uE017',
  F1: '\uE031',
  F2: '\uE032',
  F3: '\uE033',
  F4: '\uE034',
  F5: '\uE035',
  F6: '\uE036',
  F7: '\uE037',
  F8: '\uE038',
  F9: '\uE039',
  F10: '\uE03A',
  F11: '\uE03B',
  F12: '\uE03C',
  Meta: '\uE03D',
} as const;

export type KeyName = keyof typeof Key;

const MODIFIER_ALIASES: Readonly<Record<string, string>> = {
  ctrl: Key.Control,
  control: Key.Control,
  shift: Key.Shift,
  alt: Key.Alt,
  option: Key.Alt,
  meta: Key.Meta,
  super: Key.Meta,
  cmd: Key.Meta,
};

const KEY_ALIASES: Readonly<Record<string, string>> = {
  ...Object.fromEntries(Object.entries(Key).map(([name, value]) => [name.toLowerCase(), value])),
  esc: Key.Escape,
  return: Key.Enter,
  del: Key.Delete,
  left: Key.ArrowLeft,
  right: Key.ArrowRight,
  up: Key.ArrowUp,
  down: Key.ArrowDown,
  plus: '+',
};

/**
 * The key actions of one chord: modifiers down, the key down and up, modifiers up in reverse.
 * "Ctrl+Shift+K" holds Control and Shift and presses "K"; "Ctrl++" and "Ctrl+Plus" press "+".
 * A single character stands for itself, case kept.
 */
export function chordActions(chord: string): KeyAction[] {
  const parts = chord === '+' ? ['+'] : chord.replace(/\+\+$/, '+Plus').split('+');
  const last = parts.pop();
  if (last === undefined || last === '') throw new Error(`no key in the chord "${chord}"`);
  const modifiers = parts.map((part) => {
    const key = MODIFIER_ALIASES[part.toLowerCase()];
    if (key === undefined) throw new Error(`"${part}" is not a modifier (in "${chord}")`);
    return key;
  });
  const key = [...last].length === 1 ? last : KEY_ALIASES[last.toLowerCase()];
  if (key === undefined) throw new Error(`"${last}" is not a key name (in "${chord}")`);
  return [
    ...modifiers.map((value): KeyAction => ({ type: 'keyDown', value })),
    { type: 'keyDown', value: key },
    { type: 'keyUp', value: key },
    ...modifiers.reverse().map((value): KeyAction => ({ type: 'keyUp', value })),
  ];
}

/** The key actions that type `text` one character at a time. */
export function textActions(text: string): KeyAction[] {
  return [...text].flatMap((character): KeyAction[] => [
    { type: 'keyDown', value: character },
    { type: 'keyUp', value: character },
  ]);
}
