// The pages' model of the user's preferences: the record, its defaults, the repair of
// untrusted input, and the copies kept in browser storage.

// The values of each choice, in the order the settings offer them.
export const MODES = ['basic', 'scientific', 'line'] as const;
export const THEMES = ['system', 'light', 'dark'] as const;
export const FONT_THEMES = ['veloma', 'retro-lcd', 'technical-plex'] as const;
export const CONSTANTS_VIEWS = ['list', 'grid'] as const;
export const DENSITIES = ['compact', 'comfortable'] as const;
export const ANGLE_UNITS = ['radians', 'degrees', 'gradians'] as const;
export const ROUNDING_MODES = ['half-even', 'half-up', 'toward-zero'] as const;
export const OUTPUT_FORMATS = [
  'automatic',
  'fixed',
  'scientific',
  'engineering',
  'si',
  'fraction',
  'mixed-fraction',
  'percentage',
] as const;
export const GROUPING_SEPARATORS = ['locale', 'comma', 'period', 'space', 'thin-space', 'apostrophe'] as const;
export const GROUPING_STYLES = ['standard', 'indian'] as const;
/** Integer digits from which grouping starts. */
export const GROUPING_MIN_DIGITS = [4, 5] as const;
export const DECIMAL_SEPARATORS = ['locale', 'period', 'comma'] as const;
export const COPY_POLICIES = ['decimal', 'displayed'] as const;
export const PARSING_MODES = ['auto', 'strict', 'implicit'] as const;
export const MOTIONS = ['system', 'reduce', 'full'] as const;
export const KEY_SOUND_STYLES = [
  'pocket',
  'desktop',
  'thock',
  'classic',
  'soft',
  'keyboard-crisp',
  'keyboard-deep',
  'typewriter',
  'lcd',
] as const;
export const KEY_SOUND_VOLUMES = ['low', 'medium', 'high'] as const;

export type Mode = (typeof MODES)[number];
export type Theme = (typeof THEMES)[number];
export type FontTheme = (typeof FONT_THEMES)[number];
export type ConstantsView = (typeof CONSTANTS_VIEWS)[number];
export type Density = (typeof DENSITIES)[number];
export type AngleUnit = (typeof ANGLE_UNITS)[number];
export type RoundingMode = (typeof ROUNDING_MODES)[number];
export type OutputFormat = (typeof OUTPUT_FORMATS)[number];
export type GroupingSeparator = (typeof GROUPING_SEPARATORS)[number];
export type GroupingStyle = (typeof GROUPING_STYLES)[number];
export type GroupingMinDigits = (typeof GROUPING_MIN_DIGITS)[number];
export type DecimalSeparator = (typeof DECIMAL_SEPARATORS)[number];
export type CopyPolicy = (typeof COPY_POLICIES)[number];
export type ParsingMode = (typeof PARSING_MODES)[number];
export type Motion = (typeof MOTIONS)[number];
export type KeySoundStyle = (typeof KEY_SOUND_STYLES)[number];
export type KeySoundVolume = (typeof KEY_SOUND_VOLUMES)[number];

/** What the native side accepts as a locale: "system" or 2 to 35 ASCII letters, digits and "-". */
export function isValidLocaleChoice(value: unknown): value is string {
  return typeof value === 'string' && (value === 'system' || /^[A-Za-z0-9-]{2,35}$/.test(value));
}

/** A shortcut of 2 to 5 ASCII letter-and-digit tokens joined by "+", at most 64 characters. */
export function isValidWidgetShortcut(value: unknown): value is string {
  return typeof value === 'string' && value.length <= 64 && /^[A-Za-z0-9]+(?:\+[A-Za-z0-9]+){1,4}$/.test(value);
}

// The native side decodes a window size as null or an unsigned 32-bit integer and refuses the
// whole record otherwise, so anything else is dropped rather than carried into every save.
function isWindowSize(value: unknown): value is number | null {
  return value === null || (typeof value === 'number' && Number.isInteger(value) && value >= 0 && value <= 0xffffffff);
}

/** What a field accepts; any other value is replaced by the field's default. */
export type FieldRule =
  | { readonly kind: 'boolean' }
  | { readonly kind: 'texts'; readonly values: readonly string[] }
  /** The integers listed, and those from `minimum` to `maximum` when the two are given. */
  | {
      readonly kind: 'integers';
      readonly values: readonly number[];
      readonly minimum?: number;
      readonly maximum?: number;
    }
  | { readonly kind: 'test'; readonly name: string; readonly test: (value: unknown) => boolean }
  | { readonly kind: 'text' }
  /** Carried as last received from the native side, which alone writes it; it has no default. */
  | { readonly kind: 'window-size' };

const bool = { kind: 'boolean' } as const;
const oneOf = <const V extends readonly string[]>(values: V) => ({ kind: 'texts', values }) as const;
const oneOfIntegers = <const V extends readonly number[]>(values: V) => ({ kind: 'integers', values }) as const;
const integers = (minimum: number, maximum: number, ...values: number[]) =>
  ({ kind: 'integers', values, minimum, maximum }) as const;
const localeChoice = { kind: 'test', name: 'locale-choice', test: isValidLocaleChoice } as const;
const widgetShortcut = { kind: 'test', name: 'widget-shortcut', test: isValidWidgetShortcut } as const;
const anyText = { kind: 'text' } as const;
const windowSize = { kind: 'window-size' } as const;

/** Whether `rule` accepts `value`. */
export function accepts(rule: FieldRule, value: unknown): boolean {
  switch (rule.kind) {
    case 'boolean':
      return typeof value === 'boolean';
    case 'texts':
      return typeof value === 'string' && rule.values.includes(value);
    case 'integers': {
      if (typeof value !== 'number' || !Number.isInteger(value)) return false;
      const { minimum, maximum } = rule;
      return (
        rule.values.includes(value) ||
        (minimum !== undefined && maximum !== undefined && value >= minimum && value <= maximum)
      );
    }
    case 'test':
      return rule.test(value);
    case 'text':
      return typeof value === 'string';
    case 'window-size':
      return isWindowSize(value);
  }
}

// Every field with its key in the stored record ("preferences.json"), its default and what it
// accepts, in the stored record's order, so that a record from the native side and the page's
// own compare equal as JSON text. A test holds this table to the schema the native build exports.
export const PREFERENCE_TABLE = [
  ['mode', 'mode', 'basic', oneOf(MODES)],
  ['theme', 'theme', 'system', oneOf(THEMES)],
  ['fontTheme', 'font_theme', 'veloma', oneOf(FONT_THEMES)],
  ['constantsView', 'constants_view', 'list', oneOf(CONSTANTS_VIEWS)],
  ['toolsCollapsed', 'tools_collapsed', false, bool],
  ['historyCollapsed', 'history_collapsed', false, bool],
  ['density', 'density', 'comfortable', oneOf(DENSITIES)],
  ['largeDisplay', 'large_display', false, bool],
  ['complexMode', 'complex_mode', false, bool],
  // Significant digits; 0 is automatic.
  ['precision', 'precision', 0, integers(2, 256, 0)],
  ['angleUnit', 'angle_unit', 'radians', oneOf(ANGLE_UNITS)],
  ['roundingMode', 'rounding_mode', 'half-even', oneOf(ROUNDING_MODES)],
  ['outputFormat', 'output_format', 'automatic', oneOf(OUTPUT_FORMATS)],
  // "system" or a locale tag.
  ['locale', 'locale', 'system', localeChoice],
  ['grouping', 'grouping', true, bool],
  ['groupingSeparator', 'grouping_separator', 'locale', oneOf(GROUPING_SEPARATORS)],
  ['groupingStyle', 'grouping_style', 'standard', oneOf(GROUPING_STYLES)],
  ['groupingMinDigits', 'grouping_min_digits', 4, oneOfIntegers(GROUPING_MIN_DIGITS)],
  ['decimalSeparator', 'decimal_separator', 'period', oneOf(DECIMAL_SEPARATORS)],
  // Fixed decimal places shown, and of copied text; -1 is automatic.
  ['decimalPlaces', 'decimal_places', -1, integers(0, 20, -1)],
  ['copyDecimalPlaces', 'copy_decimal_places', -1, integers(0, 20, -1)],
  ['trailingZeros', 'trailing_zeros', false, bool],
  ['copyPolicy', 'copy_policy', 'decimal', oneOf(COPY_POLICIES)],
  ['parsingMode', 'parsing_mode', 'auto', oneOf(PARSING_MODES)],
  ['automaticAns', 'automatic_ans', true, bool],
  ['cursorAwareKeypad', 'cursor_aware_keypad', true, bool],
  ['selectionReplacement', 'selection_replacement', true, bool],
  ['swipeGestures', 'swipe_gestures', true, bool],
  ['autosave', 'autosave', true, bool],
  // History entries kept.
  ['historyLimit', 'history_limit', 100, integers(0, 1000)],
  ['documentRecovery', 'document_recovery', true, bool],
  ['persistedResultContext', 'persisted_result_context', true, bool],
  ['motion', 'motion', 'system', oneOf(MOTIONS)],
  ['closeToTray', 'close_to_tray', false, bool],
  ['constantsCarryUnits', 'constants_carry_units', false, bool],
  ['hideDockIcon', 'hide_dock_icon', false, bool],
  ['haptics', 'haptics', true, bool],
  ['keySound', 'key_sound', true, bool],
  ['keySoundStyle', 'key_sound_style', 'pocket', oneOf(KEY_SOUND_STYLES)],
  ['keySoundVolume', 'key_sound_volume', 'medium', oneOf(KEY_SOUND_VOLUMES)],
  ['swipePreview', 'swipe_preview', true, bool],
  ['instantCalculation', 'instant_calculation', false, bool],
  ['widgetEnabled', 'widget_enabled', true, bool],
  ['widgetShortcut', 'widget_shortcut', 'CmdOrCtrl+Shift+Space', widgetShortcut],
  ['autostart', 'autostart', false, bool],
  // The terms version the user agreed to; "" until then.
  ['acceptedTermsVersion', 'accepted_terms_version', '', anyText],
  ['mainWindowWidth', 'main_window_width', undefined, windowSize],
  ['mainWindowHeight', 'main_window_height', undefined, windowSize],
] as const satisfies readonly (readonly [field: string, key: string, fallback: unknown, rule: FieldRule])[];

type Row = (typeof PREFERENCE_TABLE)[number];
type CarriedRow = Extract<Row, { 3: { kind: 'window-size' } }>;
type DefaultedRow = Exclude<Row, CarriedRow>;

/** The type of the values a rule accepts. */
type Accepted<R> = R extends { kind: 'boolean' }
  ? boolean
  : R extends { kind: 'texts'; values: readonly (infer V)[] }
    ? V
    : R extends { kind: 'integers'; minimum: number }
      ? number
      : R extends { kind: 'integers'; values: readonly (infer V)[] }
        ? V
        : R extends { kind: 'window-size' }
          ? number | null
          : string;

type Flat<T> = { [K in keyof T]: T[K] };

/** The page-side form of the stored preferences: a field for each row of the table. */
export type UiPreferences = Flat<
  { [R in DefaultedRow as R[0]]: Accepted<R[3]> } & { [R in CarriedRow as R[0]]?: Accepted<R[3]> }
>;

/** The preference fields that have a default (all but the carried window size). */
export type PreferenceField = DefaultedRow[0];

// A default that its own row's rule refuses is a mistake in the table, and fails to compile here.
type DefaultAccepted = { [R in DefaultedRow as R[0]]: R[2] extends Accepted<R[3]> ? true : false };
const everyDefaultAccepted: Record<PreferenceField, true> = {} as DefaultAccepted;
void everyDefaultAccepted;

const DEFAULTED_ROWS = PREFERENCE_TABLE.filter((row): row is DefaultedRow => row[3].kind !== 'window-size');
const CARRIED_ROWS = PREFERENCE_TABLE.filter((row): row is CarriedRow => row[3].kind === 'window-size');
const CARRIED_FIELDS: readonly string[] = CARRIED_ROWS.map(([field]) => field);

const RULES: ReadonlyMap<string, FieldRule> = new Map(DEFAULTED_ROWS.map(([field, , , rule]) => [field, rule]));

/** Whether `field` accepts `value`; false for a name that is no preference field. */
export function acceptsPreference(field: string, value: unknown): boolean {
  const rule = RULES.get(field);
  return rule !== undefined && accepts(rule, value);
}

/** The preference fields in the record's order. */
export const PREFERENCE_FIELDS: readonly PreferenceField[] = DEFAULTED_ROWS.map(([field]) => field);

/** The default record. */
export const DEFAULT_PREFERENCES: Readonly<UiPreferences> = Object.freeze(
  Object.fromEntries(DEFAULTED_ROWS.map(([field, , fallback]) => [field, fallback])) as unknown as UiPreferences,
);

/** A fresh copy of the default record. */
export function defaultPreferences(): UiPreferences {
  return { ...DEFAULT_PREFERENCES };
}

// Keys that would reach an object's prototype if copied by assignment.
const PROTOTYPE_KEYS = new Set(['__proto__', 'constructor', 'prototype']);

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/**
 * The preferences in `input`, each bad field repaired by its default; undefined when `input`
 * is no object or its `mode` or `theme` is unknown. Keys the record does not know pass through.
 */
export function normalizePreferences(input: unknown): UiPreferences | undefined {
  if (!isRecord(input)) return undefined;
  if (!(MODES as readonly unknown[]).includes(input.mode) || !(THEMES as readonly unknown[]).includes(input.theme)) {
    return undefined;
  }
  const result: Record<string, unknown> = {};
  for (const [field, , fallback, rule] of DEFAULTED_ROWS) {
    result[field] = accepts(rule, input[field]) ? input[field] : fallback;
  }
  if (input.implicitMultiplication === true) result.parsingMode = 'implicit';
  for (const [field, , , rule] of CARRIED_ROWS) {
    if (Object.hasOwn(input, field) && accepts(rule, input[field])) result[field] = input[field];
  }
  for (const key of Object.keys(input)) {
    if (Object.hasOwn(result, key) || PROTOTYPE_KEYS.has(key) || CARRIED_FIELDS.includes(key)) {
      continue;
    }
    result[key] = input[key];
  }
  return result as unknown as UiPreferences;
}

/** The preferences in a JSON text; undefined when it is no JSON or the record is refused. */
export function parsePreferencesText(text: string): UiPreferences | undefined {
  try {
    return normalizePreferences(JSON.parse(text));
  } catch {
    return undefined;
  }
}

/** The part of browser storage the pages use. */
export type PreferenceStorage = Pick<Storage, 'getItem' | 'setItem'>;

export const PREFERENCES_KEY = 'tallora.preferences';
export const DOCUMENT_KEY = 'tallora.document';

/** The page's browser storage, or undefined where there is none or it may not be used. */
export function browserStorage(): PreferenceStorage | undefined {
  try {
    return typeof window === 'undefined' ? undefined : (window.localStorage ?? undefined);
  } catch {
    return undefined;
  }
}

function readItem(storage: PreferenceStorage | undefined, key: string): string | null {
  try {
    return storage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

function writeItem(storage: PreferenceStorage | undefined, key: string, text: string): void {
  try {
    storage?.setItem(key, text);
  } catch {
    // A full or refused storage keeps its old copy; the native side has the record.
  }
}

/** The stored preferences; the defaults when nothing usable is stored. */
export function loadLocalPreferences(storage: PreferenceStorage | undefined): UiPreferences {
  const text = readItem(storage, PREFERENCES_KEY);
  return (text === null ? undefined : parsePreferencesText(text)) ?? defaultPreferences();
}

export function saveLocalPreferences(storage: PreferenceStorage | undefined, preferences: UiPreferences): void {
  writeItem(storage, PREFERENCES_KEY, JSON.stringify(preferences));
}

/** The stored Line-mode document; "" when there is none. */
export function loadLocalDocument(storage: PreferenceStorage | undefined): string {
  return readItem(storage, DOCUMENT_KEY) ?? '';
}

export function saveLocalDocument(storage: PreferenceStorage | undefined, text: string): void {
  writeItem(storage, DOCUMENT_KEY, text);
}

/** The Line-mode document a first start opens with. */
export const SAMPLE_DOCUMENT =
  '# Notes and sums live together here\n' +
  'subtotal = 2450 + 1850\n' +
  'tax = subtotal \u00d7 0.0825\n' +
  'subtotal + tax\n';
