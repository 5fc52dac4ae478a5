// The evaluation commands' settings arguments, made from the page's preferences.
import { localeSeparators } from '../locale-separators';
import type { UiPreferences } from '../preferences-model';

/** The locale record of both settings records. */
export interface WireLocale {
  tag: string;
  decimal_separator: string;
  grouping_separator: string;
}

export interface CalculationSettings {
  precision: number;
  complex_mode: boolean;
  parsing_mode: string;
  angle_unit: string;
  decimal_input: boolean;
  locale: WireLocale;
  constants_carry_units: boolean;
}

export interface DisplaySettings {
  precision: number;
  rounding_mode: string;
  output_format: string;
  locale: WireLocale;
  grouping: boolean;
  grouping_style: string;
  grouping_min_digits: number;
  decimal_places: number | null;
  copy_decimal_places: number | null;
  trailing_zeros: boolean;
}

export interface EvaluationSettings {
  calculationSettings: CalculationSettings;
  displaySettings: DisplaySettings;
  automaticAns: boolean;
}

/** The three evaluation arguments the preferences give. */
export function evaluationSettings(preferences: UiPreferences): EvaluationSettings {
  const separators = localeSeparators(preferences);
  const locale: WireLocale = {
    tag: separators.tag,
    decimal_separator: separators.decimal,
    grouping_separator: separators.group,
  };
  const places = (value: number): number | null => (value === -1 ? null : value);
  return {
    calculationSettings: {
      precision: preferences.precision,
      complex_mode: preferences.complexMode,
      parsing_mode: preferences.parsingMode,
      angle_unit: preferences.angleUnit,
      decimal_input: false,
      locale,
      constants_carry_units: preferences.constantsCarryUnits,
    },
    displaySettings: {
      precision: preferences.precision,
      rounding_mode: preferences.roundingMode,
      output_format: preferences.outputFormat,
      locale,
      grouping: preferences.grouping,
      grouping_style: preferences.groupingStyle,
      grouping_min_digits: preferences.groupingMinDigits,
      decimal_places: places(preferences.decimalPlaces),
      copy_decimal_places: places(preferences.copyDecimalPlaces),
      trailing_zeros: preferences.trailingZeros,
    },
    automaticAns: preferences.automaticAns,
  };
}
