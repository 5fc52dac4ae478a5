// Names the chunks of shared code after the set of pages that load them, so that each
// page fetches only what it uses and the names stay fixed as modules come and go.

/** The page entry points, keyed by output name. */
export const PAGES = {
  main: 'index.html',
  settings: 'settings.html',
  widget: 'widget.html',
} as const;

export type Page = keyof typeof PAGES;

/**
 * The chunk for a module statically imported by these pages, or undefined when it stays
 * in its page's own script (one page) or in a chunk loaded on demand (no page).
 */
export function sharedChunkName(pages: ReadonlySet<Page>): string | undefined {
  if (pages.size < 2) return undefined;
  if (pages.size === 2 && pages.has('main') && pages.has('settings')) return 'theme';
  if (pages.size === 2 && pages.has('main') && pages.has('widget')) return 'feedback';
  // Code of every page, and the little that settings and widget share without main.
  return 'style';
}

/** Module graph queries, as the bundler answers them. */
export interface ModuleGraph {
  /** Modules that import `id` statically. */
  importers(id: string): readonly string[];
  /** The page of an entry module, or undefined for any other module. */
  pageOf(id: string): Page | undefined;
}

/** The pages whose static import chains reach `id`. */
export function pagesReaching(id: string, graph: ModuleGraph): Set<Page> {
  const pages = new Set<Page>();
  const seen = new Set<string>([id]);
  const pending = [id];
  while (pending.length > 0) {
    const current = pending.pop()!;
    const page = graph.pageOf(current);
    if (page) pages.add(page);
    for (const importer of graph.importers(current)) {
      if (!seen.has(importer)) {
        seen.add(importer);
        pending.push(importer);
      }
    }
  }
  return pages;
}
