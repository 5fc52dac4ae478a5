// Searching settings rows and constants: the terms of a search, the text they are matched in,
// and the marking of their matches in the text shown.
import { escapeHtml } from '../shared/dom';

/** The form every search compares in: compatibility-composed and lower-cased. */
export function searchForm(text: string): string {
  return text.normalize('NFKC').toLocaleLowerCase();
}

/** The terms of a search text: its search form split on white space. */
export function searchTerms(text: string): string[] {
  return searchForm(text)
    .trim()
    .split(/\s+/u)
    .filter((term) => term !== '');
}

/** Whether every term occurs in a text already in search form. */
export function matchesEveryTerm(matchText: string, terms: readonly string[]): boolean {
  return terms.every((term) => matchText.includes(term));
}

/** A text in search form, each of its code units knowing the span of the original it came from. */
interface MappedSearchForm {
  text: string;
  /** For each code unit of `text`, the start of its original span. */
  starts: number[];
  /** For each code unit of `text`, the end of its original span. */
  ends: number[];
}

const graphemes =
  typeof Intl !== 'undefined' && 'Segmenter' in Intl
    ? new Intl.Segmenter('en', { granularity: 'grapheme' })
    : undefined;

/** The pieces normalisation never joins across: grapheme clusters, else code points. */
function* pieces(text: string): Generator<{ index: number; segment: string }> {
  if (graphemes) {
    yield* graphemes.segment(text);
    return;
  }
  let index = 0;
  for (const segment of text) {
    yield { index, segment };
    index += segment.length;
  }
}

// Normalising piece by piece keeps track of where each normalised character came from: a
// ligature such as "ﬁ" becomes two characters, both pointing back at the one it was.
function mappedSearchForm(text: string): MappedSearchForm {
  const mapped: MappedSearchForm = { text: '', starts: [], ends: [] };
  for (const { index, segment } of pieces(text)) {
    const form = searchForm(segment);
    mapped.text += form;
    for (let unit = 0; unit < form.length; unit += 1) {
      mapped.starts.push(index);
      mapped.ends.push(index + segment.length);
    }
  }
  return mapped;
}

type Range = [start: number, end: number];

/** The ranges of the original text that hold a match of any term, merged where they meet. */
export function matchRanges(text: string, terms: readonly string[]): Range[] {
  if (terms.length === 0 || text === '') return [];
  const mapped = mappedSearchForm(text);
  const ranges: Range[] = [];
  for (const term of terms) {
    let from = 0;
    for (;;) {
      const hit = mapped.text.indexOf(term, from);
      if (hit < 0) break;
      const last = hit + term.length - 1;
      ranges.push([mapped.starts[hit]!, mapped.ends[last]!]);
      from = hit + term.length;
    }
  }
  ranges.sort((a, b) => a[0] - b[0] || b[1] - a[1]);
  const merged: Range[] = [];
  for (const range of ranges) {
    const previous = merged.at(-1);
    if (previous && range[0] <= previous[1]) previous[1] = Math.max(previous[1], range[1]);
    else merged.push([range[0], range[1]]);
  }
  return merged;
}

/** The text as markup, every match of the search's terms wrapped in a mark element. */
export function highlightMatches(text: string, search: string): string {
  const ranges = matchRanges(text, searchTerms(search));
  if (ranges.length === 0) return escapeHtml(text);
  let markup = '';
  let at = 0;
  for (const [start, end] of ranges) {
    markup += `${escapeHtml(text.slice(at, start))}<mark>${escapeHtml(text.slice(start, end))}</mark>`;
    at = end;
  }
  return markup + escapeHtml(text.slice(at));
}
