// The page-wide services Line mode uses that live elsewhere: the notice and the constants
// catalog. Kept in one place so that they are taken from their own modules as those arrive.
import type { CompletionConstant } from './completion';
import { listScientificConstants } from './ipc';
import { updateState } from './store';

/** Shows a message that has no place of its own; for now through the status line only. */
export function notify(text: string): void {
  updateState({ status: text });
}

/** A catalog constant as the page receives it. */
export interface CatalogConstant extends CompletionConstant {
  category: string;
  tags: readonly string[];
  dimension: string;
  relevance: string;
  status: string;
  uncertainty: string | null;
  source: string;
  source_vintage: string;
}

let fetched: Promise<CatalogConstant[]> | undefined;
const listeners: ((catalog: readonly CatalogConstant[]) => void)[] = [];
let cached: CatalogConstant[] = [];

function listOf(answer: unknown): CatalogConstant[] {
  if (Array.isArray(answer)) return answer as CatalogConstant[];
  const constants = (answer as { constants?: unknown } | null)?.constants;
  return Array.isArray(constants) ? (constants as CatalogConstant[]) : [];
}

/** The catalog, fetched once per page; a failure gives the empty list. */
export function constantsCatalog(): Promise<CatalogConstant[]> {
  fetched ??= listScientificConstants().then(
    (answer) => {
      cached = listOf(answer);
      for (const listener of listeners) listener(cached);
      return cached;
    },
    () => [],
  );
  return fetched;
}

/** Calls `listener` with the catalog when it arrives, or at once when it is here. */
export function onConstantsCatalog(listener: (catalog: readonly CatalogConstant[]) => void): void {
  listeners.push(listener);
  if (cached.length > 0) listener(cached);
}

/** Every text of a constant in one lower-case line, to search in. */
export function constantSearchText(constant: CatalogConstant): string {
  const parts = [
    constant.identifier, constant.symbol, constant.name, constant.category, ...(constant.tags ?? []),
    ...(constant.aliases ?? []), constant.value, constant.unit, constant.dimension, constant.explanation,
    constant.relevance, constant.status, constant.uncertainty ?? '', constant.source, constant.source_vintage,
  ];
  return parts.join(' ').normalize('NFKC').toLocaleLowerCase();
}
