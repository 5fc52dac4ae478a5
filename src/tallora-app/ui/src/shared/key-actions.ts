// What a key stands for: the text an insertion action enters, the character a key event
// types, and the alternate a modifier chord on a main key sends.
import { chordReservedActions, mainKeys } from './keypad';

const SELF_INSERTING = new Set([
  '+',
  '-',
  '/',
  '^',
  '.',
  '(',
  ')',
  'pi',
  'e',
  'i',
  'sin(',
  'cos(',
  'tan(',
  'asin(',
  'acos(',
  'atan(',
  'exp(',
  'sqrt(',
  'log(',
  'ln(',
  'abs(',
  '10^',
  'm',
  's',
  'kg',
]);

/** The text an insertion action enters, or undefined for a named action. */
export function keypadInsertText(action: string): string | undefined {
  if (/^[0-9]+$/.test(action)) return action;
  if (action === '*' || action === '×') return '×';
  return SELF_INSERTING.has(action) ? action : undefined;
}

/** The parts of a key event the keyboard maps read. */
export type KeyInput = Pick<KeyboardEvent, 'key' | 'code' | 'altKey' | 'ctrlKey' | 'metaKey' | 'shiftKey'>;

const CODE_GLYPHS: Readonly<Record<string, string>> = {
  Period: '.',
  NumpadDecimal: '.',
  Comma: ',',
  Minus: '-',
  NumpadSubtract: '-',
  Equal: '=',
  NumpadAdd: '+',
};

/**
 * The character a key stands for. With Alt, a Mac keyboard's Option layer types another
 * character (Option+7 is "¶"): the physical key then decides.
 */
export function keyGlyph(event: Pick<KeyboardEvent, 'key' | 'code' | 'altKey'>): string {
  const { key, code } = event;
  const characters = [...key];
  if (!event.altKey || !code || characters.length !== 1 || key.codePointAt(0)! < 0x80) return key;
  const digit = /^(?:Digit|Numpad)([0-9])$/.exec(code);
  if (digit) return digit[1]!;
  const letter = /^Key([A-Z])$/.exec(code);
  if (letter) return letter[1]!.toLowerCase();
  return CODE_GLYPHS[code] ?? key;
}

/** The alternate action of a main key chorded with Alt (upward) or Ctrl/⌘ (downward), or undefined. */
export function glyphChordAction(event: KeyInput): string | undefined {
  if (event.shiftKey) return undefined;
  const command = event.ctrlKey || event.metaKey;
  if (event.altKey === command) return undefined;
  const glyph = keyGlyph(event);
  const key = mainKeys.find((candidate) => candidate.action === glyph);
  if (!key) return undefined;
  if (event.altKey) return key.swipeUpAction;
  return chordReservedActions.has(key.action) ? undefined : key.swipeDownAction;
}
