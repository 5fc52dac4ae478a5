// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  DEFAULT_PREFERENCES,
  PREFERENCE_FIELDS,
  SAMPLE_DOCUMENT,
  isValidLocaleChoice,
  loadLocalDocument,
  loadLocalPreferences,
  normalizePreferences,
  parsePreferencesText,
  saveLocalDocument,
  saveLocalPreferences,
  type PreferenceStorage,
  type UiPreferences,
} from '../../src/shared/preferences-model';

const base = { mode: 'basic', theme: 'light' };

/** A storage held in a map, or one that throws on every call. */
function memoryStorage(items: Record<string, string> = {}): PreferenceStorage & { items: Record<string, string> } {
  return {
    items,
    getItem: (key) => (Object.hasOwn(items, key) ? items[key]! : null),
    setItem: (key, value) => {
      items[key] = value;
    },
  };
}
const brokenStorage: PreferenceStorage = {
  getItem: () => {
    throw new Error('SecurityError');
  },
  setItem: () => {
    throw new Error('QuotaExceededError');
  },
};

describe('normalizePreferences', () => {
  it('refuses anything that is not a record with a known mode and theme', () => {
    for (const input of [
      null,
      undefined,
      7,
      'basic',
      [],
      [base],
      {},
      { ...base, mode: 'grid' },
      { ...base, theme: 'sepia' },
      { ...base, mode: 'Basic' },
      { mode: 'line' },
    ]) {
      expect(normalizePreferences(input), JSON.stringify(input)).toBeUndefined();
    }
  });

  it('gives every field of a minimal record its default', () => {
    expect(normalizePreferences({ mode: 'basic', theme: 'system' })).toEqual(DEFAULT_PREFERENCES);
    expect(PREFERENCE_FIELDS).toHaveLength(46);
  });

  it('keeps Line mode and the dark theme but repairs precision 1', () => {
    const preferences = normalizePreferences({ mode: 'line', theme: 'dark', precision: 1 })!;
    expect([preferences.mode, preferences.theme, preferences.precision]).toEqual(['line', 'dark', 0]);
  });

  it('reads implicitMultiplication true as the implicit parsing mode', () => {
    expect(normalizePreferences({ ...base, parsingMode: 'strict', implicitMultiplication: true })!.parsingMode).toBe(
      'implicit',
    );
    expect(normalizePreferences({ ...base, parsingMode: 'strict', implicitMultiplication: 'yes' })!.parsingMode).toBe(
      'strict',
    );
  });

  const huge = 'x'.repeat(1_000_000);
  // field, value, what normalisation keeps
  const cases: [keyof UiPreferences, unknown, unknown][] = [
    ['precision', 0, 0],
    ['precision', 2, 2],
    ['precision', 256, 256],
    ['precision', 1, 0],
    ['precision', 257, 0],
    ['precision', 12.5, 0],
    ['precision', '12', 0],
    ['precision', Number.NaN, 0],
    ['precision', Number.POSITIVE_INFINITY, 0],
    ['decimalPlaces', -1, -1],
    ['decimalPlaces', 20, 20],
    ['decimalPlaces', -2, -1],
    ['decimalPlaces', 21, -1],
    ['copyDecimalPlaces', 0, 0],
    ['copyDecimalPlaces', null, -1],
    ['historyLimit', 0, 0],
    ['historyLimit', 1000, 1000],
    ['historyLimit', 1001, 100],
    ['historyLimit', -1, 100],
    ['groupingMinDigits', 5, 5],
    ['groupingMinDigits', 3, 4],
    ['grouping', false, false],
    ['grouping', 'false', true],
    ['grouping', 0, true],
    ['autosave', null, true],
    ['toolsCollapsed', 1, false],
    ['fontTheme', 'retro-lcd', 'retro-lcd'],
    ['fontTheme', 'comic', 'veloma'],
    ['constantsView', 'grid', 'grid'],
    ['constantsView', 'table', 'list'],
    ['outputFormat', 'mixed-fraction', 'mixed-fraction'],
    ['outputFormat', 'FIXED', 'automatic'],
    ['keySoundStyle', 'keyboard-deep', 'keyboard-deep'],
    ['keySoundStyle', huge, 'pocket'],
    ['motion', ['reduce'], 'system'],
    ['groupingSeparator', 'thin-space', 'thin-space'],
    ['decimalSeparator', 'space', 'period'],
    ['acceptedTermsVersion', '2026-11-29', '2026-11-29'],
    ['acceptedTermsVersion', 20261129, ''],
    ['acceptedTermsVersion', { toString: () => '2026-11-29' }, ''],
    // The native rule for a locale: "system", or 2 to 35 ASCII letters, digits and "-".
    ['locale', 'en-US', 'en-US'],
    ['locale', 'de-DE', 'de-DE'],
    ['locale', 'SYSTEM', 'SYSTEM'],
    ['locale', 'a'.repeat(35), 'a'.repeat(35)],
    ['locale', 'a'.repeat(36), 'system'],
    ['locale', 'e', 'system'],
    ['locale', '', 'system'],
    ['locale', 'en_US', 'system'],
    ['locale', 'en US', 'system'],
    ['locale', 'fr-FR\u0000', 'system'],
    ['locale', 'ｅｎ', 'system'],
    ['locale', huge, 'system'],
    ['widgetShortcut', 'Alt+K', 'Alt+K'],
    ['widgetShortcut', 'Ctrl+Alt+Shift+Super+F1', 'Ctrl+Alt+Shift+Super+F1'],
    ['widgetShortcut', 'Space', 'CmdOrCtrl+Shift+Space'],
    ['widgetShortcut', 'A+B+C+D+E+F', 'CmdOrCtrl+Shift+Space'],
    ['widgetShortcut', 'Alt+Ä', 'CmdOrCtrl+Shift+Space'],
    ['widgetShortcut', 'Alt++K', 'CmdOrCtrl+Shift+Space'],
    ['widgetShortcut', 'Alt+K+', 'CmdOrCtrl+Shift+Space'],
    ['widgetShortcut', `Alt+${'K'.repeat(61)}`, 'CmdOrCtrl+Shift+Space'],
    ['widgetShortcut', `Alt+${'K'.repeat(60)}`, `Alt+${'K'.repeat(60)}`],
  ];
  it.each(cases)('%s: %j gives %j', (field, value, expected) => {
    expect(normalizePreferences({ ...base, [field]: value })![field]).toEqual(expected);
  });

  it('lets keys it does not know pass through, but never onto a prototype', () => {
    const text =
      '{"mode":"basic","theme":"dark","extra":[1],"__proto__":{"polluted":true},' +
      '"constructor":{"prototype":{"polluted":true}},"prototype":{"polluted":true}}';
    const preferences = normalizePreferences(JSON.parse(text))! as unknown as Record<string, unknown>;
    expect(preferences.extra).toEqual([1]);
    expect(Object.getPrototypeOf(preferences)).toBe(Object.prototype);
    expect(Object.hasOwn(preferences, '__proto__')).toBe(false);
    expect(Object.hasOwn(preferences, 'constructor')).toBe(false);
    expect(Object.hasOwn(preferences, 'prototype')).toBe(false);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    expect(preferences.polluted).toBeUndefined();
  });

  it('carries a window size the native side could store and drops any other', () => {
    const kept = normalizePreferences({ ...base, mainWindowWidth: 900, mainWindowHeight: null })!;
    expect([kept.mainWindowWidth, kept.mainWindowHeight]).toEqual([900, null]);
    const dropped = normalizePreferences({ ...base, mainWindowWidth: '900', mainWindowHeight: -1 })!;
    expect(Object.hasOwn(dropped, 'mainWindowWidth') || Object.hasOwn(dropped, 'mainWindowHeight')).toBe(false);
    expect(Object.hasOwn(normalizePreferences(base)!, 'mainWindowWidth')).toBe(false);
  });
});

describe('isValidLocaleChoice', () => {
  it.each([
    ['system', true],
    ['en', true],
    ['zh-Hant-TW', true],
    ['x1-y', true],
    ['Système', false],
    [' en', false],
    [42, false],
  ])('%j: %s', (value, valid) => {
    expect(isValidLocaleChoice(value)).toBe(valid);
  });
});

describe('parsePreferencesText', () => {
  it.each([
    ['not json', undefined],
    ['null', undefined],
    ['[]', undefined],
    ['{"mode":"grid","theme":"dark"}', undefined],
    ['{"mode":"scientific","theme":"dark"}', 'scientific'],
  ])('%s', (text, mode) => {
    expect(parsePreferencesText(text)?.mode).toBe(mode);
  });
});

describe('browser storage', () => {
  it('gives the defaults for storage that is missing, broken, empty, not JSON or refused', () => {
    for (const storage of [
      undefined,
      brokenStorage,
      memoryStorage(),
      memoryStorage({ 'tallora.preferences': '{' }),
      memoryStorage({ 'tallora.preferences': '{"mode":"grid","theme":"dark"}' }),
    ]) {
      expect(loadLocalPreferences(storage)).toEqual(DEFAULT_PREFERENCES);
    }
  });

  it('keeps what it saved, and a failing write changes nothing', () => {
    const storage = memoryStorage();
    const preferences = { ...DEFAULT_PREFERENCES, mode: 'line' as const, mainWindowWidth: 800 };
    saveLocalPreferences(storage, preferences);
    expect(loadLocalPreferences(storage)).toEqual(preferences);
    expect(() => saveLocalPreferences(brokenStorage, preferences)).not.toThrow();
  });

  it('keeps the document as text, "" when there is none', () => {
    const storage = memoryStorage();
    expect(loadLocalDocument(storage)).toBe('');
    expect(loadLocalDocument(brokenStorage)).toBe('');
    saveLocalDocument(storage, 'a = 1\n');
    expect(loadLocalDocument(storage)).toBe('a = 1\n');
    expect(() => saveLocalDocument(brokenStorage, 'x')).not.toThrow();
  });
});

it('the sample document has four lines, each ending with a newline', () => {
  expect(SAMPLE_DOCUMENT.split('\n')).toEqual([
    '# Notes and sums live together here',
    'subtotal = 2450 + 1850',
    'tax = subtotal × 0.0825',
    'subtotal + tax',
    '',
  ]);
});
