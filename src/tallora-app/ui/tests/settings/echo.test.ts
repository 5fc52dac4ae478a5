// @vitest-environment node
import { describe, expect, test } from 'vitest';
import { DEFAULT_PREFERENCES, type UiPreferences } from '../../src/shared/preferences-model';
import { createEchoGuard } from '../../src/settings/echo';

const record = (changes: Partial<UiPreferences>): UiPreferences => ({ ...DEFAULT_PREFERENCES, ...changes });
const light = record({ theme: 'light' });
const dark = record({ theme: 'dark' });
const precise = record({ theme: 'dark', precision: 64 });

describe('which preferences-changed records the page takes', () => {
  test('the echo of an older save is not applied over a newer change', () => {
    const guard = createEchoGuard();
    guard.saving(light);
    guard.saving(dark);
    // The page shows the newer record; the echo of the older one arrives.
    expect(guard.shouldApply(light, dark)).toBe(false);
    expect(guard.shouldApply(dark, dark)).toBe(false);
  });

  test('the echo of the latest save adds what the native side holds besides', () => {
    const guard = createEchoGuard();
    guard.saving(dark);
    const stored = { ...dark, mainWindowWidth: 1180, mainWindowHeight: 860 };
    expect(guard.shouldApply(stored, dark)).toBe(true);
  });

  test("another window's save, made before one of this page's saves that follows, is left to be overwritten", () => {
    const guard = createEchoGuard();
    guard.saving(dark);
    guard.saving(precise);
    expect(guard.shouldApply(dark, precise)).toBe(false);
    expect(guard.shouldApply(record({ mode: 'line' }), precise)).toBe(false);
    expect(guard.shouldApply(precise, precise)).toBe(false);
  });

  test("another window's save after all of this page's saves is applied", () => {
    const guard = createEchoGuard();
    const token = guard.saving(dark);
    expect(guard.shouldApply(dark, dark)).toBe(false);
    guard.settled(token);
    expect(guard.shouldApply(record({ mode: 'line' }), dark)).toBe(true);
  });

  test('a save that failed has no echo and holds nothing back', () => {
    const guard = createEchoGuard();
    const token = guard.saving(dark);
    guard.settled(token);
    expect(guard.shouldApply(light, dark)).toBe(true);
  });

  test('two saves of the same record: the first echo waits for the second', () => {
    const guard = createEchoGuard();
    guard.saving(dark);
    guard.saving(light);
    guard.saving(dark);
    expect(guard.shouldApply(dark, dark)).toBe(false);
    expect(guard.shouldApply(light, dark)).toBe(false);
    expect(guard.shouldApply({ ...dark, mainWindowWidth: 900 }, dark)).toBe(true);
  });

  test('keys the native record does not carry make no difference to matching an echo', () => {
    const guard = createEchoGuard();
    const withExtra = { ...light, carriedFromAnImport: true } as UiPreferences;
    guard.saving(withExtra);
    guard.saving(dark);
    expect(guard.shouldApply(light, dark)).toBe(false);
  });

  test('with nothing saved, a record equal to the page changes nothing', () => {
    const guard = createEchoGuard();
    expect(guard.shouldApply(dark, { ...dark })).toBe(false);
  });
});
