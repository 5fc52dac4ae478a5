// Constant completion in Line mode: which text the caret is completing and which catalog
// constants match it, best first. Pure: the list itself is drawn by completion.ts.

/** The fields of a catalog constant that completion reads. */
export interface CompletionConstant {
  identifier: string;
  symbol: string;
  name: string;
  aliases: readonly string[];
  value: string;
  unit: string;
  explanation: string;
}

/** The span of the document being completed, and its text. */
export interface CompletionQuery {
  start: number;
  end: number;
  text: string;
}

/** Where the caret stands in the editor. */
export interface CaretState {
  text: string;
  selectionStart: number;
  selectionEnd: number;
  composing: boolean;
}

const NAME_PART = /[A-Za-z0-9_]/;

/**
 * The name being completed: the run of letters, digits and "_" at the caret, from its first "_"
 * before the caret to the end of the run after it. None while composing, with a selection, on a
 * note line, or when the run before the caret holds no "_".
 */
export function completionQuery(caret: CaretState): CompletionQuery | undefined {
  const { text, selectionStart: at } = caret;
  if (caret.composing || caret.selectionEnd !== at) return undefined;
  const lineStart = text.lastIndexOf('\n', at - 1) + 1;
  const lineEndAt = text.indexOf('\n', at);
  const lineEnd = lineEndAt === -1 ? text.length : lineEndAt;
  if (text.slice(lineStart, lineEnd).trimStart().startsWith('#')) return undefined;
  let runStart = at;
  while (runStart > lineStart && NAME_PART.test(text[runStart - 1] ?? '')) runStart -= 1;
  const underscore = text.indexOf('_', runStart);
  if (underscore === -1 || underscore >= at) return undefined;
  let end = at;
  while (end < lineEnd && NAME_PART.test(text[end] ?? '')) end += 1;
  return { start: underscore, end, text: text.slice(underscore, end) };
}

/** A constant with its place in the ranking (lower is better). */
export interface RankedConstant<C> {
  constant: C;
  score: number;
}

/**
 * The constants matching `query`, best first: the identifier itself, then prefixes of it (exact
 * case before any case), then the symbol, names and aliases, then any of the search text. Ties
 * keep catalog order. "_" alone lists every constant.
 */
export function rankConstants<C extends CompletionConstant>(
  catalog: readonly C[],
  query: string,
  searchText: (constant: C) => string,
): C[] {
  const wanted = query.trim();
  if (wanted === '_') return [...catalog];
  const folded = wanted.toLowerCase();
  const bare = folded.startsWith('_') ? folded.slice(1) : folded;
  const score = (constant: C): number | undefined => {
    const identifier = constant.identifier;
    if (identifier === wanted) return 0;
    if (identifier.startsWith(wanted)) return 1;
    const lowered = identifier.toLowerCase();
    if (lowered === folded) return 2;
    if (lowered.startsWith(folded)) return 3;
    if (constant.symbol.toLowerCase().startsWith(bare)) return 4;
    if ([constant.name, ...constant.aliases].some((name) => name.toLowerCase().startsWith(bare))) return 5;
    if (searchText(constant).includes(bare)) return 6;
    return undefined;
  };
  const ranked: RankedConstant<C>[] = [];
  for (const constant of catalog) {
    const s = score(constant);
    if (s !== undefined) ranked.push({ constant, score: s });
  }
  // Array sorting is stable, so equal scores keep catalog order.
  return ranked.sort((a, b) => a.score - b.score).map((entry) => entry.constant);
}

/** How far PageDown and PageUp move: a page of options 72 px high, at least one. */
export function completionPageSize(listHeight: number | undefined): number {
  return Math.max(1, Math.floor((listHeight ?? 240) / 72));
}

/** The selection after a key: moved by `step` and clamped to the matches. */
export function moveSelection(selected: number, step: number, count: number): number {
  if (count === 0) return 0;
  return Math.max(0, Math.min(count - 1, selected + step));
}
