import { describe, expect, it } from 'vitest';
import { formatShortcutLabel, isMacUserAgent, shortcutHelp, shortcutHelpRows } from '../../src/shared/shortcut-labels';

describe('shortcut labels', () => {
  it.each<[string, boolean, string]>([
    ['CmdOrCtrl+Shift+Space', true, '⌘ ⇧ Space'],
    ['CmdOrCtrl+Shift+Space', false, 'Ctrl + Shift + Space'],
    ['CommandOrControl+Alt+k', false, 'Ctrl + Alt + K'],
    ['Control+Option+F1', true, '⌃ ⌥ F1'],
    ['Control+Option+F1', false, 'Ctrl + Alt + F1'],
    ['Cmd+Super+Meta+x', true, '⌘ Win ⌘ X'],
    ['Cmd+Super+Meta+x', false, 'Super + Super + Super + X'],
    [' shift + space ', false, 'Shift + Space'],
  ])('%s on a Mac %s reads %s', (shortcut, mac, label) => {
    expect(formatShortcutLabel(shortcut, mac)).toBe(label);
  });

  it.each([
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15', true],
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 Safari/605.1.15', false],
  ])('%s is a Mac: %s', (userAgent, mac) => {
    expect(isMacUserAgent(userAgent)).toBe(mac);
  });

  it('has 33 help rows, written for Ctrl and Super away from a Mac', () => {
    expect(shortcutHelp).toHaveLength(33);
    expect(shortcutHelpRows(true)).toBe(shortcutHelp);
    const linux = shortcutHelpRows(false);
    expect(linux.some((row) => row.keys.includes('⌘'))).toBe(false);
    expect(linux.map((row) => row.description)).toEqual(shortcutHelp.map((row) => row.description));
    expect(linux.find((row) => row.description === 'Copy result')!.keys).toBe('Ctrl + Super + C');
    expect(linux[4]!.keys).toBe('Ctrl 0');
  });
});
