import { describe, expect, test } from 'vitest';
import { highlightMatches, matchesEveryTerm, searchForm, searchTerms } from '../../src/settings/search-terms';

describe('searchTerms', () => {
  test.each([
    ['', []],
    ['   ', []],
    ['  Dock  ', ['dock']],
    ['Hide  the\tDOCK', ['hide', 'the', 'dock']],
    // Compatibility forms fold to plain letters and digits.
    ['ﬁle', ['file']],
    ['ＤＯＣＫ　１２', ['dock', '12']],
    ['Ⅻ', ['xii']],
  ])('%j gives %j', (text, terms) => {
    expect(searchTerms(text)).toEqual(terms);
  });

  test('a term matches only when every term occurs', () => {
    const text = searchForm('Widget & Tray hide from the dock run from the menu bar');
    expect(matchesEveryTerm(text, searchTerms('dock menu'))).toBe(true);
    expect(matchesEveryTerm(text, searchTerms('dock keypad'))).toBe(false);
    expect(matchesEveryTerm(text, [])).toBe(true);
  });
});

describe('highlightMatches', () => {
  test.each([
    ['no terms leave the text escaped', 'a < b & c', '', 'a &lt; b &amp; c'],
    ['a plain match', 'Hide from the Dock', 'dock', 'Hide from the <mark>Dock</mark>'],
    ['every hit of a term', 'one to one', 'one', '<mark>one</mark> to <mark>one</mark>'],
    ['overlapping terms merge', 'calculation', 'calcu ulat', '<mark>calculat</mark>ion'],
    ['touching terms merge', 'keypad', 'key pad', '<mark>keypad</mark>'],
    ['markup in the text stays text', '<b>bold</b>', 'bold', '&lt;b&gt;<mark>bold</mark>&lt;/b&gt;'],
    // The ligature is one character of the text but two of the search form.
    ['a match after a ligature', 'ﬁne light', 'light', 'ﬁne <mark>light</mark>'],
    ['a match inside a ligature marks the whole ligature', 'ﬁle', 'i', '<mark>ﬁ</mark>le'],
    ['a match spanning a ligature', 'ﬁle', 'fil', '<mark>ﬁl</mark>e'],
    [
      'full-width letters and digits',
      'Ｔａｌｌｏｒａ ２０２６',
      'ora 20',
      'Ｔａｌｌ<mark>ｏｒａ</mark> <mark>２０</mark>２６',
    ],
    [
      'a full-width search in plain text',
      'Speed of light 299792458',
      'ＬＩＧＨＴ',
      'Speed of <mark>light</mark> 299792458',
    ],
    ['a combining accent stays with its letter', 'Cafe\u0301 menu', 'café', '<mark>Cafe\u0301</mark> menu'],
    ['a search that is not found', 'Theme', 'dock', 'Theme'],
  ])('%s', (_, text, search, markup) => {
    expect(highlightMatches(text, search)).toBe(markup);
  });
});
