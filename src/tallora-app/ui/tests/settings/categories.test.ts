// @vitest-environment node
import { describe, expect, test } from 'vitest';
import { fallbackCapabilities } from '../../src/shared/platform';
import { DEFAULT_PREFERENCES, PREFERENCE_FIELDS } from '../../src/shared/preferences-model';
import {
  SETTINGS_CATEGORIES,
  categoryResetChange,
  visibleCategories,
  type SettingsCategory,
} from '../../src/settings/categories';

describe('category resets', () => {
  test.each<[SettingsCategory, string[] | undefined]>([
    ['appearance', ['theme', 'fontTheme', 'density']],
    [
      'calculation',
      ['precision', 'angleUnit', 'roundingMode', 'complexMode', 'instantCalculation', 'constantsCarryUnits'],
    ],
    [
      'number',
      [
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
    ],
    ['constants', undefined],
    [
      'input',
      [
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
    ],
    [
      'workspace',
      [
        'mode',
        'toolsCollapsed',
        'historyCollapsed',
        'historyLimit',
        'autosave',
        'documentRecovery',
        'persistedResultContext',
      ],
    ],
    ['accessibility', ['largeDisplay', 'motion']],
    ['widget', ['widgetEnabled', 'widgetShortcut', 'closeToTray', 'hideDockIcon']],
    ['shortcuts', undefined],
    ['account', undefined],
  ])('%s restores %j', (id, fields) => {
    const change = categoryResetChange(id);
    if (fields === undefined) {
      expect(change).toBeUndefined();
      return;
    }
    expect(Object.keys(change!).sort()).toEqual([...fields].sort());
    for (const field of fields)
      expect(change).toHaveProperty(field, DEFAULT_PREFERENCES[field as keyof typeof DEFAULT_PREFERENCES]);
  });

  test('no field is restored by two categories, and the terms and start at login by none', () => {
    const restored = SETTINGS_CATEGORIES.flatMap((category) => category.resets);
    expect(new Set(restored).size).toBe(restored.length);
    expect(restored).not.toContain('acceptedTermsVersion');
    expect(restored).not.toContain('autostart');
    for (const field of restored) expect(PREFERENCE_FIELDS).toContain(field);
  });
});

describe('the categories a platform offers', () => {
  test('the desktop offers all ten, in sidebar order', () => {
    const desktop = { ...fallbackCapabilities(''), widget: true, keyboardShortcuts: true };
    expect(visibleCategories(desktop)).toEqual([
      'appearance',
      'calculation',
      'number',
      'constants',
      'input',
      'workspace',
      'accessibility',
      'widget',
      'shortcuts',
      'account',
    ]);
  });

  test('a phone has no widget and no shortcuts', () => {
    const phone = fallbackCapabilities('Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) Mobile');
    expect(visibleCategories(phone)).not.toContain('widget');
    expect(visibleCategories(phone)).not.toContain('shortcuts');
    expect(visibleCategories(phone)).toContain('account');
  });
});
