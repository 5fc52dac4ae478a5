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
});
