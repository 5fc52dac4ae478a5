import { describe, expect, it } from 'vitest';
import type { LineResult } from '../../../src/shared/native/records';
import {
  gutterCell,
  lineModeMarkup,
  variablesCountText,
  variablesMarkup,
  widestCells,
} from '../../../src/main-window/line-mode/markup';

function value(displayed: string, copy: string, assigned: string | null = null): LineResult {
  return {
    value: { canonical_text: copy, displayed_text: displayed, copy_text: copy, exact: true, rounded: false },
    assigned,
    error: null,
    error_kind: null,
  };
}

function cell(line: string, result: LineResult | undefined, policy: 'decimal' | 'displayed' = 'decimal'): HTMLElement {
  const list = document.createElement('ol');
  list.innerHTML = gutterCell(line, result, 2, policy);
  return list.firstElementChild as HTMLElement;
}

describe('gutterCell', () => {
  it('leaves notes and blank lines empty, whatever their result says', () => {
    for (const line of ['', '   ', '# total']) {
      const note = cell(line, value('1', '1'));
      expect(note.className).toBe('line-cell is-note');
      expect(note.innerHTML).toBe('');
    }
  });

  it('flags an error with a text for assistive technology', () => {
    const error = cell('1/0', {
      value: null,
      assigned: null,
      error: 'Division by zero',
      error_kind: 'division-by-zero',
    });
    expect(error.className).toBe('line-cell is-error');
    expect(error.querySelector('.line-flag')).not.toBeNull();
    expect(error.textContent).toBe('Line 3 could not be calculated');
  });

  it('leaves a line without value empty', () => {
    expect(cell('2 +', undefined).outerHTML).toBe('<li class="line-cell"></li>');
  });

  it('shows the value as a button that copies by the copy policy', () => {
    const button = cell('x = 1234.5', value('1,234.5', '1234.5', 'x')).querySelector('button')!;
    expect(button.className).toBe('line-value');
    expect(button.tabIndex).toBe(-1);
    expect(button.dataset.value).toBe('1234.5');
    expect(button.getAttribute('aria-label')).toBe('Line 3 result 1,234.5. Activate to copy.');
    expect(button.querySelector('.line-assigned')?.textContent).toBe('x');
    expect(button.textContent).toBe('x 1,234.5');
    expect(cell('1234.5', value('1,234.5', '1234.5'), 'displayed').querySelector('button')!.dataset.value).toBe(
      '1,234.5',
    );
  });

  it('escapes what it shows', () => {
    const button = cell('"', value('<b>"</b>', '"<x>', '<y>')).querySelector('button')!;
    expect(button.dataset.value).toBe('"<x>');
    expect(button.textContent).toBe('<y> <b>"</b>');
  });
});

describe('widestCells', () => {
  const failed: LineResult = {
    value: null,
    assigned: null,
    error: 'Cannot divide by zero.',
    error_kind: 'division-by-zero',
  };
  const none: LineResult = { value: null, assigned: null, error: null, error_kind: null };
  it.each([
    [
      'the longest values, longest first, an assigned name counting with its space',
      [value('1', '1'), value('12', '12', 'total'), value('123', '123'), value('1,234', '1234')],
      2,
      ['c1', 'c3'],
    ],
    [
      'lines without a value never, equal lengths in document order',
      [failed, none, value('10', '10'), value('20', '20')],
      8,
      ['c2', 'c3'],
    ],
    ['nothing for a document without values', [failed, none], 8, []],
  ] as const)('takes %s', (_, results, count, expected) => {
    const cells = results.map((__, index) => `c${index}`);
    expect(widestCells(cells, results, count)).toEqual(expected);
  });
});

describe('variables', () => {
  it('counts them in words', () => {
    expect([0, 1, 2].map(variablesCountText)).toEqual([
      'No variables defined',
      '1 Variable defined',
      '2 Variables defined',
    ]);
  });

  it('gives each a chip inserting its name', () => {
    const strip = document.createElement('div');
    strip.innerHTML = variablesMarkup(
      new Map([
        ['tax', '202.13'],
        ['a"b', '<1>'],
      ]),
    );
    const chips = [...strip.querySelectorAll<HTMLElement>('.variable-chip')];
    expect(chips.map((chip) => [chip.dataset.variableName, chip.title, chip.textContent])).toEqual([
      ['tax', 'Insert tax', 'tax202.13'],
      ['a"b', 'Insert a"b', 'a"b<1>'],
    ]);
  });
});

describe('lineModeMarkup', () => {
  it('holds every element the panel binds', () => {
    const panel = document.createElement('div');
    panel.innerHTML = lineModeMarkup();
    const ids = [
      'line-field',
      'line-echo',
      'line-input',
      'line-gutter',
      'line-error-container',
      'line-error',
      'line-recovery-chip',
      'line-result-bar',
      'line-result-text',
      'line-status-copy',
      'variables-handle',
      'variables-count',
      'variables-list',
      'line-hint',
    ];
    for (const id of ids) expect(panel.querySelector(`#${id}`), id).not.toBeNull();
    const input = panel.querySelector('textarea')!;
    expect(input.getAttribute('aria-describedby')).toBe('line-hint line-error');
    expect(input.getAttribute('spellcheck')).toBe('false');
  });
});
