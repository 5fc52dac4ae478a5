import { describe, expect, it } from 'vitest';
import { type Page, pagesReaching, sharedChunkName } from '../../vite/chunk-names';

describe('sharedChunkName', () => {
  it.each<[Page[], string | undefined]>([
    [[], undefined],
    [['main'], undefined],
    [['widget'], undefined],
    [['main', 'settings', 'widget'], 'style'],
    [['settings', 'widget'], 'style'],
    [['main', 'settings'], 'theme'],
    [['main', 'widget'], 'feedback'],
  ])('%j goes to %s', (pages, chunk) => {
    expect(sharedChunkName(new Set(pages))).toBe(chunk);
  });
});

describe('pagesReaching', () => {
  // index -> main -> a -> shared; widget -> w -> shared; a <-> b (a cycle); lazy has no static importer.
  const importers: Record<string, string[]> = {
    main: ['index'],
    a: ['main', 'b'],
    b: ['a'],
    shared: ['a', 'w'],
    w: ['widget'],
  };
  const graph = {
    importers: (id: string) => importers[id] ?? [],
    pageOf: (id: string): Page | undefined => (id === 'index' ? 'main' : id === 'widget' ? 'widget' : undefined),
  };

  it.each<[string, Page[]]>([
    ['shared', ['main', 'widget']],
    ['b', ['main']],
    ['lazy', []],
  ])('%s is reached by %j', (id, pages) => {
    expect([...pagesReaching(id, graph)].sort()).toEqual(pages);
  });
});
