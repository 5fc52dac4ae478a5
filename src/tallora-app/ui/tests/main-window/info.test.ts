import { expect, it } from 'vitest';
import { infoRows } from '../../src/main-window/info';

it('describes the settings in force in title case', () => {
  const preferences = {
    angleUnit: 'radians',
    precision: 0,
    outputFormat: 'mixed-fraction',
    roundingMode: 'half-even',
    complexMode: false,
  };
  expect(infoRows(preferences, '2.3.0+abc')).toEqual([
    ['Angle', 'Radians'],
    ['Precision', 'Auto'],
    ['Format', 'Mixed Fraction'],
    ['Rounding', 'Half Even'],
    ['Complex numbers', 'Off'],
    ['Build', '2.3.0+abc'],
  ]);
  expect(infoRows({ ...preferences, precision: 40, complexMode: true }, '')).toContainEqual(['Precision', '40']);
  expect(infoRows({ ...preferences, precision: 40, complexMode: true }, '')).toContainEqual(['Complex numbers', 'On']);
});
