// The main window's keyboard shortcuts: the action of a chord or of a plain key.
import { keyGlyph, type KeyInput } from '../shared/key-actions';

const PLAIN_SHORTCUTS: Readonly<Record<string, string>> = {
  '9': 'parenthesize',
  '.': 'parenthesize',
  ',': 'show-settings',
  l: 'clear',
  m: 'memory-recall',
  b: 'toggle-tools',
  k: 'toggle-complex',
  '1': 'mode-basic',
  '2': 'mode-scientific',
  '3': 'mode-line',
  h: 'toggle-history',
};
const SHIFT_SHORTCUTS: Readonly<Record<string, string>> = {
  y: 'copy-line',
  l: 'clear-all',
  m: 'memory-clear',
  c: 'toggle-complex',
  x: 'clear-history',
  t: 'toggle-theme',
  s: 'toggle-sound',
};
const ALT_SHORTCUTS: Readonly<Record<string, string>> = {
  '=': 'memory-add',
  '+': 'memory-add',
  '-': 'memory-subtract',
  s: 'memory-store',
  t: 'toggle-tools',
};

const lookUp = (table: Readonly<Record<string, string>>, key: string): string | undefined =>
  Object.hasOwn(table, key) ? table[key] : undefined;

/** The shortcut action of a key event, or undefined. */
export function shortcutAction(event: KeyInput): string | undefined {
  const { altKey: alt, ctrlKey: ctrl, metaKey: meta, shiftKey: shift } = event;
  if (event.key === 'F1' && !alt && !ctrl && !meta && !shift) return 'show-shortcuts';
  if (!ctrl && !meta) return undefined;
  const key = keyGlyph(event).toLowerCase();
  if (ctrl && meta) return !alt && !shift && key === 'c' ? 'copy-result' : undefined;
  if (!alt && !shift) return lookUp(PLAIN_SHORTCUTS, key);
  if (shift && !alt) return lookUp(SHIFT_SHORTCUTS, key);
  if (alt && !shift) return lookUp(ALT_SHORTCUTS, key);
  // "+" takes Shift on many layouts (Shift+= on a US keyboard): the chord the help writes as
  // Alt + "+" is the same with the Shift that types it.
  if (alt && shift && event.key === '+') return 'memory-add';
  return undefined;
}

/** The action of a plain key, or undefined. */
export function plainKeyAction(key: string): 'calculate' | 'clear' | 'backspace' | undefined {
  if (key === 'Enter' || key === '=') return 'calculate';
  if (key === 'Escape') return 'clear';
  if (key === 'Backspace') return 'backspace';
  return undefined;
}
