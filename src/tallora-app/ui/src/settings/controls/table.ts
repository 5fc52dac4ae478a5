// Every row of the settings, category by category: its title, hint, control and the preference
// the control changes. Only data: the markup is drawn from it elsewhere.
import type { IconName } from '../../shared/icons';
import type { Capability } from '../../shared/platform';
import {
  ANGLE_UNITS,
  COPY_POLICIES,
  DECIMAL_SEPARATORS,
  FONT_THEMES,
  GROUPING_MIN_DIGITS,
  GROUPING_SEPARATORS,
  GROUPING_STYLES,
  KEY_SOUND_STYLES,
  KEY_SOUND_VOLUMES,
  MODES,
  MOTIONS,
  OUTPUT_FORMATS,
  PARSING_MODES,
  THEMES,
  type PreferenceField,
  type UiPreferences,
} from '../../shared/preferences-model';
import type { SettingsCategory } from '../categories';

/** A value of a select or segment with its label. */
export type ChoiceOption = readonly [value: string | number, label: string];

/** Preferences that hold true or false. */
export type SwitchField = {
  [K in PreferenceField]: UiPreferences[K] extends boolean ? K : never;
}[PreferenceField];

export type ControlSpec =
  | { kind: 'switch'; id: string; field: SwitchField | 'density' }
  | { kind: 'select'; id: string; field: PreferenceField; options: readonly ChoiceOption[]; ariaLabel?: string }
  | { kind: 'segment'; field: PreferenceField; options: readonly ChoiceOption[]; ariaLabel?: string }
  | { kind: 'button'; id: string; label: string; glyph: IconName; danger?: boolean }
  | { kind: 'shortcut' }
  | { kind: 'launcher' }
  | { kind: 'transfer' }
  | { kind: 'about' }
  | { kind: 'keys'; keys: string };

export interface RowSpec {
  kind: 'row';
  title: string;
  hint: string;
  control: ControlSpec;
  requires?: Capability;
  /** Words the row is also found by. */
  keywords?: string;
}

/** The rows of a panel, with the two blocks that stand among them without being rows. */
export type PanelItem = RowSpec | { kind: 'font-previews' } | { kind: 'number-preview' };

/** The options of a choice: each of its values, in the model's order, with its label. */
export function choices<V extends string | number>(
  values: readonly V[],
  labels: Readonly<Record<V, string>>,
): ChoiceOption[] {
  return values.map((value): ChoiceOption => [value, labels[value]]);
}

const row = (title: string, hint: string, control: ControlSpec, extra: Partial<RowSpec> = {}): RowSpec => ({
  kind: 'row',
  title,
  hint,
  control,
  ...extra,
});

const DECIMAL_PLACES: readonly ChoiceOption[] = [
  [-1, 'Automatic'],
  ...[0, 1, 2, 3, 4, 5, 6, 8, 10, 12, 15, 20].map(
    (places): ChoiceOption => [places, places === 1 ? '1 decimal' : `${places} decimals`],
  ),
];

/** The locales offered besides "Match the system", in the list's order. */
export const LOCALE_TAGS: readonly string[] = [
  'en-US',
  'en-GB',
  'en-IN',
  'de-DE',
  'fr-FR',
  'es-ES',
  'it-IT',
  'nl-NL',
  'pt-BR',
  'sv-SE',
  'nb-NO',
  'da-DK',
  'fi-FI',
  'pl-PL',
  'cs-CZ',
  'tr-TR',
  'ru-RU',
  'uk-UA',
  'ar-EG',
  'fa-IR',
  'he-IL',
  'hi-IN',
  'th-TH',
  'vi-VN',
  'id-ID',
  'ja-JP',
  'ko-KR',
  'zh-CN',
  'zh-TW',
  'de-CH',
];

/** What the platform may be unable to name or format. */
export interface LocaleNaming {
  languageName(tag: string): string | undefined;
  formatSample(tag: string): string | undefined;
}

function attempt<T>(task: () => T | undefined): T | undefined {
  try {
    return task();
  } catch {
    return undefined;
  }
}

/** The platform's own names, in the page's language, and its number formatting. */
export function platformLocaleNaming(): LocaleNaming {
  const names = attempt(() => new Intl.DisplayNames(['en'], { type: 'language' }));
  return {
    languageName: (tag) => attempt(() => names?.of(tag)),
    formatSample: (tag) => attempt(() => new Intl.NumberFormat(tag).format(1234567.89)),
  };
}

/** The locale select's options: the system first, then each tag as its language and a sample. */
export function localeOptions(naming: LocaleNaming = platformLocaleNaming()): ChoiceOption[] {
  return [
    ['system', 'Match the system'],
    ...LOCALE_TAGS.map((tag): ChoiceOption => {
      const name = naming.languageName(tag) || tag;
      const sample = naming.formatSample(tag) || tag;
      return [tag, `${name} \u00b7 ${sample}`];
    }),
  ];
}

const SOUND_KEYWORDS = 'click audio beep typewriter retro sound';

/** The panels' contents by category; the constants browser and shortcuts are drawn apart. */
export function panelItems(naming?: LocaleNaming): Readonly<Record<SettingsCategory, readonly PanelItem[]>> {
  return {
    appearance: [
      row('Theme', 'Follow the system, or hold one appearance.', {
        kind: 'segment',
        field: 'theme',
        options: choices(THEMES, { system: 'System', light: 'Light', dark: 'Dark' }),
      }),
      row(
        'Font theme',
        'Pair a readable interface face with a distinct calculation display.',
        {
          kind: 'select',
          id: 'settings-font-theme',
          field: 'fontTheme',
          options: choices(FONT_THEMES, {
            veloma: 'Veloma \u00b7 Serif & Inter',
            'retro-lcd': 'Retro LCD \u00b7 DSEG7 & Plex',
            'technical-plex': 'Technical Plex \u00b7 Mono & Sans',
          }),
        },
        { keywords: 'source serif inter dseg7 ibm plex sans mono technical retro' },
      ),
      { kind: 'font-previews' },
      row('Compact density', 'Tighten the spacing between panels and controls.', {
        kind: 'switch',
        id: 'settings-density',
        field: 'density',
      }),
    ],
    calculation: [
      row('Precision', 'Significant digits kept in a result. Working precision is always at least this.', {
        kind: 'select',
        id: 'settings-precision',
        field: 'precision',
        options: [[0, 'Auto (Smart)'], ...[8, 16, 32, 64, 128, 256].map((d): ChoiceOption => [d, `${d} digits`])],
      }),
      row('Angle unit', 'How trigonometric functions read their argument.', {
        kind: 'segment',
        field: 'angleUnit',
        options: choices(ANGLE_UNITS, { radians: 'Radians', degrees: 'Degrees', gradians: 'Gradians' }),
      }),
      row('Complex mode', 'Allow imaginary results and the constant i.', {
        kind: 'switch',
        id: 'settings-complex-mode',
        field: 'complexMode',
      }),
      row(
        'Constants carry their units',
        'On, _c is a speed and cannot be added to a plain number. Off, it is just 299792458 and composes with anything.',
        { kind: 'switch', id: 'settings-constants-units', field: 'constantsCarryUnits' },
        { keywords: 'scientific constants dimensions si' },
      ),
      row('Instant calculation', 'Evaluate math as you type, without pressing equals.', {
        kind: 'switch',
        id: 'settings-instant-calculation',
        field: 'instantCalculation',
      }),
    ],
    number: [
      row('Format', 'How a result is written once it has been calculated.', {
        kind: 'select',
        id: 'settings-output-format',
        field: 'outputFormat',
        options: choices(OUTPUT_FORMATS, {
          automatic: 'Automatic',
          fixed: 'Fixed',
          scientific: 'Scientific',
          engineering: 'Engineering',
          si: 'SI prefix',
          fraction: 'Fraction',
          'mixed-fraction': 'Mixed fraction',
          percentage: 'Percentage',
        }),
      }),
      row('Decimal places', 'Fixed count of digits after the point, for Fixed and Percentage.', {
        kind: 'select',
        id: 'settings-decimal-places',
        field: 'decimalPlaces',
        options: DECIMAL_PLACES,
      }),
      row('Locale', 'Supplies the separators unless you override them below.', {
        kind: 'select',
        id: 'settings-locale',
        field: 'locale',
        options: localeOptions(naming),
      }),
      row('Group digits', 'Mark the groups in long integers.', {
        kind: 'switch',
        id: 'settings-grouping',
        field: 'grouping',
      }),
      row('Grouping separator', 'The character shown between digit groups.', {
        kind: 'select',
        id: 'settings-grouping-separator',
        field: 'groupingSeparator',
        options: choices(GROUPING_SEPARATORS, {
          locale: 'From locale',
          comma: 'Comma  1,234,567',
          period: 'Period  1.234.567',
          space: 'Space  1 234 567',
          'thin-space': 'Thin space  1 234 567',
          apostrophe: 'Apostrophe  1\u2019234\u2019567',
        }),
      }),
      row('Grouping style', 'Uniform groups of three, or the Indian 2-2-3 pattern.', {
        kind: 'segment',
        field: 'groupingStyle',
        options: choices(GROUPING_STYLES, { standard: '1,234,567', indian: '12,34,567' }),
      }),
      row('Group from', 'The shortest integer worth marking up.', {
        kind: 'segment',
        field: 'groupingMinDigits',
        options: choices(GROUPING_MIN_DIGITS, { 4: '1,000', 5: '10,000' }),
      }),
      row('Decimal separator', 'The character shown before the fraction.', {
        kind: 'segment',
        field: 'decimalSeparator',
        options: choices(DECIMAL_SEPARATORS, { locale: 'From locale', period: 'Period .', comma: 'Comma ,' }),
      }),
      row('Trailing zeroes', 'Keep the zeroes that pad a result to its precision.', {
        kind: 'switch',
        id: 'settings-trailing-zeros',
        field: 'trailingZeros',
      }),
      row('Copy results as', 'Decimal is plain and locale-neutral; displayed copies exactly what you see.', {
        kind: 'segment',
        field: 'copyPolicy',
        options: choices(COPY_POLICIES, { decimal: 'Decimal', displayed: 'Displayed' }),
      }),
      row(
        'Copy decimal places',
        'Automatic follows calculation precision; fixed places use the selected rounding mode.',
        { kind: 'select', id: 'settings-copy-decimal-places', field: 'copyDecimalPlaces', options: DECIMAL_PLACES },
      ),
      { kind: 'number-preview' },
    ],
    constants: [],
    input: [
      row(
        'Parsing mode',
        'Auto reads each expression as written, so 2(3+4) and 5 km both work. Explicit requires every \u00d7 to be typed.',
        {
          kind: 'segment',
          field: 'parsingMode',
          options: choices(PARSING_MODES, { auto: 'Auto', strict: 'Explicit', implicit: 'Implicit' }),
        },
      ),
      row(
        'Update ans automatically',
        'Make each successful calculation available to the next expression as ans.',
        { kind: 'switch', id: 'settings-automatic-ans', field: 'automaticAns' },
        { keywords: 'previous result answer' },
      ),
      row('Key alternates', 'Swipe up or down on a key, or hold Alt or Ctrl, for extra functions like sin or 000.', {
        kind: 'switch',
        id: 'settings-swipe-gestures',
        field: 'swipeGestures',
      }),
      row(
        'Swipe preview',
        'Show a vanishing preview of the alternate action before completing the swipe.',
        { kind: 'switch', id: 'settings-swipe-preview', field: 'swipePreview' },
        { requires: 'swipePreview' },
      ),
      row(
        'Haptic feedback',
        'Use native light and selection feedback for actions and gestures.',
        { kind: 'switch', id: 'settings-haptics', field: 'haptics' },
        { requires: 'haptics' },
      ),
      row(
        'Key sound',
        'A soft retro click on every key, like the calculators and adding machines it remembers.',
        { kind: 'switch', id: 'settings-key-sound', field: 'keySound' },
        { keywords: `${SOUND_KEYWORDS} mute noise` },
      ),
      row(
        'Sound style',
        'How each key press sounds.',
        {
          kind: 'select',
          id: 'settings-key-sound-style',
          field: 'keySoundStyle',
          ariaLabel: 'Key sound style',
          options: choices(KEY_SOUND_STYLES, {
            pocket: 'Pocket tick',
            desktop: 'Desktop click',
            thock: 'Firm press',
            classic: 'Retro press',
            soft: 'Soft thud',
            'keyboard-crisp': 'Crisp keyboard',
            'keyboard-deep': 'Deep keyboard',
            typewriter: 'Typewriter',
            lcd: 'LCD beep',
          }),
        },
        {
          keywords: `${SOUND_KEYWORDS} calculator pocket tick desktop firm press soft thud keyboard mechanical typing crisp deep`,
        },
      ),
      row(
        'Sound volume',
        'Medium is quiet enough for a shared room.',
        {
          kind: 'segment',
          field: 'keySoundVolume',
          ariaLabel: 'Key sound volume',
          options: choices(KEY_SOUND_VOLUMES, { low: 'Low', medium: 'Medium', high: 'High' }),
        },
        { keywords: 'click audio loud quiet sound' },
      ),
      row(
        'Hear it',
        'Plays two keys and an equals in the chosen style, even with key sound off.',
        { kind: 'button', id: 'settings-key-sound-preview', label: 'Preview sound', glyph: 'wave' },
        { keywords: 'click audio test sample listen sound' },
      ),
      row('Keypad follows the cursor', 'Keypad input lands at the caret rather than at the end.', {
        kind: 'switch',
        id: 'settings-cursor-keypad',
        field: 'cursorAwareKeypad',
      }),
      row('Keypad replaces a selection', 'Typing over selected text replaces it.', {
        kind: 'switch',
        id: 'settings-selection-replacement',
        field: 'selectionReplacement',
      }),
    ],
    workspace: [
      row('Default mode', 'The mode Tallora opens in.', {
        kind: 'segment',
        field: 'mode',
        options: choices(MODES, { basic: 'Basic', scientific: 'Scientific', line: 'Line' }),
      }),
      row(
        'Start with tools collapsed',
        'Open with the tool rail closed.',
        { kind: 'switch', id: 'settings-tools-collapsed', field: 'toolsCollapsed' },
        { requires: 'collapsiblePanes' },
      ),
      row(
        'Start with History collapsed',
        'Open with the History tape closed.',
        { kind: 'switch', id: 'settings-history-collapsed', field: 'historyCollapsed' },
        { requires: 'collapsiblePanes' },
      ),
      row('History retention', 'How many calculations the tape keeps.', {
        kind: 'select',
        id: 'settings-history-limit',
        field: 'historyLimit',
        options: [
          [0, 'Keep none'],
          [25, '25 calculations'],
          [100, '100 calculations'],
          [500, '500 calculations'],
          [1000, '1,000 calculations'],
        ],
      }),
      row('Autosave workspace', 'Keep the document and tape between launches.', {
        kind: 'switch',
        id: 'settings-autosave',
        field: 'autosave',
      }),
      row('Keep a recovery snapshot', 'Hold a copy of the document to restore after a crash.', {
        kind: 'switch',
        id: 'settings-document-recovery',
        field: 'documentRecovery',
      }),
      row('Restore ans after restart', 'The last result is still there when you reopen Tallora.', {
        kind: 'switch',
        id: 'settings-result-context',
        field: 'persistedResultContext',
      }),
    ],
    accessibility: [
      row('Large display', 'Set the result in a larger size.', {
        kind: 'switch',
        id: 'settings-large-display',
        field: 'largeDisplay',
      }),
      row('Motion', "Override the system's reduced-motion preference.", {
        kind: 'segment',
        field: 'motion',
        options: choices(MOTIONS, { system: 'System', reduce: 'Reduced', full: 'Full' }),
      }),
    ],
    widget: [
      row(
        'Floating widget',
        'Let a shortcut raise the widget from anywhere.',
        { kind: 'switch', id: 'settings-widget-enabled', field: 'widgetEnabled' },
        { requires: 'widget' },
      ),
      row(
        'Summon shortcut',
        'The chord that brings it up. Another app may already own one.',
        { kind: 'shortcut' },
        { requires: 'globalShortcuts' },
      ),
      row(
        'Launch on startup',
        'Start Tallora automatically when you log in.',
        { kind: 'switch', id: 'settings-autostart', field: 'autostart' },
        { requires: 'autostart' },
      ),
      row(
        'Keep running in the tray',
        'Closing the window leaves Tallora in the tray instead of quitting. The tray icon brings it back.',
        { kind: 'switch', id: 'settings-close-to-tray', field: 'closeToTray' },
        { requires: 'tray' },
      ),
      row(
        'Hide from the Dock',
        'Run from the menu bar alone, with no Dock icon and no app-switcher entry.',
        { kind: 'switch', id: 'settings-hide-dock-icon', field: 'hideDockIcon' },
        { requires: 'dockIcon' },
      ),
      row(
        'Show the widget now',
        'Opens it without waiting for the shortcut.',
        { kind: 'button', id: 'settings-show-widget', label: 'Show widget', glyph: 'stones' },
        { requires: 'widget' },
      ),
      row(
        'Command line',
        'Adds a tallora command so you can calculate from a terminal.',
        { kind: 'launcher' },
        { requires: 'commandLine', keywords: 'terminal install path shell' },
      ),
    ],
    shortcuts: [],
    account: [
      row(
        'Import & Export',
        'Keep a portable copy of your preferences or restore one you saved earlier.',
        { kind: 'transfer' },
        { keywords: 'settings file backup restore' },
      ),
      row('Reset everything', 'Settings, History, memory, and the saved document. This cannot be undone.', {
        kind: 'button',
        id: 'reset-everything',
        label: 'Reset everything',
        glyph: 'trash',
        danger: true,
      }),
      row(
        'About Tallora',
        'Version, privacy, fonts and data sources.',
        { kind: 'about' },
        {
          keywords: 'about version privacy local first font license credits source vintage codata nist bipm developer',
        },
      ),
    ],
  };
}
