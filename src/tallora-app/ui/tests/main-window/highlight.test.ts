import { describe, expect, it } from 'vitest';
import {
  createDocumentHighlighter,
  documentVariableNames,
  highlightDocument,
  highlightDocumentLines,
  highlightExpression,
  learnConstantIdentifiers,
  tokenClass,
} from '../../src/main-window/highlight';

const none: ReadonlySet<string> = new Set();

describe('tokenClass', () => {
  const cases: [string, ReadonlySet<string>, string | undefined][] = [
    ['sqrt', none, 'fn'],
    ['approx', none, 'fn'],
    ['pi', none, 'const'],
    ['e', none, 'const'],
    ['i', none, 'const'],
    ['to', none, 'unit'],
    ['km', none, 'unit'],
    ['Coul', none, 'unit'],
    ['KM', none, undefined],
    ['ans', none, 'var'],
    ['line12', none, 'var'],
    ['line', none, undefined],
    ['lines', none, undefined],
    ['total', new Set(['total']), 'var'],
    ['total', none, undefined],
    // Functions come first, then constants, then units, whatever the caller names.
    ['sin', new Set(['sin']), 'fn'],
    ['m', new Set(['m']), 'unit'],
  ];
  it.each(cases)('%s with names %o is %s', (name, names, expected) => {
    expect(tokenClass(name, names)).toBe(expected);
  });

  it('colours catalog identifiers as constants once the catalog is known', () => {
    expect(tokenClass('_zz_test', none)).toBeUndefined();
    learnConstantIdentifiers(['_zz_test']);
    expect(tokenClass('_zz_test', none)).toBe('const');
  });
});

describe('highlightExpression', () => {
  const cases: [string, string][] = [
    ['', ''],
    ['1+2', '1+2'],
    ['sqrt(2)', '<span class="tok tok-fn">sqrt</span>(2)'],
    ['2 pi', '2 <span class="tok tok-const">pi</span>'],
    [
      '5 km to mi',
      '5 <span class="tok tok-unit">km</span> <span class="tok tok-unit">to</span> <span class="tok tok-unit">mi</span>',
    ],
    ['ans×2', '<span class="tok tok-var">ans</span>×2'],
    ['x2+y', 'x2+y'],
    ['kmh', 'kmh'],
    ['a<b & c>d', 'a&lt;b &amp; c&gt;d'],
    // An e right after digits belongs to the number, not the constant e.
    ['1e3+e', '1e3+<span class="tok tok-const">e</span>'],
    ['2.5E-3 m', '2.5E-3 <span class="tok tok-unit">m</span>'],
    ['2x', '2x'],
    ['3km', '3<span class="tok tok-unit">km</span>'],
    ['line2_x', 'line2_x'],
  ];
  it.each(cases)('%j', (text, expected) => {
    expect(highlightExpression(text)).toBe(expected);
  });

  it('colours the names it is given as variables', () => {
    expect(highlightExpression('total+tax', new Set(['tax']))).toBe('total+<span class="tok tok-var">tax</span>');
  });
});

describe('documentVariableNames', () => {
  it('finds assignments, but not notes, comparisons or built-in names', () => {
    const document = ['total = 1', '  tax=2', '# note = 3', 'a == b', 'pi = 3', 'ans = 1', 'sum', 'x_1 =4'].join('\n');
    expect([...documentVariableNames(document)]).toEqual(['total', 'tax', 'x_1']);
  });
});

describe('highlightDocument', () => {
  it('gives notes one span and colours names the document assigns', () => {
    const document = '# Sum <here>\nsubtotal = 2450\nsubtotal × 2\n';
    expect(highlightDocument(document, none).split('\n')).toEqual([
      '<span class="tok tok-note"># Sum &lt;here&gt;</span>',
      '<span class="tok tok-var">subtotal</span> = 2450',
      '<span class="tok tok-var">subtotal</span> × 2',
      '',
    ]);
  });

  it('colours names given by the caller on every line', () => {
    expect(highlightDocument('y + 1\n  # y', new Set(['y']))).toBe(
      '<span class="tok tok-var">y</span> + 1\n<span class="tok tok-note">  # y</span>',
    );
  });
});

describe('createDocumentHighlighter', () => {
  it('gives what highlightDocumentLines gives, as names and lines change', () => {
    const highlight = createDocumentHighlighter();
    const steps: [string, string[]][] = [
      ['a = 1\nb + a', []],
      ['a = 1\nb + a\nb', ['b']],
      ['a = 1\nb + a\nb', []],
      ['# a\na = 1', ['a']],
    ];
    for (const [document, names] of steps) {
      expect(highlight(document, new Set(names))).toEqual(highlightDocumentLines(document, new Set(names)));
    }
  });

  it('follows a run of edits that add, rename and remove the names lines assign', () => {
    const steps = [
      'a = 1\nb = a + 2\n# c = 3\nc + b',
      'a = 1\nb = a + 2\nc = 3\nc + b',
      'a = 1\nb = a + 2\nc = 3\nc + b\nd',
      'a = 1\nbb = a + 2\nc = 3\nc + b\nd',
      'a = 1\nbb = a + 2\nc = 3\nc + b\nd = c\nd',
      'a = 1\nc = 3\nc + b\nd = c\nd',
      'a = 1\na = 2\nc = 3\nc + b\nd = c\nd',
      'a = 2\nc = 3\nc + b\nd = c\nd',
      'x = 2\nc = 3\nc + b\nd = c\nd',
      'x = 2\nc = 3\nc + b\nd = c\nd\nd\nd\nx',
      '',
      'pi = 3\npi',
    ];
    for (const names of [[], ['b']]) {
      const highlight = createDocumentHighlighter();
      for (const document of steps) {
        expect(highlight(document, new Set(names))).toEqual(highlightDocumentLines(document, new Set(names)));
        // An edit that keeps the names: only its line is highlighted anew.
        const edited = document.replace(/\d(?=[^\d]*$)/, '7');
        expect(highlight(edited, new Set(names))).toEqual(highlightDocumentLines(edited, new Set(names)));
      }
    }
  });

  it('colours a constant the catalog brings in, in lines it has seen before', () => {
    const highlight = createDocumentHighlighter();
    expect(highlight('2 × _zz_later', none)).toEqual(['2 × _zz_later']);
    learnConstantIdentifiers(['_zz_later']);
    expect(highlight('2 × _zz_later', none)).toEqual(['2 × <span class="tok tok-const">_zz_later</span>']);
  });
});
