// @vitest-environment node
import { describe, expect, test, vi } from 'vitest';
import { DEFAULT_PREFERENCES, PREFERENCE_FIELDS, type UiPreferences } from '../../src/shared/preferences-model';
import { exportSettingsText, importedPreferences, MAX_SETTINGS_FILE_BYTES } from '../../src/settings/transfer';

const current: UiPreferences = { ...DEFAULT_PREFERENCES, theme: 'dark', mainWindowWidth: 1000, mainWindowHeight: 700 };
const file = (record: Record<string, unknown>): string => JSON.stringify({ mode: 'basic', theme: 'light', ...record });

describe('importing a settings file', () => {
  test.each([
    ['an empty file', ''],
    ['text that is not JSON', 'theme = dark'],
    ['JSON cut short', '{"mode": "basic", "theme": "li'],
    ['an array', '[{"mode": "basic", "theme": "light"}]'],
    ['a number', '42'],
    ['null', 'null'],
    ['a string holding the record', JSON.stringify(file({}))],
    ['a record without a mode', '{"theme": "light"}'],
    ['a record whose theme is not one of the three', file({ theme: 'sepia' })],
    ['a record whose mode is a number', file({ mode: 1 })],
    ['a file far larger than any settings file', file({ locale: 'x'.repeat(MAX_SETTINGS_FILE_BYTES) })],
  ])('%s is refused', (_, text) => {
    expect(importedPreferences(text, current)).toBeUndefined();
  });

  test('ten megabytes are refused without being parsed', () => {
    const huge = `{"mode":"basic","theme":"light","pad":"${'0'.repeat(10 * 1024 * 1024)}"}`;
    const parse = vi.spyOn(JSON, 'parse');
    expect(importedPreferences(huge, current)).toBeUndefined();
    expect(parse).not.toHaveBeenCalled();
    parse.mockRestore();
  });

  test('fields of the wrong type or out of range take their defaults; the rest is kept', () => {
    const imported = importedPreferences(
      file({
        precision: 1,
        grouping: 'yes',
        historyLimit: 5000,
        decimalPlaces: 2.5,
        keySoundStyle: 42,
        widgetShortcut: 'Space',
        locale: 'de-CH',
        angleUnit: 'degrees',
      }),
      current,
    );
    expect(imported).toMatchObject({
      mode: 'basic',
      theme: 'light',
      precision: 0,
      grouping: true,
      historyLimit: 100,
      decimalPlaces: -1,
      keySoundStyle: 'pocket',
      widgetShortcut: 'CmdOrCtrl+Shift+Space',
      locale: 'de-CH',
      angleUnit: 'degrees',
    });
  });

  test('a locale the native side would refuse takes the default', () => {
    expect(importedPreferences(file({ locale: 'x'.repeat(5000) }), current)?.locale).toBe('system');
    expect(importedPreferences(file({ locale: 'de_CH<script>' }), current)?.locale).toBe('system');
  });

  test('an accepted terms version longer than the native side keeps is dropped, so the terms are asked again', () => {
    expect(importedPreferences(file({ acceptedTermsVersion: '2026-11-29' }), current)?.acceptedTermsVersion).toBe(
      '2026-11-29',
    );
    expect(importedPreferences(file({ acceptedTermsVersion: 'é'.repeat(40) }), current)?.acceptedTermsVersion).toBe('');
    expect(importedPreferences(file({}), current)?.acceptedTermsVersion).toBe('');
  });

  test('prototype keys and unknown keys stay behind', () => {
    const text =
      '{"mode":"line","theme":"dark","__proto__":{"polluted":true},"constructor":{"prototype":{"x":1}},' +
      '"unknown":"kept?","toString":"no"}';
    const imported = importedPreferences(text, current)!;
    expect(Object.keys(imported).sort()).toEqual([...PREFERENCE_FIELDS, 'mainWindowWidth', 'mainWindowHeight'].sort());
    expect(Object.getPrototypeOf(imported)).toBe(Object.prototype);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    expect(imported.mode).toBe('line');
  });

  test("the window size stays this device's, whatever the file says", () => {
    const imported = importedPreferences(file({ mainWindowWidth: 320, mainWindowHeight: 9999 }), current)!;
    expect(imported.mainWindowWidth).toBe(1000);
    expect(imported.mainWindowHeight).toBe(700);
    const withoutSize = importedPreferences(file({ mainWindowWidth: 320 }), DEFAULT_PREFERENCES)!;
    expect('mainWindowWidth' in withoutSize).toBe(false);
  });

  test('an exported file imports as the same record', () => {
    const everything: UiPreferences = {
      ...current,
      mode: 'line',
      fontTheme: 'retro-lcd',
      constantsView: 'grid',
      toolsCollapsed: true,
      historyCollapsed: true,
      density: 'compact',
      largeDisplay: true,
      complexMode: true,
      precision: 64,
      angleUnit: 'gradians',
      roundingMode: 'toward-zero',
      outputFormat: 'engineering',
      locale: 'de-CH',
      grouping: false,
      groupingSeparator: 'apostrophe',
      groupingStyle: 'indian',
      groupingMinDigits: 5,
      decimalSeparator: 'comma',
      decimalPlaces: 20,
      copyDecimalPlaces: 0,
      trailingZeros: true,
      copyPolicy: 'displayed',
      parsingMode: 'implicit',
      automaticAns: false,
      cursorAwareKeypad: false,
      selectionReplacement: false,
      swipeGestures: false,
      autosave: false,
      historyLimit: 1000,
      documentRecovery: false,
      persistedResultContext: false,
      motion: 'reduce',
      closeToTray: true,
      constantsCarryUnits: true,
      hideDockIcon: true,
      haptics: false,
      keySound: false,
      keySoundStyle: 'typewriter',
      keySoundVolume: 'high',
      swipePreview: false,
      instantCalculation: true,
      widgetEnabled: false,
      widgetShortcut: 'Ctrl+Alt+K',
      autostart: true,
      acceptedTermsVersion: '2026-11-29',
    };
    const text = exportSettingsText(everything);
    expect(text).toContain('\n  "mode": "line"');
    expect(importedPreferences(text, everything)).toEqual(everything);
  });
});
