// The chord a key press in the shortcut field stands for. Keys are read by their physical
// position, so a layout or a held Shift never changes the letter that is stored.

/** What the field reads of a key press. */
export type ChordKeyPress = Pick<KeyboardEvent, 'key' | 'code' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey'>;

export type ChordOutcome =
  /** Enter: apply the chord the field holds. */
  | { kind: 'apply' }
  /** A chord to store and show; nothing is applied yet. */
  | { kind: 'chord'; shortcut: string }
  /** A key that builds no chord. */
  | { kind: 'none' };

const NO_CHORD_KEYS: ReadonlySet<string> = new Set(['Control', 'Shift', 'Alt', 'Meta', 'Escape', 'Tab', 'CapsLock']);

/** The key name of a physical key: a letter, a digit or the space bar; nothing for any other. */
export function chordKeyName(code: string): string | undefined {
  const letter = /^Key([A-Z])$/.exec(code);
  if (letter) return letter[1];
  const digit = /^Digit([0-9])$/.exec(code);
  if (digit) return digit[1];
  return code === 'Space' ? 'Space' : undefined;
}

/** What a key press in the shortcut field does. */
export function shortcutChord(press: ChordKeyPress, mac: boolean): ChordOutcome {
  if (press.key === 'Enter') return { kind: 'apply' };
  if (NO_CHORD_KEYS.has(press.key)) return { kind: 'none' };
  const key = chordKeyName(press.code);
  if (key === undefined) return { kind: 'none' };
  const modifiers: string[] = [];
  if (mac) {
    if (press.metaKey) modifiers.push('Cmd');
    if (press.ctrlKey) modifiers.push('Control');
  } else {
    if (press.ctrlKey) modifiers.push('Ctrl');
    if (press.metaKey) modifiers.push('Super');
  }
  if (press.altKey) modifiers.push('Alt');
  if (press.shiftKey) modifiers.push('Shift');
  return { kind: 'chord', shortcut: [...modifiers, key].join('+') };
}
