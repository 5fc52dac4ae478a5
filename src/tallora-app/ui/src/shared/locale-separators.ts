// The decimal and group separators the preferences resolve to, shared by the native
// settings records and the expression editors.
import type { UiPreferences } from './preferences-model';

/** The resolved locale: its tag and the two separators, which always differ. */
export interface LocaleSeparators {
  tag: string;
  decimal: string;
  group: string;
}

interface LocaleParts {
  tag: string;
  decimal: string | undefined;
  group: string | undefined;
}

const partsByLocale = new Map<string, LocaleParts>();

function formatterFor(locale: string): Intl.NumberFormat {
  if (locale === 'system') return new Intl.NumberFormat();
  try {
    return new Intl.NumberFormat(locale);
  } catch {
    // A tag the native rule accepts may still be no valid language tag ("x1-y"): use the system's.
    return new Intl.NumberFormat();
  }
}

function localeParts(locale: string): LocaleParts {
  let parts = partsByLocale.get(locale);
  if (!parts) {
    const formatter = formatterFor(locale);
    const pieces = formatter.formatToParts(12345.6);
    parts = {
      tag: formatter.resolvedOptions().locale,
      decimal: pieces.find((piece) => piece.type === 'decimal')?.value,
      group: pieces.find((piece) => piece.type === 'group')?.value,
    };
    partsByLocale.set(locale, parts);
  }
  return parts;
}

const GROUP_BY_CHOICE: Readonly<Record<string, string>> = {
  comma: ',',
  period: '.',
  space: '\u00a0',
  'thin-space': '\u202f',
  apostrophe: '\u2019',
};

/** The separators of the preferences' locale and choices. */
export function localeSeparators(
  preferences: Pick<UiPreferences, 'locale' | 'decimalSeparator' | 'groupingSeparator'>,
): LocaleSeparators {
  const parts = localeParts(preferences.locale);
  const decimal =
    preferences.decimalSeparator === 'period'
      ? '.'
      : preferences.decimalSeparator === 'comma'
        ? ','
        : (parts.decimal ?? '.');
  let group =
    preferences.groupingSeparator === 'locale'
      ? (parts.group ?? ',')
      : (GROUP_BY_CHOICE[preferences.groupingSeparator] ?? ',');
  if (group === decimal) group = decimal === ',' ? '.' : ',';
  return { tag: parts.tag, decimal, group };
}
