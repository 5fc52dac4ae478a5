// Shortcuts as the user reads them: the key-cap label of a shortcut text and the shortcut help.

/** Whether a user agent is a Mac's. */
export function isMacUserAgent(
  userAgent: string = typeof navigator === 'undefined' ? '' : navigator.userAgent,
): boolean {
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
