import { describe, expect, it } from 'vitest';
import {
  completionPageSize,
  completionQuery,
  moveSelection,
  rankConstants,
  type CaretState,
  type CompletionConstant,
} from '../../../src/main-window/line-mode/completion-model';

describe('completionQuery', () => {
  /** The caret is where "|" stands in `marked`. */
  function caret(marked: string, change: Partial<CaretState> = {}): CaretState {
    const at = marked.indexOf('|');
    const text = marked.replace('|', '');
    return { text, selectionStart: at, selectionEnd: at, composing: false, ...change };
  }
  const cases: [string, string | undefined][] = [
    ['_|', '_'],
    ['2 × _c|', '_c'],
    ['2 × _h|bar + 1', '_hbar'],
    ['energy = mass × _c|', '_c'],
    ['x_1|', '_1'],
    ['a_b_c|', '_b_c'],
    ['total|', undefined],
    ['_c + 2|', undefined],
    ['|_c', undefined],
    ['_c\n|', undefined],
    ['1\n_e|\n2', '_e'],
    ['# see _c|', undefined],
    ['  # _|', undefined],
    ['# note\n_|', '_'],
  ];
  it.each(cases)('%j completes %j', (marked, expected) => {
    expect(completionQuery(caret(marked))?.text).toBe(expected);
  });

  it('gives the span it would replace', () => {
    expect(completionQuery(caret('1 + _h|bar'))).toEqual({ start: 4, end: 9, text: '_hbar' });
  });
  it('offers nothing while composing or with a selection', () => {
    expect(completionQuery(caret('_c|', { composing: true }))).toBeUndefined();
    expect(completionQuery(caret('|_c', { selectionEnd: 2 }))).toBeUndefined();
  });
});

function constant(
  identifier: string,
  symbol: string,
  name: string,
  aliases: string[] = [],
  explanation = '',
): CompletionConstant {
  return { identifier, symbol, name, aliases, value: '1', unit: '', explanation };
}

describe('rankConstants', () => {
  const catalog = [
    constant('_c', 'c', 'Speed of light in vacuum', ['speed of light', 'lightspeed']),
    constant('_G', 'G', 'Newtonian constant of gravitation', ['gravitational constant']),
    constant('_h', 'h', 'Planck constant', ['quantum of action']),
    constant('_hbar', 'ℏ', 'Reduced Planck constant', ['h-bar', 'Dirac constant']),
    constant('_e', 'e', 'Elementary charge', ['electron charge magnitude']),
    constant('_eps0', 'ε₀', 'Vacuum electric permittivity', ['electric constant']),
    constant('_g0', 'g₀', 'Standard acceleration of gravity', ['standard gravity']),
    constant('_kB', 'kB', 'Boltzmann constant', ['k B'], 'Links temperature to energy.'),
  ];
  const searchText = (c: CompletionConstant) =>
    [c.identifier, c.symbol, c.name, ...c.aliases, c.explanation].join(' ').toLowerCase();
  const rank = (query: string) => rankConstants(catalog, query, searchText).map((c) => c.identifier);

  const cases: [string, string[]][] = [
    // Every constant, in catalog order.
    ['_', ['_c', '_G', '_h', '_hbar', '_e', '_eps0', '_g0', '_kB']],
    // The exact identifier first, then identifiers it starts, then the same ignoring case.
    ['_h', ['_h', '_hbar', '_c', '_e']],
    ['_g', ['_g0', '_G', '_c', '_e', '_kB']],
    ['_G', ['_G', '_g0', '_c', '_e', '_kB']],
    // _eps0 by its identifier; the rest hold an "e" somewhere in their text, in catalog order.
    ['_e', ['_e', '_eps0', '_c', '_G', '_hbar', '_g0', '_kB']],
    ['_El', ['_e', '_eps0', '_g0']],
    // Symbol, then names and aliases, then anything in the text.
    ['_ℏ', ['_hbar']],
    ['_planck', ['_h', '_hbar']],
    ['_dirac', ['_hbar']],
    ['_temperature', ['_kB']],
    ['_zzz', []],
  ];
  it.each(cases)('%j lists %j', (query, expected) => {
    expect(rank(query)).toEqual(expected);
  });
});

describe('paging', () => {
  it('moves by a page of 72 px options, at least one', () => {
    expect(completionPageSize(undefined)).toBe(3);
    expect(completionPageSize(320)).toBe(4);
    expect(completionPageSize(40)).toBe(1);
  });
  it('clamps the selection to the matches', () => {
    expect(moveSelection(0, -1, 5)).toBe(0);
    expect(moveSelection(3, 4, 5)).toBe(4);
    expect(moveSelection(2, 1, 0)).toBe(0);
  });
});
