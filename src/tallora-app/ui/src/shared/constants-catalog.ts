// The page-wide cache of the engine's scientific constants: fetched once, on first need, and
// shared by Line mode's completion, the main window and the constants browser.
import { listScientificConstants } from './native/ipc';

/** One event in a constant's history. */
export interface ConstantHistoryEntry {
  year: string;
  event: string;
  fact: string;
  people_or_organization: string;
  source: string;
  source_url: string;
}

/** One constant of the catalog, with the native side's keys. */
export interface ScientificConstant {
  identifier: string;
  symbol: string;
  name: string;
  category: string;
  tags: string[];
  aliases: string[];
  value: string;
  /** "" for a dimensionless constant. */
  unit: string;
  dimension: string;
  explanation: string;
  relevance: string;
  /** "exact" or "measured". */
  status: string;
  uncertainty: string | null;
  source: string;
  source_url: string;
  source_vintage: string;
  history: ConstantHistoryEntry[];
  related: string[];
}

export type CatalogListener = (constants: readonly ScientificConstant[]) => void;

let constants: readonly ScientificConstant[] = [];
let version = '';
let arrived = false;
let fetching: Promise<readonly ScientificConstant[]> | undefined;
const listeners = new Set<CatalogListener>();

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** The list and version of an answer: an object with both, or a bare list. */
function readCatalog(answer: unknown): { list: ScientificConstant[]; version: string } {
  const list = Array.isArray(answer)
    ? answer
    : isRecord(answer) && Array.isArray(answer.constants)
      ? answer.constants
      : [];
  const text = isRecord(answer) && typeof answer.version === 'string' ? answer.version : '';
  const usable = list.filter(
    (item): item is ScientificConstant => isRecord(item) && typeof item.identifier === 'string',
  );
  return { list: usable, version: text };
}

function announce(list: readonly ScientificConstant[]): void {
  for (const listener of [...listeners]) {
    try {
      listener(list);
    } catch (error) {
      // One broken view must not keep the catalog from the others.
      queueMicrotask(() => {
        throw error;
      });
    }
  }
}

/**
 * The catalog. The first call asks the native side; every later one shares that answer. A
 * failure gives the empty list, and is not asked again while the page lives.
 */
export function constantsCatalog(): Promise<readonly ScientificConstant[]> {
  if (constants.length > 0) return Promise.resolve(constants);
  fetching ??= listScientificConstants().then(
    (answer) => {
      const catalog = readCatalog(answer);
      constants = catalog.list;
      version = catalog.version;
      arrived = true;
      announce(constants);
      return constants;
    },
    () => constants,
  );
  return fetching;
}

/** The version of the catalog that arrived; "" before, or for a bare list. */
export function catalogVersion(): string {
  return version;
}

/** Calls `listener` with the catalog when it arrives, or at once when it has. Answers the remover. */
export function onConstantsCatalog(listener: CatalogListener): () => void {
  listeners.add(listener);
  if (arrived) listener(constants);
  return () => listeners.delete(listener);
}
