import { beforeEach, describe, expect, it, vi } from 'vitest';
import { toStoredPreferences } from '../../src/shared/native/preferences-record';
import { onPreferencesChanged, onTrayToggled } from '../../src/main-window/events';
import { state } from '../../src/shared/store';

/** The commands the page sent, in order, through a fake native side that answers null. */
const sent: Array<[string, Record<string, unknown>]> = [];
Object.defineProperty(window, '__TALLORA__', {
  configurable: true,
  value: {
    invoke: (command: string, args: Record<string, unknown>) => {
      sent.push([command, args]);
      return Promise.resolve(null);
    },
    listen: () => Promise.resolve(async () => undefined),
  },
});

beforeEach(() => {
  sent.length = 0;
});

describe('tray toggles', () => {
  it.each([
    ['hide-dock-icon', 'hideDockIcon', 'hide_dock_icon', ['apply_dock_policy']],
    ['close-to-tray', 'closeToTray', 'close_to_tray', []],
    ['autostart', 'autostart', 'autostart', ['plugin:autostart|enable']],
  ] as const)('%s saves the flipped preference before the native side follows', (payload, field, key, between) => {
    const before = state.preferences[field];
    onTrayToggled(payload);
    expect(state.preferences[field]).toBe(!before);
    expect(sent.map(([command]) => command)).toEqual(['save_preferences', ...between, 'sync_tray_menu']);
    expect(sent[0]![1].preferences).toMatchObject({ [key]: !before });
  });

  it('ignores any other payload', () => {
    for (const payload of ['dock', '', 42, null, { autostart: true }, 'toString']) onTrayToggled(payload);
    expect(sent).toEqual([]);
  });
});

describe('preferences saved by another window', () => {
  it('changes nothing when they are the ones the page holds', () => {
    const preview = vi.fn(async () => undefined);
    const before = state.preferences;
    onPreferencesChanged(toStoredPreferences(state.preferences), preview);
    expect(state.preferences).toBe(before);
    expect(preview).not.toHaveBeenCalled();
  });

  it('applies different ones without saving them back, then previews', () => {
    const preview = vi.fn(async () => undefined);
    const stored = { ...toStoredPreferences(state.preferences), precision: 40, theme: 'dark' };
    onPreferencesChanged(stored, preview);
    expect(state.preferences).toMatchObject({ precision: 40, theme: 'dark' });
    expect(preview).toHaveBeenCalledOnce();
    expect(sent.map(([command]) => command)).not.toContain('save_preferences');
  });

  it('ignores a payload that is no record', () => {
    const preview = vi.fn(async () => undefined);
    for (const payload of [null, 'dark', [1, 2]]) onPreferencesChanged(payload, preview);
    expect(preview).not.toHaveBeenCalled();
  });
});
