// The preferences record on the wire: the page's fields under the stored file's keys, as the
// preferences table pairs them.
import { PREFERENCE_TABLE, accepts, type UiPreferences } from '../preferences-model';

type Row = (typeof PREFERENCE_TABLE)[number];
type WindowSizeRow = Extract<Row, { 3: { kind: 'window-size' } }>;

/** The native side's preferences record. */
export type StoredPreferences = { version: 7 } & {
  [R in Exclude<Row, WindowSizeRow> as R[1]]: UiPreferences[R[0]];
} & { [R in WindowSizeRow as R[1]]?: number | null };

/** The stored record of the page's preferences; the window size only when the page holds one. */
export function toStoredPreferences(preferences: UiPreferences): StoredPreferences {
  const stored: Record<string, unknown> = { version: 7 };
  for (const [field, key] of PREFERENCE_TABLE) {
    const value = preferences[field];
    if (value !== undefined) stored[key] = value;
  }
  return stored as StoredPreferences;
}

// The two fields a record from the native side is checked for; every other is taken as received.
const CHECKED_ON_RECEIPT: ReadonlySet<string> = new Set(['copyPolicy', 'parsingMode']);

/** The page's preferences from a stored record, as received except for the keys an older record may lack. */
export function fromStoredPreferences(stored: Readonly<Record<string, unknown>>): UiPreferences {
  const preferences: Record<string, unknown> = {};
  for (const [field, key, fallback, rule] of PREFERENCE_TABLE) {
    const value = stored[key];
    if (rule.kind === 'window-size') {
      if (value !== undefined) preferences[field] = value;
    } else if (CHECKED_ON_RECEIPT.has(field)) {
      preferences[field] = accepts(rule, value) ? value : fallback;
    } else {
      preferences[field] = value === undefined ? fallback : value;
    }
  }
  return preferences as unknown as UiPreferences;
}
