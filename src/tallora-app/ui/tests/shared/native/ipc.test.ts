import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as ipc from '../../../src/shared/native/ipc';
import { evaluationSettings } from '../../../src/shared/native/evaluation-settings';
import { COMMAND_ARGUMENT_KEYS, type CommandName } from '../../../src/shared/native/ipc';
import { toStoredPreferences } from '../../../src/shared/native/preferences-record';
import { DEFAULT_PREFERENCES } from '../../../src/shared/preferences-model';
import { changedPreferences } from '../../support/changed-preferences';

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

describe('commands', () => {
  let bridge: ReturnType<typeof installTransport>;
  beforeEach(() => {
    bridge = installTransport();
  });

  // The call, the command it sends, and its arguments.
  const cases: [string, () => unknown, CommandName, Record<string, unknown>][] = [
    [
      'savePreferences',
      () => ipc.savePreferences(DEFAULT_PREFERENCES),
      'save_preferences',
      { preferences: toStoredPreferences(DEFAULT_PREFERENCES) },
    ],
    [
      'saveWorkspace',
      () => ipc.saveWorkspace({ tape: [], memory: '', document: 'a' }),
      'save_workspace',
      { workspace: { version: 2, tape: [], memory: '', document: 'a' } },
    ],
    [
      'evaluateExpression preview',
      () => ipc.evaluateExpression('1+1', DEFAULT_PREFERENCES, null, false),
      'evaluate_expression',
      { input: '1+1', commitResult: false, ...evaluationSettings(DEFAULT_PREFERENCES) },
    ],
    [
      'evaluateExpression commit',
      () => ipc.evaluateExpression('ans', DEFAULT_PREFERENCES, '2'),
      'evaluate_expression',
      { input: 'ans', lastResult: '2', commitResult: true, ...evaluationSettings(DEFAULT_PREFERENCES) },
    ],
    [
      'evaluateDocumentLines',
      () => ipc.evaluateDocumentLines(['a = 1', 'a'], DEFAULT_PREFERENCES),
      'evaluate_document_lines',
      { lines: ['a = 1', 'a'], ...evaluationSettings(DEFAULT_PREFERENCES) },
    ],
    ['clearResultContext', () => ipc.clearResultContext(), 'clear_result_context', {}],
    [
      'insertScientificConstant',
      () => ipc.insertScientificConstant('_c'),
      'insert_scientific_constant',
      { identifier: '_c' },
    ],
    ['showSettingsWindow', () => ipc.showSettingsWindow(null), 'show_settings_window', { category: null }],
    [
      'applyWidgetShortcut',
      () => ipc.applyWidgetShortcut('Alt+K', true),
      'apply_widget_shortcut',
      { shortcut: 'Alt+K', enabled: true },
    ],
    ['setWindowBackground', () => ipc.setWindowBackground('#222720'), 'set_window_background', { color: '#222720' }],
    [
      'openExternal',
      () => ipc.openExternal('https://marrowgate.com/'),
      'open_external',
      { url: 'https://marrowgate.com/' },
    ],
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
      load_preferences: toStoredPreferences(changedPreferences),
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
    expect(await ipc.loadPreferences()).toEqual(changedPreferences);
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
    await ipc.saveWorkspace({
      tape: [],
      memory: '',
      document: 'd',
      parsingMode: 'strict',
      lastResultContext: null,
      recoveryDocument: 'r',
      recoveryUpdatedAt: 't',
    });
    expect(bridge.calls[0]![1]).toEqual({
      workspace: {
        version: 2,
        tape: [],
        memory: '',
        document: 'd',
        parsing_mode: 'strict',
        last_result_context: null,
        recovery_document: 'r',
        recovery_updated_at: 't',
      },
    });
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
