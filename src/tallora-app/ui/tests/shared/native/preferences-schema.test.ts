// The pages' preferences table against the schema of the stored record the native build exports:
// the same keys in the same order, the same defaults, and the same values accepted, except where
// the page knowingly differs. CTest names the exported schema in TALLORA_PREFERENCES_SCHEMA.
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { toStoredPreferences } from '../../../src/shared/native/preferences-record';
import { DEFAULT_PREFERENCES, PREFERENCE_TABLE, accepts, type FieldRule } from '../../../src/shared/preferences-model';

type NativeRule =
  | { kind: 'any' }
  | { kind: 'texts'; values: string[] }
  | { kind: 'integers'; values: number[]; minimum?: number; maximum?: number }
  | { kind: 'test'; name: string }
  | { kind: 'bytes'; maximum: number };

interface NativeField {
  key: string;
  type: string;
  nullable: boolean;
  default: unknown;
  required: boolean;
  missing?: unknown;
  admits: NativeRule;
}

const schemaPath = process.env.TALLORA_PREFERENCES_SCHEMA;
const schema: { name: string; fields: NativeField[] } = schemaPath
  ? JSON.parse(readFileSync(schemaPath, 'utf8'))
  : { name: '', fields: [] };
const nativeField = new Map(schema.fields.map((field) => [field.key, field]));

const INTEGER_TYPES: Readonly<Record<string, readonly [number, number]>> = {
  i8: [-128, 127],
  u8: [0, 255],
  u16: [0, 65535],
  u32: [0, 0xffffffff],
};

/**
 * The page's rule where it knowingly differs from the native one, with the native rule it stands
 * beside: a field the native side leaves unchecked, or checks more closely than the page can
 * usefully repair.
 */
const KNOWN_DIFFERENCES: Readonly<Record<string, readonly [page: FieldRule['kind'], native: NativeRule]>> = {
  // The page knows its two layouts; the native side keeps any text.
  constantsView: ['texts', { kind: 'any' }],
  // The page asks for 2 to 5 ASCII tokens; the native side takes any Unicode letters and digits.
  widgetShortcut: ['test', { kind: 'test', name: 'shortcut-text' }],
  // The page keeps any text; the native side refuses one of more than 64 bytes.
  acceptedTermsVersion: ['text', { kind: 'bytes', maximum: 64 }],
  // The page carries what it received; the native side alone writes and checks it.
  mainWindowWidth: ['window-size', { kind: 'integers', values: [], minimum: 320, maximum: 10000 }],
  mainWindowHeight: ['window-size', { kind: 'integers', values: [], minimum: 520, maximum: 10000 }],
};

/** The native rule a page rule that says the same comes down to. */
function nativeForm(rule: FieldRule): NativeRule {
  switch (rule.kind) {
    case 'boolean':
      return { kind: 'any' };
    case 'texts':
      return { kind: 'texts', values: [...rule.values].sort() };
    case 'integers': {
      const values = [...rule.values].sort((a, b) => a - b);
      return rule.minimum === undefined
        ? { kind: 'integers', values }
        : { kind: 'integers', values, minimum: rule.minimum, maximum: rule.maximum! };
    }
    case 'test':
      return { kind: 'test', name: rule.name };
    default:
      return { kind: 'any' };
  }
}

function sorted(rule: NativeRule): NativeRule {
  if (rule.kind === 'texts') return { ...rule, values: [...rule.values].sort() };
  if (rule.kind === 'integers') return { ...rule, values: [...rule.values].sort((a, b) => a - b) };
  return rule;
}

describe.skipIf(!schemaPath)('the exported preferences schema', () => {
  it("names the record's 49 keys in the page's order, the version first", () => {
    expect(schema.name).toBe('StoredPreferences');
    expect(schema.fields.map((field) => field.key)).toEqual(['version', ...PREFERENCE_TABLE.map(([, key]) => key)]);
    expect(schema.fields).toHaveLength(49);
    expect(nativeField.get('version')).toMatchObject({ default: 7, admits: { kind: 'integers', values: [7] } });
  });

  it("has the page's defaults, so the page's first save is the native default record", () => {
    const nativeDefaults = Object.fromEntries(schema.fields.map((field) => [field.key, field.default]));
    expect({
      ...toStoredPreferences({ ...DEFAULT_PREFERENCES }),
      main_window_width: null,
      main_window_height: null,
    }).toEqual(nativeDefaults);
  });

  it.each(PREFERENCE_TABLE.map((row) => [row[0], row] as const))(
    '%s accepts what the native side admits',
    (field, row) => {
      const [, key, fallback, rule] = row as readonly [string, string, unknown, FieldRule];
      const native = nativeField.get(key)!;
      if (rule.kind !== 'window-size') expect(accepts(rule, fallback), 'its own default').toBe(true);

      const difference = KNOWN_DIFFERENCES[field];
      if (difference !== undefined) {
        expect([rule.kind, sorted(native.admits)]).toEqual([difference[0], sorted(difference[1])]);
        return;
      }
      expect(sorted(native.admits)).toEqual(nativeForm(rule));
      // A kind of value the field's native type cannot hold is refused by decoding, before any rule.
      if (rule.kind === 'boolean') expect(native.type).toBe('boolean');
      if (rule.kind === 'texts' || rule.kind === 'test') expect(native.type).toBe('string');
      if (rule.kind === 'integers') {
        const [low, high] = INTEGER_TYPES[native.type]!;
        for (const value of rule.values) expect(value >= low && value <= high, `${value} in ${native.type}`).toBe(true);
        if (rule.minimum !== undefined) expect([rule.minimum >= low, rule.maximum! <= high]).toEqual([true, true]);
      }
    },
  );

  it('carries the window size as the native side decodes it: null or an unsigned 32-bit integer', () => {
    const windowRows = PREFERENCE_TABLE.filter(([, , , rule]) => rule.kind === 'window-size');
    expect(windowRows.map(([, key]) => nativeField.get(key))).toEqual(
      windowRows.map(() => expect.objectContaining({ type: 'u32', nullable: true, default: null })),
    );
    const [, , , rule] = windowRows[0]!;
    expect([null, 0, 0xffffffff, 900].map((value) => accepts(rule, value))).toEqual([true, true, true, true]);
    expect([-1, 0x100000000, 1.5, '900', undefined].map((value) => accepts(rule, value))).toEqual([
      false,
      false,
      false,
      false,
      false,
    ]);
  });
});
