// The preferences record on the wire: the page's fields under the stored file's keys.
import { DEFAULT_PREFERENCES, type UiPreferences } from '../preferences-model';

/** Each page field with its key in the stored record, in the stored record's order. */
export const PREFERENCE_WIRE_KEYS = [
  ['mode',                   'mode'],
  ['theme',                  'theme'],
  ['fontTheme',              'font_theme'],
  ['constantsView',          'constants_view'],
  ['toolsCollapsed',         'tools_collapsed'],
  ['historyCollapsed',       'history_collapsed'],
  ['density',                'density'],
  ['largeDisplay',           'large_display'],
  ['complexMode',            'complex_mode'],
  ['precision',              'precision'],
  ['angleUnit',              'angle_unit'],
  ['roundingMode',           'rounding_mode'],
  ['outputFormat',           'output_format'],
  ['locale',                 'locale'],
  ['grouping',               'grouping'],
  ['groupingSeparator',      'grouping_separator'],
  ['groupingStyle',          'grouping_style'],
  ['groupingMinDigits',      'grouping_min_digits'],
  ['decimalSeparator',       'decimal_separator'],
  ['decimalPlaces',          'decimal_places'],
  ['copyDecimalPlaces',      'copy_decimal_places'],
  ['trailingZeros',          'trailing_zeros'],
  ['copyPolicy',             'copy_policy'],
  ['parsingMode',            'parsing_mode'],
  ['automaticAns',           'automatic_ans'],
  ['cursorAwareKeypad',      'cursor_aware_keypad'],
  ['selectionReplacement',   'selection_replacement'],
  ['swipeGestures',          'swipe_gestures'],
  ['autosave',               'autosave'],
  ['historyLimit',           'history_limit'],
  ['documentRecovery',       'document_recovery'],
  ['persistedResultContext', 'persisted_result_context'],
  ['motion',                 'motion'],
  ['closeToTray',            'close_to_tray'],
  ['constantsCarryUnits',    'constants_carry_units'],
  ['hideDockIcon',           'hide_dock_icon'],
  ['haptics',                'haptics'],
  ['keySound',               'key_sound'],
  ['keySoundStyle',          'key_sound_style'],
  ['keySoundVolume',         'key_sound_volume'],
  ['swipePreview',           'swipe_preview'],
  ['instantCalculation',     'instant_calculation'],
  ['widgetEnabled',          'widget_enabled'],
  ['widgetShortcut',         'widget_shortcut'],
  ['autostart',              'autostart'],
  ['acceptedTermsVersion',   'accepted_terms_version'],
  ['mainWindowWidth',        'main_window_width'],
  ['mainWindowHeight',       'main_window_height'],
] as const satisfies readonly (readonly [keyof UiPreferences, string])[];

type WirePair = (typeof PREFERENCE_WIRE_KEYS)[number];
type WindowSizeKey = 'main_window_width' | 'main_window_height';

/** The native side's preferences record. */
export type StoredPreferences = { version: 7 } & {
  [P in WirePair as P[1] extends WindowSizeKey ? never : P[1]]: UiPreferences[P[0]];
} & { [K in WindowSizeKey]?: number | null };

/** The stored record of the page's preferences; the window size only when the page holds one. */
export function toStoredPreferences(preferences: UiPreferences): StoredPreferences {
  const stored: Record<string, unknown> = { version: 7 };
  for (const [field, key] of PREFERENCE_WIRE_KEYS) {
    const value = preferences[field];
    if (value !== undefined) stored[key] = value;
  }
  return stored as StoredPreferences;
}

/** The page's preferences from a stored record, as received except for the keys an older record may lack. */
export function fromStoredPreferences(stored: Readonly<Record<string, unknown>>): UiPreferences {
  const preferences: Record<string, unknown> = {};
  for (const [field, key] of PREFERENCE_WIRE_KEYS) {
    const value = stored[key];
    if (field === 'mainWindowWidth' || field === 'mainWindowHeight') {
      if (value !== undefined) preferences[field] = value;
    } else {
      preferences[field] = value === undefined ? DEFAULT_PREFERENCES[field] : value;
    }
  }
  preferences.copyPolicy = stored.copy_policy === 'displayed' ? 'displayed' : 'decimal';
  const parsingMode = stored.parsing_mode;
  preferences.parsingMode = parsingMode === 'strict' || parsingMode === 'implicit' ? parsingMode : 'auto';
  return preferences as unknown as UiPreferences;
}
