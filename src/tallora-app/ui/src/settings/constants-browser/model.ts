// What the constants browser shows, worked out from the catalog, the filter and the search:
// match texts, the shown constants, the pane a search opens by itself, and the summary line.
import type { ScientificConstant } from '../../shared/constants-catalog';
import { matchesEveryTerm, searchForm, searchTerms } from '../search-terms';

/** The category filter that shows every constant. */
export const ALL_CATEGORIES = 'all';

/** Everything a constant can be found by, in search form; Line mode's completion searches it too. */
export function constantSearchText(constant: ScientificConstant): string {
  const parts = [
    constant.identifier,
    constant.symbol,
    constant.name,
    constant.category,
    ...(constant.tags ?? []),
    ...(constant.aliases ?? []),
    constant.value,
    constant.unit,
    constant.dimension,
    constant.explanation,
    constant.relevance,
    constant.status,
    constant.uncertainty ?? '',
    constant.source,
    constant.source_vintage,
    ...(constant.history ?? []).flatMap((entry) => [
      entry.year,
      entry.event,
      entry.fact,
      entry.people_or_organization,
      entry.source,
    ]),
  ];
  return searchForm(parts.map((part) => String(part ?? '')).join(' '));
}

/** The text a card prints, in search form. */
export function constantCardText(constant: ScientificConstant): string {
  const parts = [
    constant.identifier,
    constant.symbol,
    constant.name,
    constant.category,
    constant.value,
    constant.unit,
    constant.explanation,
    constant.status,
  ];
  return searchForm(parts.map((part) => String(part ?? '')).join(' '));
}

/** The categories of the catalog, in the order they first appear. */
export function constantCategories(list: readonly ScientificConstant[]): string[] {
  return [...new Set(list.map((constant) => constant.category))];
}

/** The constants of a category (or all) that match every term of the search, in catalog order. */
export function shownConstants(
  list: readonly ScientificConstant[],
  filter: string,
  search: string,
): ScientificConstant[] {
  const terms = searchTerms(search);
  return list.filter(
    (constant) =>
      (filter === ALL_CATEGORIES || constant.category === filter) &&
      matchesEveryTerm(constantSearchText(constant), terms),
  );
}

/**
 * The first shown constant that a search finds only through what its card does not print
 * (an alias, a tag, its history): its details are worth opening.
 */
export function constantFoundOffCard(
  shown: readonly ScientificConstant[],
  search: string,
): ScientificConstant | undefined {
  const terms = searchTerms(search);
  if (terms.length === 0) return undefined;
  return shown.find((constant) => !matchesEveryTerm(constantCardText(constant), terms));
}

/** The summary under the toolbar: counts, then the filter and the search when they narrow it. */
export function constantsSummary(shown: number, total: number, filter: string, search: string): string {
  let summary = `${shown} of ${total} constants`;
  if (filter !== ALL_CATEGORIES) summary += ` \u00b7 ${filter}`;
  const searched = search.trim();
  if (searched !== '') summary += ` \u00b7 matching \u201c${searched}\u201d`;
  return summary;
}
