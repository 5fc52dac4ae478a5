// The settings categories: their order, labels, glyphs, the capability each needs, and the
// preferences each one's "Reset" restores.
import type { IconName } from '../shared/icons';
import type { Capability, PlatformCapabilities } from '../shared/platform';
import { DEFAULT_PREFERENCES, type PreferenceField, type UiPreferences } from '../shared/preferences-model';

export type SettingsCategory =
  | 'appearance'
  | 'calculation'
  | 'number'
  | 'constants'
  | 'input'
  | 'workspace'
  | 'accessibility'
  | 'widget'
  | 'shortcuts'
  | 'account';

export interface CategorySpec {
  id: SettingsCategory;
  label: string;
  glyph: IconName;
  description: string;
  /** The capability without which the category is not offered. */
  requires?: Capability;
  /** The fields its "Reset" restores; empty when it has no "Reset". */
  resets: readonly PreferenceField[];
}

export const SETTINGS_CATEGORIES: readonly CategorySpec[] = [
  {
    id: 'appearance',
    label: 'Appearance',
    glyph: 'sun',
    description: 'Choose how Tallora follows your device.',
    resets: ['theme', 'fontTheme', 'density'],
  },
  {
    id: 'calculation',
    label: 'Calculation',
    glyph: 'sigma',
    description: 'Applied immediately by the local calculation engine.',
    resets: ['precision', 'angleUnit', 'roundingMode', 'complexMode', 'instantCalculation', 'constantsCarryUnits'],
  },
  {
    id: 'number',
    label: 'Number Display',
    glyph: 'ruler',
    description: 'Formatting never replaces Tallora\u2019s canonical value.',
    resets: [
      'outputFormat',
      'decimalPlaces',
      'locale',
      'grouping',
      'groupingSeparator',
      'groupingStyle',
      'groupingMinDigits',
      'decimalSeparator',
      'trailingZeros',
      'copyPolicy',
      'copyDecimalPlaces',
    ],
  },
  {
    id: 'constants',
    label: 'Constants',
    glyph: 'leaf',
    description: 'A sourced offline reference library, shared with Line mode.',
    resets: [],
  },
  {
    id: 'input',
    label: 'Input',
    glyph: 'keypad',
    description: 'How an expression is read before it is calculated.',
    resets: [
      'parsingMode',
      'automaticAns',
      'cursorAwareKeypad',
      'selectionReplacement',
      'haptics',
      'keySound',
      'keySoundStyle',
      'keySoundVolume',
      'swipePreview',
      'swipeGestures',
    ],
  },
  {
    id: 'workspace',
    label: 'Workspace',
    glyph: 'cube',
    description: 'Control layout, local history, and document continuity.',
    resets: [
      'mode',
      'toolsCollapsed',
      'historyCollapsed',
      'historyLimit',
      'autosave',
      'documentRecovery',
      'persistedResultContext',
    ],
  },
  {
    id: 'accessibility',
    label: 'Accessibility',
    glyph: 'half-circle',
    description: 'Tune legibility and motion independently of your system defaults.',
    resets: ['largeDisplay', 'motion'],
  },
  {
    id: 'widget',
    label: 'Widget & Tray',
    glyph: 'stones',
    description: 'A one-line calculator that answers a system-wide shortcut.',
    requires: 'widget',
    resets: ['widgetEnabled', 'widgetShortcut', 'closeToTray', 'hideDockIcon'],
  },
  {
    id: 'shortcuts',
    label: 'Shortcuts',
    glyph: 'keyboard',
    description: 'Every command the keyboard reaches. Ctrl on Windows and Linux, Command on macOS.',
    requires: 'keyboardShortcuts',
    resets: [],
  },
  {
    id: 'account',
    label: 'Account & About',
    glyph: 'leaf',
    description: 'Your preferences travel only as a file you export; everything else stays on this device.',
    resets: [],
  },
];

export const DEFAULT_CATEGORY: SettingsCategory = 'appearance';

export function isSettingsCategory(value: unknown): value is SettingsCategory {
  return SETTINGS_CATEGORIES.some((category) => category.id === value);
}

export function categorySpec(id: SettingsCategory): CategorySpec {
  return SETTINGS_CATEGORIES.find((category) => category.id === id)!;
}

/** The categories this platform offers, in sidebar order. */
export function visibleCategories(capabilities: PlatformCapabilities): SettingsCategory[] {
  return SETTINGS_CATEGORIES.filter(({ requires }) => requires === undefined || capabilities[requires] === true).map(
    ({ id }) => id,
  );
}

/** The change a category's "Reset" applies: each of its fields at its default; none without a "Reset". */
export function categoryResetChange(id: SettingsCategory): Partial<UiPreferences> | undefined {
  const { resets } = categorySpec(id);
  if (resets.length === 0) return undefined;
  return Object.fromEntries(resets.map((field) => [field, DEFAULT_PREFERENCES[field]])) as Partial<UiPreferences>;
}
