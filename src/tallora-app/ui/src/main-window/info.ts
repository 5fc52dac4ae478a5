// The calculation-information panel's rows: the settings every result depends on.

/** The preferences the rows show. */
export interface InfoPreferences {
  angleUnit: string;
  precision: number;
  outputFormat: string;
  roundingMode: string;
  complexMode: boolean;
}

/** "half-even" reads "Half Even". */
export function titleCase(text: string): string {
  return text
    .split('-')
    .map((part) => part.charAt(0).toUpperCase() + part.slice(1))
    .join(' ');
}

/** Term and definition of each row, in order; `build` is the pages' build id. */
export function infoRows(preferences: InfoPreferences, build: string): Array<[string, string]> {
  return [
    ['Angle', titleCase(preferences.angleUnit)],
    ['Precision', preferences.precision === 0 ? 'Auto' : String(preferences.precision)],
    ['Format', titleCase(preferences.outputFormat)],
    ['Rounding', titleCase(preferences.roundingMode)],
    ['Complex numbers', preferences.complexMode ? 'On' : 'Off'],
    ['Build', build],
  ];
}
