// The bridge wrappers against the real command handler: the native side must decode, accept
// and give back exactly what the pages send. CTest names the host in TALLORA_HOST.
import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import * as ipc from '../../../src/shared/native/ipc';
import type { PageWorkspace } from '../../../src/shared/native/workspace-record';
import { DEFAULT_PREFERENCES, type UiPreferences } from '../../../src/shared/preferences-model';

const host = process.env.TALLORA_HOST;

describe.skipIf(!host)('the native side', () => {
  let child: ChildProcessWithoutNullStreams;
  let home: string;

  beforeAll(() => {
    home = mkdtempSync(join(tmpdir(), 'tallora-ipc-'));
    child = spawn(host!, [], { env: { ...process.env, HOME: home } });
    const pending = new Map<number, { resolve: (value: unknown) => void; reject: (error: unknown) => void }>();
    let nextId = 0;
    createInterface({ input: child.stdout }).on('line', (line) => {
      const message = JSON.parse(line) as { id?: number; ok?: boolean; value?: unknown; error?: unknown };
      if (message.id === undefined) return;
      const waiter = pending.get(message.id);
      pending.delete(message.id);
      if (message.ok) waiter?.resolve(message.value);
      else waiter?.reject(message.error);
    });
    Object.defineProperty(window, '__TALLORA__', {
      configurable: true,
      value: {
        invoke: (cmd: string, args: Record<string, unknown>) =>
          new Promise((resolve, reject) => {
            const id = nextId++;
            pending.set(id, { resolve, reject });
            child.stdin.write(`${JSON.stringify({ id, window: 'main', cmd, args })}\n`);
          }),
        listen: async () => async () => undefined,
      },
    });
  });

  afterAll(() => {
    child.stdin.end();
    Reflect.deleteProperty(window, '__TALLORA__');
    rmSync(home, { recursive: true, force: true });
  });

  const changed: UiPreferences = {
    ...DEFAULT_PREFERENCES,
    mode: 'line',
    theme: 'dark',
    fontTheme: 'retro-lcd',
    constantsView: 'grid',
    precision: 64,
    locale: 'de-CH',
    groupingSeparator: 'apostrophe',
    groupingStyle: 'indian',
    groupingMinDigits: 5,
    decimalSeparator: 'comma',
    decimalPlaces: 20,
    copyDecimalPlaces: 0,
    copyPolicy: 'displayed',
    parsingMode: 'implicit',
    historyLimit: 1000,
    motion: 'full',
    keySoundStyle: 'keyboard-crisp',
    keySoundVolume: 'low',
    widgetShortcut: 'Ctrl+Alt+Shift+Super+K',
    acceptedTermsVersion: '2026-11-29',
    mainWindowWidth: 320,
    mainWindowHeight: 10000,
  };

  it('stores every preference field and gives it back unchanged', async () => {
    await ipc.savePreferences(changed);
    expect(await ipc.loadPreferences()).toEqual(changed);
  });

  it('keeps the stored window size when the page holds none', async () => {
    await ipc.savePreferences(DEFAULT_PREFERENCES);
    expect(await ipc.loadPreferences()).toEqual({
      ...DEFAULT_PREFERENCES,
      mainWindowWidth: 320,
      mainWindowHeight: 10000,
    });
  });

  it('stores the workspace and gives it back unchanged', async () => {
    const workspace: PageWorkspace = {
      tape: Array.from({ length: 50 }, (_, n) => ({
        expression: `${n} × 2`,
        canonical: `${2 * n}`,
        displayed: `${2 * n}`,
        exact: n % 2 === 0,
        rounded: n % 3 === 0,
      })),
      memory: '-(12.5)',
      document: 'subtotal = 2450 + 1850\ntax = subtotal × 0.0825\n',
      parsingMode: 'auto',
      lastResultContext: '1764',
      recoveryDocument: 'x = "quoted" \\ back',
      recoveryUpdatedAt: '2026-12-01T10:00:00.000Z',
    };
    await ipc.saveWorkspace(workspace);
    expect(await ipc.loadWorkspace()).toEqual(workspace);
  });

  // preferences, canonical input, displayed result
  it.each<[string, Partial<UiPreferences>, string, string]>([
    ['en-US', { locale: 'en-US', decimalSeparator: 'locale' }, '1234567.5', '1,234,567.5'],
    ['de-DE', { locale: 'de-DE', decimalSeparator: 'locale' }, '1234567.5', '1.234.567,5'],
    ['fr-FR', { locale: 'fr-FR', decimalSeparator: 'locale' }, '1234567.5', '1\u202f234\u202f567,5'],
    ['en-IN', { locale: 'en-IN', groupingStyle: 'indian' }, '12345678', '1,23,45,678'],
    ['apostrophe', { groupingSeparator: 'apostrophe' }, '1234567', '1’234’567'],
    ['comma twice', { decimalSeparator: 'comma', groupingSeparator: 'comma' }, '1234.5', '1.234,5'],
    ['a tag Intl refuses', { locale: 'x1-y' }, '2 × 3', '6'],
  ])('evaluates with the %s separators', async (_name, changes, input, displayed) => {
    const answer = await ipc.evaluateExpression(input, { ...DEFAULT_PREFERENCES, ...changes }, null, false);
    expect(answer.displayed_text).toBe(displayed);
  });

  it('evaluates a document and rejects a bad expression with its record', async () => {
    const lines = await ipc.evaluateDocumentLines(['a = 2', 'a × 21'], DEFAULT_PREFERENCES);
    expect(lines.map((line) => line.value?.displayed_text)).toEqual(['2', '42']);
    await expect(ipc.evaluateExpression('(2+3', DEFAULT_PREFERENCES, null, false)).rejects.toMatchObject({
      kind: 'parse',
      message: 'Expected `)` to close this group at character 4',
    });
  });
});
