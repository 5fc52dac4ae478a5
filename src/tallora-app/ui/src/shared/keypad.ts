// The keypad: every on-screen key, the markup of a row of keys, the text each insertion
// action enters, the keyboard's shortcuts and chords, and the labels of shortcuts.
import { iconMarkup } from './icons';
import { escapeHtml } from './dom';

/** One on-screen key. */
export interface KeypadKey {
  /** What the key shows; may hold a little markup. */
  label: string;
  /** The action id the key sends. */
  action: string;
  /** Extra style classes. */
  className?: string;
  /** Accessible name; the label without its markup when absent. */
  ariaLabel?: string;
  /** The key's cell in the main keypad grid. */
  area?: string;
  /** Glyph and action of the upward swipe and of the Alt chord. */
  swipeUpLabel?: string;
  swipeUpAction?: string;
  /** Glyph and action of the downward swipe and of the Ctrl (⌘) chord. */
  swipeDownLabel?: string;
  swipeDownAction?: string;
  /** Tooltip text. */
  hint?: string;
}

const NUMBER = 'number';
const OPERATOR = 'operator';
const FUNCTION = 'compact function';

const SQUARE_LABEL = 'x<sup>2</sup>';
const POWER_LABEL = 'x<sup>y</sup>';
const BACKSPACE_LABEL = iconMarkup('backspace');
const ALL_CLEAR_HINT = 'All clear: input, answer and memory. History is kept.';

const digit = (action: string, up?: [string, string], down?: [string, string]): KeypadKey => ({
  label: action,
  action,
  className: NUMBER,
  area: `k${action}`,
  ...(up && { swipeUpLabel: up[0], swipeUpAction: up[1] }),
  ...(down && { swipeDownLabel: down[0], swipeDownAction: down[1] }),
});

/** The main keypad, in grid order. */
export const mainKeys: readonly KeypadKey[] = [
  digit('7', ['sin', 'sin('], ['asin', 'asin(']),
  digit('8', ['cos', 'cos('], ['acos', 'acos(']),
  digit('9', ['tan', 'tan('], ['atan', 'atan(']),
  { label: '÷', action: '/', className: OPERATOR, area: 'kdiv', ariaLabel: 'Divide' },
  { label: '√', action: 'sqrt(', className: FUNCTION, area: 'ksqrt', ariaLabel: 'Square root' },
  { label: 'π', action: 'pi', className: FUNCTION, area: 'kpi', ariaLabel: 'Pi' },
  digit('4', ['ln', 'ln('], ['e<sup>x</sup>', 'exp(']),
  digit('5', ['log', 'log('], ['10<sup>x</sup>', '10^']),
  digit('6', ['e', 'e'], ['i', 'i']),
  { label: '×', action: '*', className: OPERATOR, area: 'kmul', ariaLabel: 'Multiply' },
  { label: SQUARE_LABEL, action: 'square', className: FUNCTION, area: 'ksqr', ariaLabel: 'Square' },
  { label: POWER_LABEL, action: '^', className: FUNCTION, area: 'kpow', ariaLabel: 'Power' },
  digit('1', ['(', '('], ['m', 'm']),
  digit('2', [')', ')'], ['s', 's']),
  digit('3', ['%', 'percent'], ['kg', 'kg']),
  { label: '\u2212', action: '-', className: OPERATOR, area: 'ksub', ariaLabel: 'Subtract' },
  { label: 'log', action: 'log(', className: FUNCTION, area: 'klog' },
  { label: 'ln', action: 'ln(', className: FUNCTION, area: 'kln' },
  digit('0', ['00', '00'], ['000', '000']),
  { label: '.', action: '.', className: NUMBER, area: 'kdot', swipeDownLabel: '()', swipeDownAction: 'parenthesize' },
  { label: '+', action: '+', className: OPERATOR, area: 'kadd', ariaLabel: 'Add' },
  { label: '=', action: 'calculate', className: 'equals', area: 'keq', ariaLabel: 'Calculate',
    swipeUpLabel: 'C', swipeUpAction: 'clear-input', swipeDownLabel: 'AC', swipeDownAction: 'clear-result' },
];

/** The memory and edit row. */
export const memoryKeys: readonly KeypadKey[] = [
  { label: 'AC', action: 'clear-all', ariaLabel: 'All clear', hint: ALL_CLEAR_HINT },
  { label: 'mc', action: 'memory-clear', ariaLabel: 'Memory clear' },
  { label: 'm+', action: 'memory-add', ariaLabel: 'Memory add' },
  { label: 'm\u2212', action: 'memory-subtract', ariaLabel: 'Memory subtract' },
  { label: 'mr', action: 'memory-recall', ariaLabel: 'Memory recall' },
  { label: '%', action: 'percent', ariaLabel: 'Percent' },
  { label: '±', action: 'sign', ariaLabel: 'Toggle sign' },
  { label: '(', action: '(' },
  { label: ')', action: ')' },
  { label: BACKSPACE_LABEL, action: 'backspace', ariaLabel: 'Backspace' },
];

/** The edit row of narrow layouts. */
export const phoneUtilityKeys: readonly KeypadKey[] = [
  { label: 'AC', action: 'clear-all', ariaLabel: 'All clear', hint: ALL_CLEAR_HINT },
  { label: '+/\u2212', action: 'sign', ariaLabel: 'Toggle sign' },
  { label: '%', action: 'percent', ariaLabel: 'Percent' },
  { label: 'mr', action: 'memory-recall', ariaLabel: 'Memory recall', swipeUpLabel: 'mc',
    swipeUpAction: 'memory-clear', swipeDownLabel: 'ms', swipeDownAction: 'memory-store' },
  { label: 'm+', action: 'memory-add', ariaLabel: 'Memory add', swipeUpLabel: 'm\u2212',
    swipeUpAction: 'memory-subtract' },
  { label: BACKSPACE_LABEL, action: 'backspace', ariaLabel: 'Backspace' },
];

/** The function row of narrow layouts. */
export const phoneFunctionKeys: readonly KeypadKey[] = [
  { label: '√', action: 'sqrt(', ariaLabel: 'Square root' },
  { label: SQUARE_LABEL, action: 'square', ariaLabel: 'Square' },
  { label: 'π', action: 'pi', ariaLabel: 'Pi' },
  { label: POWER_LABEL, action: '^', ariaLabel: 'Power' },
  { label: 'log', action: 'log(' },
  { label: 'ln', action: 'ln(' },
];

/** The scientific drawer. */
export const scientificKeys: readonly KeypadKey[] = [
  { label: 'sin', action: 'sin(' },
  { label: 'cos', action: 'cos(' },
  { label: 'tan', action: 'tan(' },
  { label: '1/x', action: 'reciprocal', ariaLabel: 'Reciprocal' },
  { label: '|x|', action: 'abs(', ariaLabel: 'Absolute value' },
  { label: 'e', action: 'e', ariaLabel: "Euler's number" },
  { label: 'm', action: 'm', ariaLabel: 'Metres' },
  { label: 's', action: 's', ariaLabel: 'Seconds' },
  { label: 'kg', action: 'kg', ariaLabel: 'Kilograms' },
];

/** Keys whose Ctrl (⌘) chord belongs to a shortcut, so their downward glyph is never chorded. */
export const chordReservedActions: ReadonlySet<string> = new Set(['1', '2', '3', '9']);

const stripMarkup = (label: string): string => label.replace(/<[^>]*>/g, '');

/** The markup of a row of key buttons. */
export function renderKeys(keys: readonly KeypadKey[], rowClass: string): string {
  return keys.map((key) => renderKey(key, rowClass)).join('');
}

function renderKey(key: KeypadKey, rowClass: string): string {
  const classes = [rowClass, key.className, key.area && `area-${key.area}`].filter(Boolean).join(' ');
  const attributes = [
    `type="button"`,
    `class="${escapeHtml(classes)}"`,
    `data-action="${escapeHtml(key.action)}"`,
  ];
  if (key.swipeUpAction) attributes.push(`data-swipe-up-action="${escapeHtml(key.swipeUpAction)}"`);
  if (key.swipeDownAction) attributes.push(`data-swipe-down-action="${escapeHtml(key.swipeDownAction)}"`);
  if (key.swipeDownAction && chordReservedActions.has(key.action)) attributes.push('data-chord-reserved="true"');
  if (key.hint) attributes.push(`title="${escapeHtml(key.hint)}"`);
  attributes.push(`aria-label="${escapeHtml(key.ariaLabel ?? stripMarkup(key.label))}"`);
  const echo = key.swipeUpLabel || key.swipeDownLabel ? `<span class="key-echo" aria-hidden="true">${key.label}</span>` : '';
  return (
    `<button ${attributes.join(' ')}>` +
    `<span class="swipe-label swipe-up">${key.swipeUpLabel ?? ''}</span>` +
    `<span class="key-label">${key.label}</span>` +
    `<span class="swipe-label swipe-down">${key.swipeDownLabel ?? ''}</span>` +
    echo +
    '</button>'
  );
}

const SELF_INSERTING = new Set([
  '+', '-', '/', '^', '.', '(', ')', 'pi', 'e', 'i', 'sin(', 'cos(', 'tan(', 'asin(', 'acos(', 'atan(', 'exp(',
  'sqrt(', 'log(', 'ln(', 'abs(', '10^', 'm', 's', 'kg',
]);

/** The text an insertion action enters, or undefined for a named action. */
export function keypadInsertText(action: string): string | undefined {
  if (/^[0-9]+$/.test(action)) return action;
  if (action === '*' || action === '×') return '×';
  return SELF_INSERTING.has(action) ? action : undefined;
}

/** The first main key that carries this action as a swipe (or chord) alternate. */
export function keyForSwipeAction(action: string): KeypadKey | undefined {
  return mainKeys.find((key) => key.swipeUpAction === action || key.swipeDownAction === action);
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
  return undefined;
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

/** The action of a plain key, or undefined. */
export function plainKeyAction(key: string): 'calculate' | 'clear' | 'backspace' | undefined {
  if (key === 'Enter' || key === '=') return 'calculate';
  if (key === 'Escape') return 'clear';
  if (key === 'Backspace') return 'backspace';
  return undefined;
}

/** Whether a user agent is a Mac's. */
export function isMacUserAgent(userAgent: string = typeof navigator === 'undefined' ? '' : navigator.userAgent): boolean {
  return userAgent.includes('Mac');
}

// Key-cap names of modifier tokens: [Mac, elsewhere]. Elsewhere is Linux, where Command,
// Meta and Super all name the Super key.
const MODIFIER_LABELS: Readonly<Record<string, readonly [string, string]>> = {
  cmdorctrl: ['⌘', 'Ctrl'],
  commandorcontrol: ['⌘', 'Ctrl'],
  cmd: ['⌘', 'Super'],
  command: ['⌘', 'Super'],
  meta: ['⌘', 'Super'],
  control: ['⌃', 'Ctrl'],
  ctrl: ['⌃', 'Ctrl'],
  alt: ['⌥', 'Alt'],
  option: ['⌥', 'Alt'],
  shift: ['⇧', 'Shift'],
  super: ['Win', 'Super'],
};

/** The key-cap label of a shortcut text such as "CmdOrCtrl+Shift+Space". */
export function formatShortcutLabel(shortcut: string, mac: boolean = isMacUserAgent()): string {
  const parts = shortcut.split('+').map((token) => {
    const trimmed = token.trim();
    const labels = lookUpLabels(trimmed.toLowerCase());
    if (labels) return mac ? labels[0] : labels[1];
    return trimmed.charAt(0).toUpperCase() + trimmed.slice(1);
  });
  return parts.join(mac ? ' ' : ' + ');
}

const lookUpLabels = (token: string): readonly [string, string] | undefined =>
  Object.hasOwn(MODIFIER_LABELS, token) ? MODIFIER_LABELS[token] : undefined;

/** One row of the shortcut help. */
export interface ShortcutHelpRow {
  keys: string;
  description: string;
}

/** The shortcut help as written for a Mac keyboard. */
export const shortcutHelp: readonly ShortcutHelpRow[] = [
  { keys: 'Enter or =', description: 'Calculate' },
  { keys: 'Esc', description: 'Clear expression' },
  { keys: 'Backspace', description: 'Delete last character' },
  { keys: 'Alt 0', description: 'Insert 00' },
  { keys: 'Ctrl/⌘ 0', description: 'Insert 000' },
  { keys: 'Alt + a key', description: 'Insert the glyph printed above it (Alt 7 → sin)' },
  { keys: 'Ctrl/⌘ + a key', description: 'Insert the glyph printed below it (Ctrl 7 → asin), except 1–3 and 9' },
  { keys: 'Ctrl/⌘ L', description: 'Clear expression' },
  { keys: 'Ctrl/⌘ Shift L', description: 'Clear expression & memory (All clear)' },
  { keys: 'Ctrl/⌘ + Control/Win + C', description: 'Copy result' },
  { keys: 'Ctrl/⌘ Shift Y', description: "Copy the focused line's result (Line mode)" },
  { keys: 'Ctrl/⌘ M', description: 'Memory recall (MR)' },
  { keys: 'Ctrl/⌘ Shift M', description: 'Memory clear (MC)' },
  { keys: 'Ctrl/⌘ Alt S', description: 'Memory store (MS)' },
  { keys: 'Ctrl/⌘ Alt +', description: 'Memory add (M+)' },
  { keys: 'Ctrl/⌘ Alt −', description: 'Memory subtract (M-)' },
  { keys: 'Ctrl/⌘ 1 / 2 / 3', description: 'Basic / Scientific / Line mode' },
  { keys: 'Ctrl/⌘ Shift C', description: 'Toggle complex number mode' },
  { keys: 'Ctrl/⌘ H', description: 'Toggle History panel' },
  { keys: 'Ctrl/⌘ B or Ctrl/⌘ Alt T', description: 'Toggle Tools sidebar' },
  { keys: 'Ctrl/⌘ Shift X', description: 'Clear calculation history' },
  { keys: 'Ctrl/⌘ Shift T', description: 'Toggle color theme (System/Light/Dark)' },
  { keys: 'Ctrl/⌘ Shift S', description: 'Turn key sound on or off' },
  { keys: 'Ctrl/⌘ Shift Space', description: 'Show floating widget' },
  { keys: 'Ctrl/⌘ ,', description: 'Open Settings' },
  { keys: 'Ctrl/⌘ 9 or Ctrl/⌘ .', description: 'Enclose input in parentheses' },
  { keys: 'F1', description: 'Show keyboard shortcuts' },
  { keys: 'Widget: Ctrl/⌘ 9 or Ctrl/⌘ .', description: 'Wrap the selection, or all of it, in ( )' },
  { keys: 'Widget: Alt or Ctrl/⌘ + a key', description: 'Insert the glyph printed above or below it (Alt 7 → sin)' },
  { keys: 'Widget: Ctrl/⌘ L', description: 'Clear input and result' },
  { keys: 'Widget: Ctrl/⌘ Enter', description: 'Calculate and copy the result' },
  { keys: 'Widget: Ctrl/⌘ C', description: 'Copy the result when nothing is selected' },
  { keys: 'Widget: Ctrl/⌘ Shift A', description: 'Insert ans' },
];

/** The shortcut help for this keyboard: away from a Mac, ⌘ is Ctrl and the second modifier is Super. */
export function shortcutHelpRows(mac: boolean = isMacUserAgent()): readonly ShortcutHelpRow[] {
  if (mac) return shortcutHelp;
  return shortcutHelp.map((row) => ({
    keys: row.keys.replaceAll('Ctrl/⌘', 'Ctrl').replaceAll('Control/Win', 'Super'),
    description: row.description,
  }));
}
