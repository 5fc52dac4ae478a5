// The widget's keyboard: which command a key press stands for.
import { glyphChordAction, keyGlyph, keypadInsertText, type KeyInput } from '../shared/key-actions';

/** A command of the widget's keyboard. */
export type WidgetCommand =
  | { kind: 'help' }
  | { kind: 'parenthesize' }
  | { kind: 'clear' }
  | { kind: 'calculate-copy' }
  | { kind: 'copy-result' }
  | { kind: 'insert-ans' }
  | { kind: 'percent' }
  | { kind: 'insert'; text: string };

export type WidgetCommandKind = WidgetCommand['kind'];

// Mod (Control or Command) alone with these keys; letters in lower case.
const MOD_COMMANDS: Readonly<Record<string, WidgetCommandKind>> = {
  '9': 'parenthesize',
  '.': 'parenthesize',
  l: 'clear',
  backspace: 'clear',
  enter: 'calculate-copy',
  c: 'copy-result',
  '/': 'help',
};

// The keypad's chord alternates that name a widget command rather than text.
const CHORD_COMMANDS: Readonly<Record<string, WidgetCommandKind>> = {
  parenthesize: 'parenthesize',
  percent: 'percent',
  'clear-input': 'clear',
  'clear-result': 'clear',
};

const lookUp = <T>(table: Readonly<Record<string, T>>, key: string): T | undefined =>
  Object.hasOwn(table, key) ? table[key] : undefined;

/**
 * The command of a key press, or undefined for a key that keeps its default. `hasSelection`
 * says whether the field holds a selection: Mod+C then copies the selection as usual.
 */
export function widgetCommandForKey(event: KeyInput, hasSelection: boolean): WidgetCommand | undefined {
  const { altKey: alt, shiftKey: shift } = event;
  const mod = event.ctrlKey || event.metaKey;
  if (event.key === 'F1' && !alt && !mod && !shift) return { kind: 'help' };
  const key = keyGlyph(event).toLowerCase();
  if (mod && !alt && !shift) {
    const kind = lookUp(MOD_COMMANDS, key);
    if (kind === 'copy-result' && hasSelection) return undefined;
    if (kind) return { kind } as WidgetCommand;
  }
  if (mod && shift && !alt && key === 'a') return { kind: 'insert-ans' };
  const alternate = glyphChordAction(event);
  if (alternate === undefined) return undefined;
  const kind = lookUp(CHORD_COMMANDS, alternate);
  if (kind) return { kind } as WidgetCommand;
  const text = keypadInsertText(alternate);
  return text === undefined ? undefined : { kind: 'insert', text };
}
