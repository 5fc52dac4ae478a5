// @vitest-environment node
import { describe, expect, test } from 'vitest';
import {
  constantCategories,
  constantFoundOffCard,
  constantSearchText,
  constantsSummary,
  shownConstants,
} from '../../../src/settings/constants-browser/model';
import type { ScientificConstant } from '../../../src/shared/constants-catalog';

function constant(fields: Partial<ScientificConstant> & Pick<ScientificConstant, 'identifier'>): ScientificConstant {
  return {
    symbol: '',
    name: '',
    category: 'other',
    tags: [],
    aliases: [],
    value: '1',
    unit: '',
    dimension: '',
    explanation: '',
    relevance: '',
    status: 'measured',
    uncertainty: null,
    source: '',
    source_url: '',
    source_vintage: '',
    history: [],
    related: [],
    ...fields,
  };
}

const light = constant({
  identifier: '_c',
  symbol: 'c',
  name: 'Speed of light in vacuum',
  category: 'relativity',
  tags: ['physics', 'astronomy'],
  aliases: ['lightspeed'],
  value: '299792458',
  unit: 'm·s⁻¹',
  status: 'exact',
  explanation: 'The speed at which light travels through empty space.',
  source: 'SI Brochure',
  history: [
    {
      year: '1983',
      event: 'standardized',
      fact: 'The metre was redefined.',
      people_or_organization: 'CGPM',
      source: 'CGPM 1983',
      source_url: '',
    },
  ],
});
const planck = constant({
  identifier: '_h',
  symbol: 'h',
  name: 'Planck constant',
  category: 'quantum',
  aliases: ['quantum of action'],
  value: '6.62607015e-34',
  unit: 'J·s',
  status: 'exact',
  explanation: 'Energy of a photon per unit of frequency.',
  history: [
    {
      year: '1900',
      event: 'proposed',
      fact: 'Planck explained black-body radiation.',
      people_or_organization: 'Max Planck',
      source: 'Annalen der Physik',
      source_url: '',
    },
  ],
});
const gravity = constant({
  identifier: '_G',
  symbol: 'G',
  name: 'Newtonian constant of gravitation',
  category: 'gravitation',
  value: '6.67430e-11',
  unit: 'm³·kg⁻¹·s⁻²',
  uncertainty: '0.00015e-11',
  explanation: 'The strength of gravity between two masses.',
  relevance: 'Cavendish weighed the Earth with it.',
});
const catalog = [light, planck, gravity];
const identifiers = (list: readonly ScientificConstant[]) => list.map((each) => each.identifier);

describe('searching the constants', () => {
  test.each([
    ['light', 'all', ['_c']],
    ['299792458', 'all', ['_c']],
    ['LIGHTSPEED', 'all', ['_c']],
    ['1983', 'all', ['_c']],
    ['max planck', 'all', ['_h']],
    ['0.00015e-11', 'all', ['_G']],
    ['exact', 'all', ['_c', '_h']],
    ['exact', 'quantum', ['_h']],
    ['', 'gravitation', ['_G']],
    ['', 'all', ['_c', '_h', '_G']],
    ['light planck', 'all', []],
    ['ｌｉｇｈｔ', 'all', ['_c']],
    // Superscripts fold to digits on both sides.
    ['kg⁻¹', 'all', ['_G']],
    ['m³', 'all', ['_G']],
  ])('%j in %s finds %j', (search, filter, found) => {
    expect(identifiers(shownConstants(catalog, filter, search))).toEqual(found);
  });

  test('the match text holds every field a user may remember, in search form', () => {
    const text = constantSearchText(gravity);
    for (const part of ['_g', 'newtonian', 'gravitation', 'cavendish', '0.00015e-11']) {
      expect(text).toContain(part);
    }
  });

  test('categories come in the order they first appear', () => {
    expect(constantCategories([planck, light, planck, gravity])).toEqual(['quantum', 'relativity', 'gravitation']);
  });
});

describe('the pane a search of the whole settings opens by itself', () => {
  test.each([
    ['a word only the history holds', '1983', '_c'],
    ['an alias', 'lightspeed', '_c'],
    ['a name on the card', 'planck', undefined],
    ['a value on the card', '299792458', undefined],
    ['no search', '', undefined],
  ])('%s (%j) opens %j', (_, search, opened) => {
    expect(constantFoundOffCard(shownConstants(catalog, 'all', search), search)?.identifier).toBe(opened);
  });
});

describe('the summary line', () => {
  test.each([
    [3, 3, 'all', '', '3 of 3 constants'],
    [1, 3, 'quantum', '', '1 of 3 constants · quantum'],
    [1, 3, 'quantum', ' planck ', '1 of 3 constants · quantum · matching “planck”'],
    [0, 0, 'all', 'light', '0 of 0 constants · matching “light”'],
  ])('%i of %i, %s, %j', (shown, total, filter, search, summary) => {
    expect(constantsSummary(shown, total, filter, search)).toBe(summary);
  });
});
