// The pages' model of the user's preferences: the record, its defaults, the repair of
// untrusted input, and the copies kept in browser storage.

export type Mode = 'basic' | 'scientific' | 'line';
export type Theme = 'system' | 'light' | 'dark';
export type FontTheme = 'veloma' | 'retro-lcd' | 'technical-plex';
export type ConstantsView = 'list' | 'grid';
export type Density = 'compact' | 'comfortable';
export type AngleUnit = 'degrees' | 'radians' | 'gradians';
export type RoundingMode = 'half-even' | 'half-up' | 'toward-zero';
export type OutputFormat =
  | 'automatic' | 'fixed' | 'scientific' | 'engineering' | 'si' | 'fraction' | 'mixed-fraction' | 'percentage';
export type GroupingSeparator = 'locale' | 'comma' | 'period' | 'space' | 'thin-space' | 'apostrophe';
export type GroupingStyle = 'standard' | 'indian';
export type DecimalSeparator = 'locale' | 'period' | 'comma';
export type CopyPolicy = 'decimal' | 'displayed';
export type ParsingMode = 'auto' | 'strict' | 'implicit';
export type Motion = 'system' | 'reduce' | 'full';
export type KeySoundStyle =
  | 'pocket' | 'thock' | 'typewriter' | 'lcd' | 'classic' | 'desktop' | 'soft' | 'keyboard-crisp' | 'keyboard-deep';
export type KeySoundVolume = 'low' | 'medium' | 'high';

/** The page-side form of the stored preferences. */
export interface UiPreferences {
  mode: Mode;
  theme: Theme;
  fontTheme: FontTheme;
  constantsView: ConstantsView;
  toolsCollapsed: boolean;
  historyCollapsed: boolean;
  density: Density;
  largeDisplay: boolean;
  complexMode: boolean;
  /** Significant digits; 0 is automatic. */
  precision: number;
  angleUnit: AngleUnit;
  roundingMode: RoundingMode;
  outputFormat: OutputFormat;
  /** "system" or a locale tag. */
  locale: string;
  grouping: boolean;
  groupingSeparator: GroupingSeparator;
  groupingStyle: GroupingStyle;
  /** Integer digits from which grouping starts: 4 or 5. */
  groupingMinDigits: number;
  decimalSeparator: DecimalSeparator;
  /** Fixed decimal places shown; -1 is automatic. */
  decimalPlaces: number;
  /** Fixed decimal places of copied text; -1 is automatic. */
  copyDecimalPlaces: number;
  trailingZeros: boolean;
  copyPolicy: CopyPolicy;
  parsingMode: ParsingMode;
  automaticAns: boolean;
  cursorAwareKeypad: boolean;
  selectionReplacement: boolean;
  swipeGestures: boolean;
  autosave: boolean;
  /** History entries kept, 0 to 1000. */
  historyLimit: number;
  documentRecovery: boolean;
  persistedResultContext: boolean;
  motion: Motion;
  closeToTray: boolean;
  constantsCarryUnits: boolean;
  hideDockIcon: boolean;
  haptics: boolean;
  keySound: boolean;
  keySoundStyle: KeySoundStyle;
  keySoundVolume: KeySoundVolume;
  swipePreview: boolean;
  instantCalculation: boolean;
  widgetEnabled: boolean;
  widgetShortcut: string;
  autostart: boolean;
  /** The terms version the user agreed to; "" until then. */
  acceptedTermsVersion: string;
  /** Carried as last received from the native side, which alone writes the window size. */
  mainWindowWidth?: number | null;
  mainWindowHeight?: number | null;
}

/** The preference fields that have a default (all but the carried window size). */
export type PreferenceField = Exclude<keyof UiPreferences, 'mainWindowWidth' | 'mainWindowHeight'>;

export const MODES: readonly Mode[] = ['basic', 'scientific', 'line'];
export const THEMES: readonly Theme[] = ['system', 'light', 'dark'];

/** Accepts a value for a field, or answers undefined to have the default. */
type Acceptor = (value: unknown) => unknown;

const oneOf = (...allowed: readonly string[]): Acceptor => (value) =>
  typeof value === 'string' && allowed.includes(value) ? value : undefined;
const bool: Acceptor = (value) => (typeof value === 'boolean' ? value : undefined);
const integer = (accept: (n: number) => boolean): Acceptor => (value) =>
  typeof value === 'number' && Number.isInteger(value) && accept(value) ? value : undefined;
const anyText: Acceptor = (value) => (typeof value === 'string' ? value : undefined);

/** What the native side accepts as a locale: "system" or 2 to 35 ASCII letters, digits and "-". */
export function isValidLocaleChoice(value: unknown): value is string {
  return typeof value === 'string' && (value === 'system' || /^[A-Za-z0-9-]{2,35}$/.test(value));
}

/** A shortcut of 2 to 5 ASCII letter-and-digit tokens joined by "+", at most 64 characters. */
export function isValidWidgetShortcut(value: unknown): value is string {
  return typeof value === 'string' && value.length <= 64 && /^[A-Za-z0-9]+(?:\+[A-Za-z0-9]+){1,4}$/.test(value);
}

// Every field with its default and what it accepts, in the stored record's order, so that a
// record from the native side and the page's own compare equal as JSON text.
const FIELDS: readonly (readonly [PreferenceField, unknown, Acceptor])[] = [
  ['mode',                   'basic',                 oneOf(...MODES)],
  ['theme',                  'system',                oneOf(...THEMES)],
  ['fontTheme',              'veloma',                oneOf('veloma', 'retro-lcd', 'technical-plex')],
  ['constantsView',          'list',                  oneOf('list', 'grid')],
  ['toolsCollapsed',         false,                   bool],
  ['historyCollapsed',       false,                   bool],
  ['density',                'comfortable',           oneOf('compact', 'comfortable')],
  ['largeDisplay',           false,                   bool],
  ['complexMode',            false,                   bool],
  ['precision',              0,                       integer((n) => n === 0 || (n >= 2 && n <= 256))],
  ['angleUnit',              'radians',               oneOf('degrees', 'radians', 'gradians')],
  ['roundingMode',           'half-even',             oneOf('half-even', 'half-up', 'toward-zero')],
  ['outputFormat',           'automatic',             oneOf('automatic', 'fixed', 'scientific', 'engineering', 'si',
                                                            'fraction', 'mixed-fraction', 'percentage')],
  ['locale',                 'system',                (value) => (isValidLocaleChoice(value) ? value : undefined)],
  ['grouping',               true,                    bool],
  ['groupingSeparator',      'locale',                oneOf('locale', 'comma', 'period', 'space', 'thin-space',
                                                            'apostrophe')],
  ['groupingStyle',          'standard',              oneOf('standard', 'indian')],
  ['groupingMinDigits',      4,                       integer((n) => n === 4 || n === 5)],
  ['decimalSeparator',       'period',                oneOf('locale', 'period', 'comma')],
  ['decimalPlaces',          -1,                      integer((n) => n >= -1 && n <= 20)],
  ['copyDecimalPlaces',      -1,                      integer((n) => n >= -1 && n <= 20)],
  ['trailingZeros',          false,                   bool],
  ['copyPolicy',             'decimal',               oneOf('decimal', 'displayed')],
  ['parsingMode',            'auto',                  oneOf('auto', 'strict', 'implicit')],
  ['automaticAns',           true,                    bool],
  ['cursorAwareKeypad',      true,                    bool],
  ['selectionReplacement',   true,                    bool],
  ['swipeGestures',          true,                    bool],
  ['autosave',               true,                    bool],
  ['historyLimit',           100,                     integer((n) => n >= 0 && n <= 1000)],
  ['documentRecovery',       true,                    bool],
  ['persistedResultContext', true,                    bool],
  ['motion',                 'system',                oneOf('system', 'reduce', 'full')],
  ['closeToTray',            false,                   bool],
  ['constantsCarryUnits',    false,                   bool],
  ['hideDockIcon',           false,                   bool],
  ['haptics',                true,                    bool],
  ['keySound',               true,                    bool],
  ['keySoundStyle',          'pocket',                oneOf('pocket', 'thock', 'typewriter', 'lcd', 'classic', 'desktop',
                                                            'soft', 'keyboard-crisp', 'keyboard-deep')],
  ['keySoundVolume',         'medium',                oneOf('low', 'medium', 'high')],
  ['swipePreview',           true,                    bool],
  ['instantCalculation',     false,                   bool],
  ['widgetEnabled',          true,                    bool],
  ['widgetShortcut',         'CmdOrCtrl+Shift+Space', (value) => (isValidWidgetShortcut(value) ? value : undefined)],
  ['autostart',              false,                   bool],
  ['acceptedTermsVersion',   '',                      anyText],
];

/** The preference fields in the record's order. */
export const PREFERENCE_FIELDS: readonly PreferenceField[] = FIELDS.map(([field]) => field);

/** The default record. */
export const DEFAULT_PREFERENCES: Readonly<UiPreferences> = Object.freeze(
  Object.fromEntries(FIELDS.map(([field, fallback]) => [field, fallback])) as unknown as UiPreferences,
);

/** A fresh copy of the default record. */
export function defaultPreferences(): UiPreferences {
  return { ...DEFAULT_PREFERENCES };
}

const WINDOW_SIZE_FIELDS = ['mainWindowWidth', 'mainWindowHeight'] as const;
// Keys that would reach an object's prototype if copied by assignment.
const PROTOTYPE_KEYS = new Set(['__proto__', 'constructor', 'prototype']);

// The native side decodes a window size as null or an unsigned 32-bit integer and refuses the
// whole record otherwise, so anything else is dropped rather than carried into every save.
function isWindowSize(value: unknown): value is number | null {
  return value === null || (typeof value === 'number' && Number.isInteger(value) && value >= 0 && value <= 0xffffffff);
}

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
  for (const [field, fallback, accept] of FIELDS) result[field] = accept(input[field]) ?? fallback;
  if (input.implicitMultiplication === true) result.parsingMode = 'implicit';
  for (const field of WINDOW_SIZE_FIELDS) {
    if (Object.hasOwn(input, field) && isWindowSize(input[field])) result[field] = input[field];
  }
  for (const key of Object.keys(input)) {
    if (Object.hasOwn(result, key) || PROTOTYPE_KEYS.has(key) || (WINDOW_SIZE_FIELDS as readonly string[]).includes(key)) {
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
