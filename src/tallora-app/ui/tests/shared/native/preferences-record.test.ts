import { describe, expect, it } from 'vitest';
import { fromStoredPreferences, toStoredPreferences } from '../../../src/shared/native/preferences-record';
import { DEFAULT_PREFERENCES, PREFERENCE_FIELDS, PREFERENCE_TABLE } from '../../../src/shared/preferences-model';
import { changedPreferences } from '../../support/changed-preferences';

// The keys and their order against the native record's own: preferences-schema.test.ts.
describe('the stored preferences record', () => {
  it("writes its keys in the page fields' order, the carried window size last", () => {
    const stored = toStoredPreferences(changedPreferences);
    const keyOf = new Map<string, string>(PREFERENCE_TABLE.map(([field, key]) => [field, key]));
    expect(Object.keys(stored)).toEqual([
      'version',
      ...PREFERENCE_FIELDS.map((field) => keyOf.get(field)),
      'main_window_width',
      'main_window_height',
    ]);
  });

  it('maps every field to its key and back', () => {
    const stored = toStoredPreferences(changedPreferences) as unknown as Record<string, unknown>;
    expect(Object.keys(stored)).toHaveLength(49);
    expect(stored.version).toBe(7);
    for (const [field, key] of PREFERENCE_TABLE) expect(stored[key], key).toEqual(changedPreferences[field]);
    expect(fromStoredPreferences(stored)).toEqual(changedPreferences);
    expect(JSON.stringify(fromStoredPreferences(stored))).toBe(JSON.stringify(changedPreferences));
  });

  it('leaves the window size out when the page never received one', () => {
    const stored = toStoredPreferences({ ...DEFAULT_PREFERENCES });
    expect(Object.keys(stored)).toHaveLength(47);
    expect(stored).not.toHaveProperty('main_window_width');
    expect(stored).not.toHaveProperty('main_window_height');
  });

  it('fills the keys an older record lacks and checks the two it must', () => {
    const stored = toStoredPreferences(changedPreferences) as unknown as Record<string, unknown>;
    for (const key of [
      'font_theme',
      'constants_view',
      'copy_decimal_places',
      'cursor_aware_keypad',
      'selection_replacement',
      'swipe_gestures',
      'autosave',
      'key_sound',
      'key_sound_style',
      'key_sound_volume',
      'accepted_terms_version',
      'main_window_width',
    ]) {
      delete stored[key];
    }
    stored.copy_policy = 'Displayed';
    stored.parsing_mode = 'sloppy';
    stored.main_window_height = null;
    const preferences = fromStoredPreferences(stored);
    expect(preferences).toMatchObject({
      fontTheme: 'veloma',
      constantsView: 'list',
      copyPolicy: 'decimal',
      copyDecimalPlaces: -1,
      parsingMode: 'auto',
      cursorAwareKeypad: true,
      selectionReplacement: true,
      swipeGestures: true,
      autosave: true,
      keySound: true,
      keySoundStyle: 'pocket',
      keySoundVolume: 'medium',
      acceptedTermsVersion: '',
      mainWindowHeight: null,
    });
    expect(preferences).not.toHaveProperty('mainWindowWidth');
  });
});
