// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

type Catalog = typeof import('../../src/shared/constants-catalog');

const speedOfLight = {
  identifier: '_c',
  symbol: 'c',
  name: 'Speed of light in vacuum',
  category: 'Universal',
  tags: ['light'],
  aliases: ['c0'],
  value: '299792458',
  unit: 'm/s',
  dimension: 'L T^-1',
  explanation: '',
  relevance: '',
  status: 'exact',
  uncertainty: null,
  source: 'CODATA 2022',
  source_url: '',
  source_vintage: '2022',
  history: [],
  related: [],
};

/** A fresh catalog module over a transport answering `list_scientific_constants` with `answer`. */
async function freshCatalog(answer: () => Promise<unknown>) {
  const calls: string[] = [];
  vi.stubGlobal('window', {
    __TALLORA__: {
      invoke: (command: string) => {
        calls.push(command);
        return answer();
      },
      listen: async () => async () => undefined,
    },
  });
  vi.resetModules();
  const catalog: Catalog = await import('../../src/shared/constants-catalog');
  return { catalog, calls };
}

beforeEach(() => {
  vi.resetModules();
});
afterEach(() => {
  vi.unstubAllGlobals();
});

describe('constantsCatalog', () => {
  it('fetches once for every caller and tells the listeners', async () => {
    const { catalog, calls } = await freshCatalog(async () => ({ version: '2022.1', constants: [speedOfLight] }));
    const early = vi.fn();
    catalog.onConstantsCatalog(early);
    expect(early).not.toHaveBeenCalled();
    const [first, second] = await Promise.all([catalog.constantsCatalog(), catalog.constantsCatalog()]);
    expect(first).toEqual([speedOfLight]);
    expect(second).toBe(first);
    expect(await catalog.constantsCatalog()).toBe(first);
    expect(calls).toEqual(['list_scientific_constants']);
    expect(catalog.catalogVersion()).toBe('2022.1');
    expect(early).toHaveBeenCalledWith(first);

    const late = vi.fn();
    catalog.onConstantsCatalog(late);
    expect(late).toHaveBeenCalledWith(first);
  });

  it('takes a bare list with an empty version', async () => {
    const { catalog } = await freshCatalog(async () => [speedOfLight, 'not a constant']);
    expect(await catalog.constantsCatalog()).toEqual([speedOfLight]);
    expect(catalog.catalogVersion()).toBe('');
  });

  it('gives the empty list for a failure and never asks again', async () => {
    const { catalog, calls } = await freshCatalog(() => Promise.reject('Command list_scientific_constants not found'));
    const listener = vi.fn();
    catalog.onConstantsCatalog(listener);
    expect(await catalog.constantsCatalog()).toEqual([]);
    expect(await catalog.constantsCatalog()).toEqual([]);
    expect(calls).toHaveLength(1);
    expect(listener).not.toHaveBeenCalled();
  });

  it('stops calling a removed listener and keeps calling the others when one throws', async () => {
    let release: (value: unknown) => void = () => undefined;
    const { catalog } = await freshCatalog(
      () =>
        new Promise((resolve) => {
          release = resolve;
        }),
    );
    const removed = vi.fn();
    const kept = vi.fn();
    const errors: unknown[] = [];
    const onError = (error: unknown) => errors.push(error);
    process.on('uncaughtException', onError);
    catalog.onConstantsCatalog(() => {
      throw new Error('broken view');
    });
    catalog.onConstantsCatalog(removed)();
    catalog.onConstantsCatalog(kept);
    const pending = catalog.constantsCatalog();
    release({ version: 'v', constants: [speedOfLight] });
    await pending;
    await new Promise((resolve) => setTimeout(resolve, 0));
    process.off('uncaughtException', onError);
    expect(removed).not.toHaveBeenCalled();
    expect(kept).toHaveBeenCalledTimes(1);
    expect(errors).toHaveLength(1);
  });
});
