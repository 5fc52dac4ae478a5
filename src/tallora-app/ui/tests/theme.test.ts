import { describe, expect, it } from 'vitest';
import { resolveTheme, type ResolvedTheme, type ThemePreference } from '../src/theme';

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
