import { afterEach, describe, expect, it, vi } from 'vitest';
import { whenFacesLoaded } from '../../src/shared/shell-faces';

afterEach(() => {
  vi.useRealTimers();
});

/** A font set whose loads settle as `outcome` says for each face: 'loads', 'fails' or 'hangs'. */
function fontSet(outcome: Record<string, 'loads' | 'fails' | 'hangs'>) {
  const asked: string[] = [];
  return {
    asked,
    load(face: string): Promise<FontFace[]> {
      asked.push(face);
      if (outcome[face] === 'loads') return Promise.resolve([]);
      if (outcome[face] === 'fails') return Promise.reject(new DOMException('no face', 'NetworkError'));
      return new Promise(() => undefined);
    },
  };
}

describe('whenFacesLoaded', () => {
  it.each([
    ['both load', { a: 'loads', b: 'loads' }],
    ['one fails', { a: 'loads', b: 'fails' }],
    ['both fail', { a: 'fails', b: 'fails' }],
  ] as const)('settles without the limit when %s', async (_, outcome) => {
    vi.useFakeTimers();
    const fonts = fontSet(outcome);
    let settled = false;
    const done = whenFacesLoaded(fonts, ['a', 'b'], 500).then(() => {
      settled = true;
    });
    await vi.advanceTimersByTimeAsync(0);
    expect(settled).toBe(true);
    expect(fonts.asked).toEqual(['a', 'b']);
    await done;
  });

  it('waits for every face, not only the first to settle', async () => {
    vi.useFakeTimers();
    let finish: (() => void) | undefined;
    const fonts = {
      load: (face: string): Promise<FontFace[]> =>
        face === 'slow'
          ? new Promise((resolve) => {
              finish = () => resolve([]);
            })
          : Promise.resolve([]),
    };
    let settled = false;
    void whenFacesLoaded(fonts, ['fast', 'slow'], 500).then(() => {
      settled = true;
    });
    await vi.advanceTimersByTimeAsync(100);
    expect(settled).toBe(false);
    finish?.();
    await vi.advanceTimersByTimeAsync(0);
    expect(settled).toBe(true);
  });

  it('gives up on a face that never settles at the limit', async () => {
    vi.useFakeTimers();
    let settled = false;
    void whenFacesLoaded(fontSet({ a: 'loads', b: 'hangs' }), ['a', 'b'], 500).then(() => {
      settled = true;
    });
    await vi.advanceTimersByTimeAsync(499);
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(settled).toBe(true);
  });
});
