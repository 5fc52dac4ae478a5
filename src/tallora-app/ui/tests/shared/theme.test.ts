import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { loadPlatformCapabilities } from '../../src/shared/platform';
import {
  applyTheme,
  followSystemColorScheme,
  motionIsReduced,
  nextTheme,
  resolveTheme,
  type ResolvedTheme,
  type ThemePreference,
} from '../../src/shared/theme';

/** Media queries answered from `matches`, with their change listeners. */
function stubMedia(matches: Record<string, boolean>) {
  const listeners = new Map<string, (() => void)[]>();
  window.matchMedia = ((query: string) => ({
    matches: matches[query] ?? false,
    addEventListener: (_type: string, listener: () => void) => {
      listeners.set(query, [...(listeners.get(query) ?? []), listener]);
    },
    removeEventListener: (_type: string, listener: () => void) => {
      listeners.set(
        query,
        (listeners.get(query) ?? []).filter((other) => other !== listener),
      );
    },
  })) as unknown as typeof window.matchMedia;
  return {
    change(query: string, value: boolean) {
      matches[query] = value;
      for (const listener of listeners.get(query) ?? []) listener();
    },
  };
}

const DARK = '(prefers-color-scheme: dark)';
const REDUCED = '(prefers-reduced-motion: reduce)';

describe('nextTheme', () => {
  it.each([
    ['system', 'light'],
    ['light', 'dark'],
    ['dark', 'system'],
    ['sepia', 'system'],
  ])('after the %s theme comes %s', (theme, next) => {
    expect(nextTheme(theme)).toBe(next);
  });
});

describe('resolveTheme', () => {
  const cases: [ThemePreference, boolean, ResolvedTheme][] = [
    ['system', true, 'dark'],
    ['system', false, 'light'],
    ['light', true, 'light'],
    ['light', false, 'light'],
    ['dark', true, 'dark'],
    ['dark', false, 'dark'],
  ];
  it.each(cases)('%s with a dark system %s gives %s', (preference, systemDark, expected) => {
    expect(resolveTheme(preference, systemDark)).toBe(expected);
  });
});

describe('applyTheme', () => {
  const backgrounds: unknown[] = [];
  let failNext = false;

  beforeAll(async () => {
    Object.defineProperty(window, '__TALLORA__', {
      configurable: true,
      value: {
        invoke: async (command: string, args?: { color?: string }) => {
          if (command === 'platform_capabilities') return { family: 'desktop', os: 'linux', nativeFrame: true };
          backgrounds.push(args?.color);
          if (failNext) {
            failNext = false;
            throw 'Tallora could not colour its window.';
          }
          return null;
        },
        listen: async () => async () => undefined,
      },
    });
    await loadPlatformCapabilities();
  });

  beforeEach(() => {
    document.head.innerHTML =
      '<meta name="theme-color" content="#f7f4ed" media="(prefers-color-scheme: light)">' +
      '<meta name="theme-color" content="#222720" media="(prefers-color-scheme: dark)">';
  });

  const metas = () => [...document.querySelectorAll('meta')].map((meta) => meta.content);
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

  it('shows an explicit choice against the system, and sends the window colour once', async () => {
    stubMedia({ [DARK]: true });
    expect(applyTheme('light')).toBe('light');
    expect(document.documentElement.dataset.theme).toBe('light');
    expect(metas()).toEqual(['#f7f4ed', '#f7f4ed']);
    applyTheme('light');
    await settle();
    expect(backgrounds).toEqual(['#f7f4ed']);

    applyTheme('system');
    expect(metas()).toEqual(['#222720', '#222720']);
    await settle();
    expect(backgrounds).toEqual(['#f7f4ed', '#222720']);
  });

  it('sends the colour again after a failed request', async () => {
    stubMedia({});
    applyTheme('light');
    await settle();
    backgrounds.length = 0;
    failNext = true;
    applyTheme('dark');
    await settle();
    applyTheme('dark');
    await settle();
    applyTheme('dark');
    await settle();
    expect(backgrounds).toEqual(['#222720', '#222720']);
  });
});

describe('followSystemColorScheme', () => {
  it('redraws on a change of the system scheme only while the theme follows it', () => {
    const media = stubMedia({ [DARK]: false });
    let preference: ThemePreference = 'system';
    const redraw = vi.fn();
    const stop = followSystemColorScheme(() => preference, redraw);
    media.change(DARK, true);
    preference = 'dark';
    media.change(DARK, false);
    expect(redraw).toHaveBeenCalledTimes(1);
    preference = 'system';
    stop();
    media.change(DARK, true);
    expect(redraw).toHaveBeenCalledTimes(1);
  });
});

describe('motionIsReduced', () => {
  afterEach(() => {
    delete document.documentElement.dataset.motion;
  });

  it.each<[string | undefined, boolean, boolean]>([
    ['reduce', false, true],
    ['full', true, false],
    ['system', true, true],
    ['system', false, false],
    [undefined, true, true],
    ['sideways', false, false],
  ])('data-motion %s with a system asking for less motion %s: %s', (motion, systemReduced, reduced) => {
    stubMedia({ [REDUCED]: systemReduced });
    if (motion !== undefined) document.documentElement.dataset.motion = motion;
    expect(motionIsReduced()).toBe(reduced);
  });
});
