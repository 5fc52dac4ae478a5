import { describe, expect, it } from 'vitest';
import { evaluationSettings } from '../../../src/shared/native/evaluation-settings';
import { DEFAULT_PREFERENCES } from '../../../src/shared/preferences-model';
import { changedPreferences } from '../../support/changed-preferences';

describe('evaluationSettings', () => {
  it('builds both records from one locale', () => {
    const settings = evaluationSettings({ ...changedPreferences, locale: 'en-US', groupingSeparator: 'period' });
    expect(settings.calculationSettings).toEqual({
      precision: 42,
      complex_mode: true,
      parsing_mode: 'strict',
      angle_unit: 'gradians',
      decimal_input: false,
      locale: { tag: 'en-US', decimal_separator: ',', grouping_separator: '.' },
      constants_carry_units: true,
    });
    expect(settings.displaySettings).toEqual({
      precision: 42,
      rounding_mode: 'toward-zero',
      output_format: 'engineering',
      locale: settings.calculationSettings.locale,
      grouping: false,
      grouping_style: 'indian',
      grouping_min_digits: 5,
      decimal_places: 3,
      copy_decimal_places: 7,
      trailing_zeros: true,
    });
    expect(settings.automaticAns).toBe(false);
  });

  it.each([
    [-1, null],
    [0, 0],
    [20, 20],
  ])('decimal places %i are sent as %j', (places, sent) => {
    const { displaySettings } = evaluationSettings({
      ...DEFAULT_PREFERENCES,
      decimalPlaces: places,
      copyDecimalPlaces: places,
    });
    expect([displaySettings.decimal_places, displaySettings.copy_decimal_places]).toEqual([sent, sent]);
  });
});
