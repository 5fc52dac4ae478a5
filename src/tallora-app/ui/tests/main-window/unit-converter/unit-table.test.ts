import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import {
  unitCategories,
  unitCategoryOf,
  unitFieldText,
  unitFromText,
  unitNames,
} from '../../../src/main-window/unit-converter/unit-table';

describe('unit table', () => {
  it('holds exactly the engine’s unit names, in the engine’s order within each quantity', () => {
    const header = readFileSync(resolve(__dirname, '../../../../../tallora-core/units.hpp'), 'utf8');
    const engineNames = [...header.matchAll(/^\s*\{"([^"]+)",/gm)].map((match) => match[1]);
    expect(engineNames).toHaveLength(54);
    expect([...unitNames].sort()).toEqual([...engineNames].sort());
    for (const category of unitCategories) {
      const names = category.units.map((unit) => unit.name);
      // C and F come before K in the converter, the other way round in the engine.
      if (category.id === 'temperature') continue;
      expect(names).toEqual(engineNames.filter((name) => names.includes(name!)));
    }
  });

  it('shows a unit as its label and name', () => {
    expect(unitFieldText(unitCategories[0]!.units[3]!)).toBe('Kilometres (km)');
  });

  it('knows each unit’s category', () => {
    expect(unitCategoryOf('kg')?.id).toBe('mass');
    expect(unitCategoryOf('Coul')?.label).toBe('Electric charge');
    expect(unitCategoryOf('KG')).toBeUndefined();
  });
});

describe('unitFromText', () => {
  const cases: [string, string | undefined][] = [
    ['Kilometres (km)', 'km'],
    ['  Miles (mi) ', 'mi'],
    ['Kilobytes (1000) (kB)', 'kB'],
    ['Kilobytes (1000)', 'kB'],
    ['Anything (mi)', 'mi'],
    ['km', 'km'],
    ['KM', 'km'],
    ['kilometres', 'km'],
    // A name that differs only in case finds the first unit in table order.
    ['t', 't'],
    ['T', 't'],
    ['s', 's'],
    ['S', 's'],
    ['h', 'h'],
    ['teslas', 'T'],
    ['Siemens (S)', 'S'],
    ['Stone (xx)', undefined],
    ['furlongs', undefined],
    ['', undefined],
  ];
  it.each(cases)('%j names %j', (text, expected) => {
    expect(unitFromText(text)).toBe(expected);
  });
});
