// @vitest-environment node
// The settings rows' choices against the preferences they change: a select or segment offers only
// values its field accepts, with the field's own type, since the view saves the value it offers.
import { describe, expect, it } from 'vitest';
import { panelItems, type ControlSpec } from '../../../src/settings/controls/table';
import { DEFAULT_PREFERENCES, acceptsPreference } from '../../../src/shared/preferences-model';

type Choice = Extract<ControlSpec, { kind: 'select' | 'segment' }>;

const naming = { languageName: () => undefined, formatSample: () => undefined };
const choiceControls: Choice[] = Object.values(panelItems(naming))
  .flat()
  .flatMap((item) => (item.kind === 'row' ? [item.control] : []))
  .filter((control): control is Choice => control.kind === 'select' || control.kind === 'segment');

describe("the settings rows' choices", () => {
  it.each(choiceControls.map((control) => [control.field, control] as const))('%s', (field, control) => {
    const values = control.options.map(([value]) => value);
    expect(
      values.filter((value) => !acceptsPreference(field, value)),
      'values the field refuses',
    ).toEqual([]);
    expect(
      values.filter((value) => typeof value !== typeof DEFAULT_PREFERENCES[field]),
      'values of another type',
    ).toEqual([]);
    expect(new Set(values).size, 'values offered twice').toBe(values.length);
  });

  it('cover every select and segment of the table', () => {
    expect(choiceControls.map((control) => control.field).sort()).toEqual([
      'angleUnit',
      'copyDecimalPlaces',
      'copyPolicy',
      'decimalPlaces',
      'decimalSeparator',
      'fontTheme',
      'groupingMinDigits',
      'groupingSeparator',
      'groupingStyle',
      'historyLimit',
      'keySoundStyle',
      'keySoundVolume',
      'locale',
      'mode',
      'motion',
      'outputFormat',
      'parsingMode',
      'precision',
      'theme',
    ]);
  });
});
