// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { localeSeparators } from '../../src/shared/locale-separators';
import type { UiPreferences } from '../../src/shared/preferences-model';

type Choices = Pick<UiPreferences, 'locale' | 'decimalSeparator' | 'groupingSeparator'>;
const systemTag = new Intl.NumberFormat().resolvedOptions().locale;

describe('localeSeparators', () => {
  // locale, decimal choice, group choice -> tag, decimal, group
  it.each<[string, Choices['decimalSeparator'], Choices['groupingSeparator'], string, string, string]>([
    ['en-US', 'locale', 'locale', 'en-US', '.', ','],
    ['de-DE', 'locale', 'locale', 'de-DE', ',', '.'],
    ['fr-FR', 'locale', 'locale', 'fr-FR', ',', '\u202f'],
    ['en-IN', 'locale', 'locale', 'en-IN', '.', ','],
    ['en-US', 'period', 'space', 'en-US', '.', '\u00a0'],
    ['en-US', 'period', 'thin-space', 'en-US', '.', '\u202f'],
    ['en-US', 'period', 'apostrophe', 'en-US', '.', '\u2019'],
    ['en-US', 'comma', 'comma', 'en-US', ',', '.'],
    ['en-US', 'period', 'period', 'en-US', '.', ','],
    ['de-DE', 'period', 'locale', 'de-DE', '.', ','],
  ])('%s with %s and %s', (locale, decimalSeparator, groupingSeparator, tag, decimal, group) => {
    expect(localeSeparators({ locale, decimalSeparator, groupingSeparator })).toEqual({ tag, decimal, group });
  });

  it('takes the system locale for "system"', () => {
    expect(localeSeparators({ locale: 'system', decimalSeparator: 'period', groupingSeparator: 'comma' }).tag).toBe(
      systemTag,
    );
  });

  it('falls back to the system locale for a tag the native side accepts but Intl refuses', () => {
    for (const locale of ['x1-y', 'en--US', '12-34']) {
      expect(() => new Intl.NumberFormat(locale)).toThrow(RangeError);
      expect(localeSeparators({ locale, decimalSeparator: 'period', groupingSeparator: 'comma' })).toEqual({
        tag: systemTag,
        decimal: '.',
        group: ',',
      });
    }
  });
});
