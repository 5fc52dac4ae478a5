import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as ipc from '../../../src/shared/native/ipc';
import { SERVED_ANSWERS_ID, parseServedAnswers, resetServedAnswers } from '../../../src/shared/native/served-answers';
import { toStoredPreferences } from '../../../src/shared/native/preferences-record';
import { DEFAULT_PREFERENCES } from '../../../src/shared/preferences-model';

describe('parseServedAnswers', () => {
  const cases: [string, string, [string, [boolean, unknown]][]][] = [
    [
      'answers and failures',
      '{"a":[true,{"x":1}],"b":[false,"no"],"c":[true,null]}',
      [
        ['a', [true, { x: 1 }]],
        ['b', [false, 'no']],
        ['c', [true, null]],
      ],
    ],
    [
      'malformed entries left out',
      '{"a":[true],"b":["true",1],"c":{"0":true,"1":2},"d":[false,1,2],"e":[true,3]}',
      [['e', [true, 3]]],
    ],
    ['not JSON', '{"a":[true,1]', []],
    ['not an object', '[["a",[true,1]]]', []],
    ['null', 'null', []],
  ];
  it.each(cases)('%s', (_, text, expected) => {
    expect([...parseServedAnswers(text)]).toEqual(expected);
  });
});

describe('a page served with answers', () => {
  let sent: string[];

  beforeEach(() => {
    sent = [];
    resetServedAnswers();
    const block = document.createElement('script');
    block.type = 'application/json';
    block.id = SERVED_ANSWERS_ID;
    block.textContent = JSON.stringify({
      load_preferences: [true, { ...toStoredPreferences(DEFAULT_PREFERENCES), mode: 'line' }],
      load_workspace: [false, 'The saved workspace could not be read.'],
      save_preferences: [true, 'never used: a call with arguments is always sent'],
    });
    document.head.append(block);
    const transport = {
      invoke: vi.fn((command: string) => {
        sent.push(command);
        return Promise.resolve(command === 'load_preferences' ? { mode: 'scientific', theme: 'dark' } : null);
      }),
      listen: vi.fn(),
    };
    Object.defineProperty(window, '__TALLORA__', { value: transport, configurable: true });
  });

  afterEach(() => {
    Reflect.deleteProperty(window, '__TALLORA__');
    document.getElementById(SERVED_ANSWERS_ID)?.remove();
    resetServedAnswers();
  });

  it('answers each command once from the page, then asks the native side', async () => {
    expect((await ipc.loadPreferences())?.mode).toBe('line');
    expect(sent).toEqual([]);
    expect(document.getElementById(SERVED_ANSWERS_ID)).toBeNull();
    expect((await ipc.loadPreferences())?.mode).toBe('scientific');
    expect(sent).toEqual(['load_preferences']);
  });

  it('fails a command as its served failure says', async () => {
    await expect(ipc.loadWorkspace()).rejects.toBe('The saved workspace could not be read.');
    expect(sent).toEqual([]);
  });

  it('sends a call with arguments and a command it was not served', async () => {
    await ipc.savePreferences(DEFAULT_PREFERENCES);
    await ipc.invoke('platform_capabilities');
    expect(sent).toEqual(['save_preferences', 'platform_capabilities']);
  });
});
