import { describe, expect, it } from 'vitest';
import { canonicalizeInput, localizeExpression, type MappedText } from '../../../src/shared/editing';
import { canonicalDocument, localizedDocument, type ConvertedDocument } from '../../../src/main-window/line-mode/text';
import { defaultPreferences } from '../../../src/shared/preferences-model';

const period = { ...defaultPreferences(), decimalSeparator: 'period' as const, groupingSeparator: 'comma' as const };
const comma = { ...defaultPreferences(), decimalSeparator: 'comma' as const, groupingSeparator: 'period' as const };

const documents = [
  '',
  '\n',
  'x = 1234567*2',
  '# note 1234\n\nsubtotal = 2450 + 1850\ntax = subtotal × 0.0825\nsubtotal + tax\n',
  '-1234.5+x2\nline12 + 1.5e3\n\n\n12345678',
  'a = 1,234.5\n1 234\n',
];

/** A converted document as text and a whole map, to compare with the whole-text conversion. */
function whole(converted: ConvertedDocument, sourceLength: number): MappedText {
  return {
    text: converted.text,
    map: Array.from({ length: sourceLength + 1 }, (_, index) => converted.position(index)),
  };
}

describe('line-wise conversion', () => {
  it.each(documents)('localises %j exactly as the whole text', (canonical) => {
    for (const preferences of [period, comma]) {
      expect(whole(localizedDocument(canonical, preferences), canonical.length)).toEqual(
        localizeExpression(canonical, preferences),
      );
      // Again, from its remembered lines.
      expect(whole(localizedDocument(canonical, preferences), canonical.length)).toEqual(
        localizeExpression(canonical, preferences),
      );
    }
  });

  it.each(documents)('canonicalises %j exactly as the whole text', (display) => {
    for (const preferences of [period, comma]) {
      expect(whole(canonicalDocument(display, preferences), display.length)).toEqual(
        canonicalizeInput(display, preferences),
      );
    }
  });

  it('follows an edit of one line among remembered ones', () => {
    const before = 'a = 1000\nb = 2000\nc = 3000';
    localizedDocument(before, period);
    const after = 'a = 1000\nb = 20000\nc = 3000';
    expect(whole(localizedDocument(after, period), after.length)).toEqual(localizeExpression(after, period));
  });

  it('follows a run of edits anywhere in the text, line breaks included', () => {
    // Each step edits the text the previous one left: the converter reuses what it converted.
    const edits: [at: number, remove: number, insert: string][] = [
      [0, 0, '9'],
      [12, 0, '\n'],
      [13, 0, '5000'],
      [5, 3, ''],
      [8, 0, '\n\n1234'],
      [0, 9, ''],
      [-1, 0, '\n7777'],
      [-5, 5, ''],
      [3, 0, '1,234.5'],
      [-1, 0, '\n'],
      [0, 1000, 'x = 12345'],
      [0, 1000, ''],
      [0, 0, '1000\n1000\n1000'],
      [5, 0, '1000\n'],
    ];
    for (const preferences of [period, comma]) {
      let text = 'a = 1000\nb = 2000\n\nc = 3000 × 12\n# note 1234\nd = 45678';
      localizedDocument(text, preferences);
      canonicalDocument(text, preferences);
      for (const [at, remove, insert] of edits) {
        const start = at < 0 ? Math.max(0, text.length + at + 1) : Math.min(at, text.length);
        text = text.slice(0, start) + insert + text.slice(start + remove);
        expect(whole(localizedDocument(text, preferences), text.length)).toEqual(localizeExpression(text, preferences));
        expect(whole(canonicalDocument(text, preferences), text.length)).toEqual(canonicalizeInput(text, preferences));
      }
    }
  });
});
