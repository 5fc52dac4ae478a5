import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as ipc from '../../../src/shared/native/ipc';
import {
  COMMAND_ARGUMENT_KEYS,
  PREFERENCE_WIRE_KEYS,
  describeError,
  errorKindOf,
  escapeHtml,
  evaluationSettings,
  fromStoredPreferences,
  toStoredPreferences,
  type CommandName,
} from '../../../src/shared/native/ipc';
import { DEFAULT_PREFERENCES, PREFERENCE_FIELDS, type UiPreferences } from '../../../src/shared/preferences-model';

/** A transport that records every call and answers from `answers`. */
function installTransport(answers: Record<string, unknown> = {}) {
  const calls: [string, Record<string, unknown> | undefined][] = [];
  const stops: string[] = [];
  const transport = {
    invoke: vi.fn((command: string, args?: Record<string, unknown>) => {
      calls.push([command, args]);
      const answer = answers[command];
      return answer instanceof Error ? Promise.reject(answer.message) : Promise.resolve(answer ?? null);
    }),
    listen: vi.fn(async (event: string) => async () => {
      stops.push(event);
    }),
  };
  Object.defineProperty(window, '__TALLORA__', { value: transport, configurable: true });
  return { calls, stops, transport };
}

afterEach(() => {
  Reflect.deleteProperty(window, '__TALLORA__');
});

// A record in which every field differs from its default, with the carried window size.
const changed: UiPreferences = {
  mode: 'line', theme: 'dark', fontTheme: 'technical-plex', constantsView: 'grid', toolsCollapsed: true,
  historyCollapsed: true, density: 'compact', largeDisplay: true, complexMode: true, precision: 42,
  angleUnit: 'gradians', roundingMode: 'toward-zero', outputFormat: 'engineering', locale: 'de-CH', grouping: false,
  groupingSeparator: 'apostrophe', groupingStyle: 'indian', groupingMinDigits: 5, decimalSeparator: 'comma',
  decimalPlaces: 3, copyDecimalPlaces: 7, trailingZeros: true, copyPolicy: 'displayed', parsingMode: 'strict',
  automaticAns: false, cursorAwareKeypad: false, selectionReplacement: false, swipeGestures: false, autosave: false,
  historyLimit: 250, documentRecovery: false, persistedResultContext: false, motion: 'reduce', closeToTray: true,
  constantsCarryUnits: true, hideDockIcon: true, haptics: false, keySound: false, keySoundStyle: 'typewriter',
  keySoundVolume: 'high', swipePreview: false, instantCalculation: true, widgetEnabled: false,
  widgetShortcut: 'Alt+Shift+K', autostart: true, acceptedTermsVersion: '2026-11-29', mainWindowWidth: 1024,
  mainWindowHeight: 700,
};

describe('the stored preferences record', () => {
  it('has the native record\'s 49 keys in its order', () => {
    const source = readFileSync(resolve(__dirname, '../../../../native/service/stored_preferences.cpp'), 'utf8');
    const schema = source.slice(source.indexOf('make_schema<P>'), source.indexOf('static_assert'));
    const nativeKeys = [...schema.matchAll(/>\("([a-z_]+)"\)/g)].map((match) => match[1]);
    expect(nativeKeys).toHaveLength(49);
    expect(['version', ...PREFERENCE_WIRE_KEYS.map(([, key]) => key)]).toEqual(nativeKeys);
  });

  it('lists the page fields in the same order', () => {
    expect(PREFERENCE_WIRE_KEYS.map(([field]) => field).slice(0, -2)).toEqual(PREFERENCE_FIELDS);
  });

  it('maps every field to its key and back', () => {
    const stored = toStoredPreferences(changed) as unknown as Record<string, unknown>;
    expect(Object.keys(stored)).toHaveLength(49);
    expect(stored.version).toBe(7);
    for (const [field, key] of PREFERENCE_WIRE_KEYS) expect(stored[key], key).toEqual(changed[field]);
    expect(fromStoredPreferences(stored)).toEqual(changed);
    expect(JSON.stringify(fromStoredPreferences(stored))).toBe(JSON.stringify(changed));
  });

  it('leaves the window size out when the page never received one', () => {
    const stored = toStoredPreferences({ ...DEFAULT_PREFERENCES });
    expect(Object.keys(stored)).toHaveLength(47);
    expect(stored).not.toHaveProperty('main_window_width');
    expect(stored).not.toHaveProperty('main_window_height');
  });

  it('fills the keys an older record lacks and checks the two it must', () => {
    const stored = toStoredPreferences(changed) as unknown as Record<string, unknown>;
    for (const key of ['font_theme', 'constants_view', 'copy_decimal_places', 'cursor_aware_keypad',
      'selection_replacement', 'swipe_gestures', 'autosave', 'key_sound', 'key_sound_style', 'key_sound_volume',
      'accepted_terms_version', 'main_window_width']) {
      delete stored[key];
    }
    stored.copy_policy = 'Displayed';
    stored.parsing_mode = 'sloppy';
    stored.main_window_height = null;
    const preferences = fromStoredPreferences(stored);
    expect(preferences).toMatchObject({
      fontTheme: 'veloma', constantsView: 'list', copyPolicy: 'decimal', copyDecimalPlaces: -1,
      parsingMode: 'auto', cursorAwareKeypad: true, selectionReplacement: true, swipeGestures: true, autosave: true,
      keySound: true, keySoundStyle: 'pocket', keySoundVolume: 'medium', acceptedTermsVersion: '',
      mainWindowHeight: null,
    });
    expect(preferences).not.toHaveProperty('mainWindowWidth');
  });
});

describe('evaluationSettings', () => {
  it('builds both records from one locale', () => {
    const settings = evaluationSettings({ ...changed, locale: 'en-US', groupingSeparator: 'period' });
    expect(settings.calculationSettings).toEqual({
      precision: 42, complex_mode: true, parsing_mode: 'strict', angle_unit: 'gradians', decimal_input: false,
      locale: { tag: 'en-US', decimal_separator: ',', grouping_separator: '.' }, constants_carry_units: true,
    });
    expect(settings.displaySettings).toEqual({
      precision: 42, rounding_mode: 'toward-zero', output_format: 'engineering',
      locale: settings.calculationSettings.locale, grouping: false, grouping_style: 'indian',
      grouping_min_digits: 5, decimal_places: 3, copy_decimal_places: 7, trailing_zeros: true,
    });
    expect(settings.automaticAns).toBe(false);
  });

  it.each([
    [-1, null],
    [0, 0],
    [20, 20],
  ])('decimal places %i are sent as %j', (places, sent) => {
    const { displaySettings } = evaluationSettings({ ...DEFAULT_PREFERENCES, decimalPlaces: places,
      copyDecimalPlaces: places });
    expect([displaySettings.decimal_places, displaySettings.copy_decimal_places]).toEqual([sent, sent]);
  });
});

describe('commands', () => {
  let bridge: ReturnType<typeof installTransport>;
  beforeEach(() => {
    bridge = installTransport();
  });

  // The call, the command it sends, and its arguments.
  const cases: [string, () => unknown, CommandName, Record<string, unknown>][] = [
    ['savePreferences', () => ipc.savePreferences(DEFAULT_PREFERENCES), 'save_preferences',
      { preferences: toStoredPreferences(DEFAULT_PREFERENCES) }],
    ['saveWorkspace', () => ipc.saveWorkspace({ tape: [], memory: '', document: 'a' }), 'save_workspace',
      { workspace: { version: 2, tape: [], memory: '', document: 'a' } }],
    ['evaluateExpression preview', () => ipc.evaluateExpression('1+1', DEFAULT_PREFERENCES, null, false),
      'evaluate_expression', { input: '1+1', commitResult: false, ...evaluationSettings(DEFAULT_PREFERENCES) }],
    ['evaluateExpression commit', () => ipc.evaluateExpression('ans', DEFAULT_PREFERENCES, '2'),
      'evaluate_expression',
      { input: 'ans', lastResult: '2', commitResult: true, ...evaluationSettings(DEFAULT_PREFERENCES) }],
    ['evaluateDocumentLines', () => ipc.evaluateDocumentLines(['a = 1', 'a'], DEFAULT_PREFERENCES),
      'evaluate_document_lines', { lines: ['a = 1', 'a'], ...evaluationSettings(DEFAULT_PREFERENCES) }],
    ['clearResultContext', () => ipc.clearResultContext(), 'clear_result_context', {}],
    ['insertScientificConstant', () => ipc.insertScientificConstant('_c'), 'insert_scientific_constant',
      { identifier: '_c' }],
    ['showSettingsWindow', () => ipc.showSettingsWindow(null), 'show_settings_window', { category: null }],
    ['applyWidgetShortcut', () => ipc.applyWidgetShortcut('Alt+K', true), 'apply_widget_shortcut',
      { shortcut: 'Alt+K', enabled: true }],
    ['setWindowBackground', () => ipc.setWindowBackground('#222720'), 'set_window_background',
      { color: '#222720' }],
    ['openExternal', () => ipc.openExternal('https://marrowgate.com/'), 'open_external',
      { url: 'https://marrowgate.com/' }],
    ['setAutostart on', () => ipc.setAutostart(true), 'plugin:autostart|enable', {}],
    ['setAutostart off', () => ipc.setAutostart(false), 'plugin:autostart|disable', {}],
    ['closeWindow', () => ipc.closeWindow(), 'plugin:window|close', {}],
    ['frontendReady', () => ipc.frontendReady(), 'frontend_ready', {}],
  ];
  it.each(cases)('%s', async (_name, call, command, args) => {
    await call();
    expect(bridge.calls).toEqual([[command, args]]);
    for (const key of Object.keys(args)) expect(COMMAND_ARGUMENT_KEYS[command]).toContain(key);
  });

  it('fails every command with a text outside the application', async () => {
    Reflect.deleteProperty(window, '__TALLORA__');
    await expect(ipc.loadPreferences()).rejects.toBe(ipc.NO_NATIVE_SIDE);
    expect(() => ipc.syncTrayMenu()).not.toThrow();
  });

  it('passes a native failure on as it is', async () => {
    const failure = { kind: 'parse', message: 'Unexpected token', position: 2 };
    bridge.transport.invoke.mockImplementationOnce(() => Promise.reject(failure));
    await expect(ipc.evaluateExpression('1+', DEFAULT_PREFERENCES)).rejects.toBe(failure);
  });

  it('reads saved preferences and workspaces, null meaning nothing saved', async () => {
    expect(await ipc.loadPreferences()).toBeNull();
    expect(await ipc.loadWorkspace()).toBeNull();
    bridge = installTransport({
      load_preferences: toStoredPreferences(changed),
      load_workspace: {
        version: 2,
        tape: [{ expression: '1+1', canonical: '2', displayed: '2', exact: true, rounded: false }],
        memory: '5',
        document: 'x = 1',
        parsing_mode: 'auto',
        last_result_context: null,
        recovery_document: 'x = 12',
        recovery_updated_at: '2026-12-01T10:00:00.000Z',
      },
    });
    expect(await ipc.loadPreferences()).toEqual(changed);
    expect(await ipc.loadWorkspace()).toEqual({
      tape: [{ expression: '1+1', canonical: '2', displayed: '2', exact: true, rounded: false }],
      memory: '5',
      document: 'x = 1',
      parsingMode: 'auto',
      lastResultContext: null,
      recoveryDocument: 'x = 12',
      recoveryUpdatedAt: '2026-12-01T10:00:00.000Z',
    });
  });

  it('sends every workspace field the page holds, and only those', async () => {
    await ipc.saveWorkspace({ tape: [], memory: '', document: 'd', parsingMode: 'strict',
      lastResultContext: null, recoveryDocument: 'r', recoveryUpdatedAt: 't' });
    expect(bridge.calls[0]![1]).toEqual({ workspace: { version: 2, tape: [], memory: '', document: 'd',
      parsing_mode: 'strict', last_result_context: null, recovery_document: 'r', recovery_updated_at: 't' } });
  });

  it('listens through the transport and stops listening once asked', async () => {
    const handler = vi.fn();
    const stop = await ipc.listenEvent('tray-toggled', handler);
    expect(bridge.transport.listen).toHaveBeenCalledWith('tray-toggled', handler);
    stop();
    await Promise.resolve();
    expect(bridge.stops).toEqual(['tray-toggled']);
  });
});

describe('COMMAND_ARGUMENT_KEYS', () => {
  it('names 34 commands, each key once', () => {
    expect(Object.keys(COMMAND_ARGUMENT_KEYS)).toHaveLength(34);
    for (const keys of Object.values(COMMAND_ARGUMENT_KEYS)) expect(new Set(keys).size).toBe(keys.length);
  });
});

describe('describeError and errorKindOf', () => {
  it.each<[unknown, string, string]>([
    ['Tallora could not save its settings: disk full', 'Tallora could not save its settings: disk full', 'unknown'],
    [{ kind: 'parse', message: 'Unexpected end' }, 'Unexpected end', 'parse'],
    [{ kind: 7, message: 7 }, 'Calculation failed. Check the expression and try again.', 'unknown'],
    [null, 'Calculation failed. Check the expression and try again.', 'unknown'],
    [undefined, 'Calculation failed. Check the expression and try again.', 'unknown'],
  ])('%j', (failure, text, kind) => {
    expect(describeError(failure)).toBe(text);
    expect(errorKindOf(failure)).toBe(kind);
  });
});

describe('page helpers', () => {
  it('escapes markup and quotes', () => {
    expect(escapeHtml(`<a href="x">Tom & Jerry's</a>`)).toBe(
      '&lt;a href=&quot;x&quot;&gt;Tom &amp; Jerry&#39;s&lt;/a&gt;');
  });

  it('finds required elements and names a missing one', () => {
    document.body.innerHTML = '<p id="here"></p>';
    expect(ipc.requireElement('here').tagName).toBe('P');
    expect(() => ipc.requireElement('gone')).toThrow('Missing Tallora element: gone');
  });

  it('copies through the clipboard, else through a selected text area', async () => {
    const writeText = vi.fn().mockResolvedValue(undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    expect(await ipc.copyText('42')).toBe(true);
    expect(writeText).toHaveBeenCalledWith('42');

    writeText.mockRejectedValue(new Error('NotAllowedError'));
    const editor = document.body.appendChild(document.createElement('textarea'));
    editor.id = 'editor';
    editor.value = '12+3';
    editor.focus();
    editor.setSelectionRange(2, 2);
    // WebKit moves the focus to a text area it selects.
    const select = vi.spyOn(HTMLTextAreaElement.prototype, 'select').mockImplementation(function (this: HTMLTextAreaElement) {
      this.focus();
      this.setSelectionRange(0, this.value.length);
    });
    let copied = '';
    document.execCommand = vi.fn(() => {
      copied = document.querySelector<HTMLTextAreaElement>('textarea:not(#editor)')?.value ?? '';
      return true;
    });
    expect(await ipc.copyText('43')).toBe(true);
    expect(copied).toBe('43');
    expect(document.querySelectorAll('textarea')).toHaveLength(1);
    // The editor has its focus and caret back.
    expect([document.activeElement, editor.selectionStart]).toEqual([editor, 2]);
    editor.remove();
    select.mockRestore();

    document.execCommand = vi.fn(() => false);
    expect(await ipc.copyText('44')).toBe(false);
    Reflect.deleteProperty(navigator, 'clipboard');
  });
});
