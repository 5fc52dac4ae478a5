// The widget's markup: the card with its field, buttons, result and error line, and the
// shortcut list beside it.
import { iconMarkup } from '../shared/icons';
import { escapeHtml } from '../shared/dom';
import { isMacUserAgent } from '../shared/shortcut-labels';
import { PLACEHOLDER } from './state';

/** One row of the shortcut list: alternative key combinations, each a list of keys. */
export interface WidgetShortcut {
  combinations: readonly (readonly string[])[];
  description: string;
}

/** The shortcut list as written, with Mod for Control or Command. */
export const WIDGET_SHORTCUTS: readonly WidgetShortcut[] = [
  {
    combinations: [
      ['Mod', '9'],
      ['Mod', '.'],
    ],
    description: 'Wrap in ( )',
  },
  {
    combinations: [
      ['Alt', '1'],
      ['Alt', '2'],
    ],
    description: 'Insert ( or )',
  },
  { combinations: [['Alt', '7']], description: 'Top glyph: sin(' },
  { combinations: [['Mod', '7']], description: 'Bottom glyph: asin(' },
  { combinations: [['Mod', 'L']], description: 'Clear' },
  { combinations: [['Mod', 'Enter']], description: 'Calculate and copy' },
  { combinations: [['Mod', 'C']], description: 'Copy the result' },
  { combinations: [['Mod', 'Shift', 'A']], description: 'Insert ans' },
  { combinations: [['↑'], ['↓']], description: 'Earlier calculations' },
  { combinations: [['Esc']], description: 'Hide the widget' },
  { combinations: [['F1']], description: 'This list' },
];

// Key names: [Mac, elsewhere].
const KEY_NAMES: Readonly<Record<string, readonly [string, string]>> = {
  Mod: ['⌘', 'Ctrl'],
  Alt: ['⌥', 'Alt'],
  Shift: ['⇧', 'Shift'],
  Enter: ['↩', 'Enter'],
};

/** A key's name on this platform; keys without a platform name stay as written. */
export function widgetKeyName(key: string, mac: boolean): string {
  const names = Object.hasOwn(KEY_NAMES, key) ? KEY_NAMES[key] : undefined;
  return names ? names[mac ? 0 : 1] : key;
}

const PLUS = '<span class="widget-shortcut-join">+</span>';
const OR = '<span class="widget-shortcut-join">\u2009/\u2009</span>';

function combinationMarkup(keys: readonly string[], mac: boolean): string {
  // A Mac writes ⌘9; elsewhere Ctrl+9.
  return keys.map((key) => `<kbd>${escapeHtml(widgetKeyName(key, mac))}</kbd>`).join(mac ? '' : PLUS);
}

/** The shortcut list's items. */
export function shortcutListMarkup(mac: boolean): string {
  return WIDGET_SHORTCUTS.map(
    ({ combinations, description }) =>
      '<li class="widget-shortcut">' +
      `<span class="widget-shortcut-keys">${combinations.map((keys) => combinationMarkup(keys, mac)).join(OR)}</span>` +
      `<span class="widget-shortcut-description">${escapeHtml(description)}</span></li>`,
  ).join('');
}

// An arrow leaving a box: the glyph of "Open Tallora".
const OPEN_ICON =
  '<svg class="icon" viewBox="0 0 24 24" aria-hidden="true" focusable="false" fill="none" stroke="currentColor" ' +
  'stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round">' +
  '<path d="M14 4h6v6M20 4l-8.5 8.5"/><path d="M18 14v4a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2V8a2 2 0 0 1 2-2h4"/></svg>';

/** The widget's whole markup, for its root element. */
export function widgetMarkup(mac: boolean = isMacUserAgent()): string {
  return (
    '<section id="widget-card" class="widget-card" data-drag-region="true">' +
    '<div class="widget-row" data-drag-region="true">' +
    '<input id="widget-input" class="widget-input" type="text" autocomplete="off" autocapitalize="off" ' +
    `spellcheck="false" inputmode="decimal" placeholder="${PLACEHOLDER}" aria-label="Expression" disabled>` +
    '<button id="widget-help" class="icon-button widget-button widget-help" type="button" ' +
    'aria-label="Keyboard shortcuts" aria-expanded="false" aria-controls="widget-shortcuts" title="Shortcuts">' +
    `${iconMarkup('keyboard')}</button>` +
    '<button id="widget-open" class="icon-button widget-button widget-open" type="button" ' +
    `aria-label="Open the full Tallora window" title="Open Tallora">${OPEN_ICON}</button>` +
    '</div>' +
    '<div id="widget-result-row" class="widget-result-row" hidden>' +
    '<output id="widget-result" class="widget-result" aria-live="polite"></output>' +
    '<button id="widget-copy" class="icon-button widget-button widget-copy" type="button" ' +
    `aria-label="Copy result" title="Copy result" hidden>${iconMarkup('copy', 'widget-copy-icon')}` +
    `${iconMarkup('check', 'widget-copied-icon')}</button>` +
    '</div>' +
    '<p id="widget-error" class="widget-error" role="alert"></p>' +
    '</section>' +
    '<div id="widget-shortcuts" class="widget-shortcuts" role="dialog" aria-label="Keyboard shortcuts" hidden>' +
    `<ul class="widget-shortcut-list">${shortcutListMarkup(mac)}</ul>` +
    '</div>'
  );
}
