// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { TapeEntry } from '../../src/shared/native/records';
import type { PageWorkspace } from '../../src/shared/native/workspace-record';
import {
  DEFAULT_PREFERENCES,
  SAMPLE_DOCUMENT,
  type PreferenceStorage,
  type UiPreferences,
} from '../../src/shared/preferences-model';
import { createStore, workspaceRestorePatch, type Store, type StoreBridge } from '../../src/shared/store';

/** A bridge that records saves; each save answers from the queue of outcomes (success by default). */
function fakeBridge() {
  const saves: { command: 'save_preferences' | 'save_workspace'; value: unknown }[] = [];
  const failures: unknown[] = [];
  const answer = (): Promise<unknown> => {
    const failure = failures.shift();
    return failure === undefined ? Promise.resolve(null) : Promise.reject(failure);
  };
  const bridge: StoreBridge = {
    savePreferences: (preferences) => {
      saves.push({ command: 'save_preferences', value: preferences });
      return answer();
    },
    saveWorkspace: (workspace) => {
      // The wrapper serialises at once: what was sent is what the state held then.
      saves.push({ command: 'save_workspace', value: structuredClone(workspace) });
      return answer();
    },
  };
  const workspaces = () =>
    saves.filter((save) => save.command === 'save_workspace').map((save) => save.value as PageWorkspace);
  return { bridge, saves, failures, workspaces };
}

function memoryStorage(items: Record<string, string> = {}): PreferenceStorage & { items: Record<string, string> } {
  return {
    items,
    getItem: (key) => (Object.hasOwn(items, key) ? items[key]! : null),
    setItem: (key, value) => {
      items[key] = value;
    },
  };
}

const entry = (n: number): TapeEntry => ({
  expression: `${n}+${n}`,
  canonical: `${2 * n}`,
  displayed: `${2 * n}`,
  exact: true,
  rounded: false,
});
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const preferences = (changes: Partial<UiPreferences>): UiPreferences => ({ ...DEFAULT_PREFERENCES, ...changes });

/** A store whose boot has finished its workspace step, as on a running page. */
function bootedStore(storage = memoryStorage()) {
  const fake = fakeBridge();
  const store = createStore({ bridge: fake.bridge, storage, now: () => new Date('2026-12-01T10:00:00Z') });
  store.endWorkspaceStep({ outcome: 'absent' });
  return { ...fake, store, storage };
}

describe('the initial state', () => {
  it('takes the stored document as it is, even under a comma locale', () => {
    const storage = memoryStorage({
      'tallora.preferences': JSON.stringify(
        preferences({ locale: 'de-DE', decimalSeparator: 'locale', groupingSeparator: 'locale', complexMode: true }),
      ),
      'tallora.document': SAMPLE_DOCUMENT,
    });
    const { state } = createStore({ bridge: fakeBridge().bridge, storage });
    expect(state.document).toBe(SAMPLE_DOCUMENT);
    expect(state.savedDocument).toBe(SAMPLE_DOCUMENT);
    expect(state.preferences.locale).toBe('de-DE');
    expect(state.complexMode).toBe(true);
    expect([state.displayedResult, state.tape, state.settingsErrors]).toEqual(['0', [], {}]);
  });
});

describe('updateState', () => {
  it('merges, then calls the subscribers in order until they are removed', () => {
    const { store } = bootedStore();
    const seen: string[] = [];
    store.subscribeState((state) => seen.push(`a:${state.status}`));
    const remove = store.subscribeState((state) => seen.push(`b:${state.status}`));
    store.updateState({ status: 'Equals 4' });
    remove();
    store.notifyState();
    expect(seen).toEqual(['a:Equals 4', 'b:Equals 4', 'a:Equals 4']);
  });

  it.each([
    [{ tape: [entry(1)] }, true, 1],
    [{ memory: '5' }, true, 1],
    [{ tape: [entry(1)] }, false, 0],
    [{ status: 'x', expression: '1' }, true, 0],
  ])('%j with autosave %s saves the workspace %i times', async (patch, autosave, saves) => {
    const { store, workspaces } = bootedStore();
    store.applyPreferences(preferences({ autosave }));
    const before = workspaces().length;
    store.updateState(patch);
    await settle();
    expect(workspaces().length - before).toBe(saves);
  });
});

describe('renders on a schedule', () => {
  /** A store whose renders wait for `run()`, as the page's wait for the next frame. */
  function scheduledStore() {
    const renders: (() => void)[] = [];
    const schedule = (render: () => void) => renders.push(render);
    const store = createStore({ bridge: fakeBridge().bridge, storage: memoryStorage(), schedule });
    const seen: string[] = [];
    store.subscribeState((state) => seen.push(`a:${state.status}`));
    store.subscribeState((state) => seen.push(`b:${state.status}`));
    const run = () => renders.splice(0).forEach((render) => render());
    return { store, seen, renders, run };
  }

  it('several changes in one task: one render per subscriber, of the latest state, when the frame comes', () => {
    const { store, seen, renders, run } = scheduledStore();
    store.updateState({ status: 'one' });
    store.updateState({ status: 'two' });
    store.notifyState();
    store.updateState({ expression: '1+' }, { quiet: true });
    expect(seen).toEqual([]);
    expect(renders).toHaveLength(1);
    run();
    expect(seen).toEqual(['a:two', 'b:two']);
    store.updateState({ status: 'three' });
    run();
    expect(seen).toEqual(['a:two', 'b:two', 'a:three', 'b:three']);
  });

  it('flushState renders what waits at once, and the frame then has nothing left to do', () => {
    const { store, seen, run } = scheduledStore();
    store.flushState();
    expect(seen).toEqual([]);
    store.updateState({ status: 'Copied' });
    store.flushState();
    expect(seen).toEqual(['a:Copied', 'b:Copied']);
    run();
    expect(seen).toEqual(['a:Copied', 'b:Copied']);
  });

  it('an immediate subscriber follows every change at once, until it is removed', () => {
    const { store, seen, run } = scheduledStore();
    const heard: string[] = [];
    const remove = store.subscribeState((state) => heard.push(state.status), { immediate: true });
    store.updateState({ status: 'Key sound on' });
    store.updateState({ status: 'Key sound off' });
    expect([heard, seen]).toEqual([['Key sound on', 'Key sound off'], []]);
    remove();
    store.updateState({ status: 'gone' });
    run();
    expect([heard, seen]).toEqual([
      ['Key sound on', 'Key sound off'],
      ['a:gone', 'b:gone'],
    ]);
  });

  it('a quiet patch schedules no render', () => {
    const { store, renders } = scheduledStore();
    store.updateState({ expression: '2' }, { quiet: true });
    expect(renders).toEqual([]);
  });
});

describe('setPreferences', () => {
  it('stores the record locally, saves it before the workspace, and applies it', () => {
    const { store, saves, storage } = bootedStore();
    const notified = vi.fn();
    store.subscribeState(notified);
    const next = preferences({ mode: 'line', complexMode: true });
    store.setPreferences(next);
    expect(JSON.parse(storage.items['tallora.preferences']!)).toEqual(next);
    expect(saves.map((save) => save.command)).toEqual(['save_preferences', 'save_workspace']);
    expect(saves[0]!.value).toEqual(next);
    expect(store.state.preferences).toBe(next);
    expect(store.state.complexMode).toBe(true);
    expect(notified).toHaveBeenCalledTimes(1);
  });

  it('puts a failure into the persistence slot, and the next success clears it', async () => {
    const { store, failures } = bootedStore();
    failures.push('Tallora could not save its settings: disk full');
    const failed = store.setPreferences(preferences({ theme: 'dark' }));
    await settle();
    expect(store.state.settingsErrors.persistence).toBe('Tallora could not save its settings: disk full');
    expect(store.state.preferences.theme).toBe('dark');
    await expect(failed).resolves.toBe(false);
    const saved = store.setPreferences(preferences({ theme: 'light' }));
    await settle();
    expect(store.state.settingsErrors).toEqual({});
    await expect(saved).resolves.toBe(true);
  });

  it.each([
    [0, 0],
    [2, 2],
    [100, 5],
  ])('history limit %i keeps %i of 5 entries', (historyLimit, kept) => {
    const { store } = bootedStore();
    store.updateState({ tape: [1, 2, 3, 4, 5].map(entry) });
    store.setPreferences(preferences({ historyLimit }));
    expect(store.state.tape.map((item) => item.expression)).toEqual(
      [1, 2, 3, 4, 5].slice(0, kept).map((n) => `${n}+${n}`),
    );
  });

  it('takes the current document as saved when autosave comes back on', () => {
    const { store } = bootedStore();
    store.setPreferences(preferences({ autosave: false }));
    store.setDocument('a = 2\n');
    expect(store.state.savedDocument).toBe('');
    store.setPreferences(preferences({ autosave: true }));
    expect(store.state.savedDocument).toBe('a = 2\n');
  });

  it('setMode saves the mode; applyPreferences saves nothing natively', () => {
    const { store, saves, storage } = bootedStore();
    store.setMode('scientific');
    expect(saves[0]).toMatchObject({ command: 'save_preferences', value: { mode: 'scientific' } });
    saves.length = 0;
    store.applyPreferences(preferences({ autosave: false, mode: 'line' }));
    expect(saves).toEqual([]);
    expect(JSON.parse(storage.items['tallora.preferences']!).mode).toBe('line');
  });
});

describe('persistWorkspace', () => {
  // preferences, what the workspace holds besides tape and memory
  it.each<[Partial<UiPreferences>, Partial<PageWorkspace>]>([
    [
      {},
      {
        document: 'now',
        parsingMode: 'auto',
        lastResultContext: '42',
        recoveryDocument: 'now',
        recoveryUpdatedAt: '2026-12-01T10:00:00.000Z',
      },
    ],
    [
      { autosave: false },
      {
        document: 'saved',
        parsingMode: 'auto',
        lastResultContext: '42',
        recoveryDocument: 'now',
        recoveryUpdatedAt: '2026-12-01T10:00:00.000Z',
      },
    ],
    [
      { persistedResultContext: false, documentRecovery: false, parsingMode: 'strict' },
      { document: 'now', parsingMode: 'strict' },
    ],
  ])('with %j sends %j', async (changes, expected) => {
    const { store, workspaces } = bootedStore();
    store.updateState({ tape: [entry(1)], memory: '7', lastResultContext: '42', savedDocument: 'saved' });
    store.applyPreferences(preferences({ ...changes, autosave: true }));
    store.setDocument('now');
    store.updateState({ savedDocument: 'saved' });
    store.applyPreferences(preferences(changes));
    await store.persistWorkspace();
    expect(workspaces().at(-1)).toStrictEqual({ tape: [entry(1)], memory: '7', ...expected });
  });

  it('puts a failure into both slots and fails; a success clears only the recovery slot', async () => {
    const { store, failures } = bootedStore();
    failures.push('Tallora could not save its workspace: read-only file system');
    await expect(store.persistWorkspace()).rejects.toBe('Tallora could not save its workspace: read-only file system');
    expect(store.state.settingsErrors).toEqual({
      recovery: 'Tallora could not save its workspace: read-only file system',
      persistence: 'Tallora could not save its workspace: read-only file system',
    });
    await store.persistWorkspace();
    expect(store.state.settingsErrors).toEqual({
      persistence: 'Tallora could not save its workspace: read-only file system',
    });
  });
});

describe('setDocument', () => {
  it.each([
    // autosave, recovery: local copy, saved document, recovery copy, workspace saves
    [true, true, 'b', 'b', 'b', 1],
    [true, false, 'b', 'b', undefined, 1],
    [false, true, 'a', 'a', 'b', 1],
    [false, false, 'a', 'a', undefined, 0],
  ])('autosave %s, recovery %s', (autosave, documentRecovery, local, saved, recovery, saves) => {
    const { store, storage, workspaces } = bootedStore();
    store.setDocument('a');
    store.applyPreferences(preferences({ autosave, documentRecovery }));
    const before = workspaces().length;
    const notified = vi.fn();
    store.subscribeState(notified);
    store.setDocument('b');
    expect(storage.items['tallora.document']).toBe(local);
    expect(store.state.document).toBe('b');
    expect(store.state.savedDocument).toBe(saved);
    expect(workspaces().length - before).toBe(saves);
    if (recovery) expect(store.state.recoveryUpdatedAt).toBe('2026-12-01T10:00:00.000Z');
    if (saves) expect(workspaces().at(-1)!.recoveryDocument).toBe(recovery);
    expect(notified).not.toHaveBeenCalled();
  });

  it('with autosave off and recovery on saves the old document and the new text as recovery', () => {
    const { store, workspaces } = bootedStore();
    store.setDocument('x = 1');
    store.setPreferences(preferences({ autosave: false }));
    store.setDocument('x = 12');
    expect(workspaces().at(-1)).toMatchObject({ document: 'x = 1', recoveryDocument: 'x = 12' });
  });
});

describe('the workspace step of the boot', () => {
  const stored: PageWorkspace = {
    tape: Array.from({ length: 50 }, (_, n) => entry(n)),
    memory: '12.5',
    document: 'tax = subtotal × 0.0825\n',
    parsingMode: 'auto',
    lastResultContext: '1764',
    recoveryDocument: null,
    recoveryUpdatedAt: null,
  };

  it('keeps a restarted page from overwriting the saved tape, memory and ans', async () => {
    const storage = memoryStorage({
      'tallora.preferences': JSON.stringify(preferences({ decimalSeparator: 'comma' })),
    });
    const { bridge, workspaces } = fakeBridge();
    const store = createStore({ bridge, storage });
    store.notifyState();
    // The preferences step applies the native record while the tape is still empty.
    store.applyPreferences(preferences({ decimalSeparator: 'comma', groupingSeparator: 'period' }));
    await settle();
    expect(workspaces()).toEqual([]);

    const { patch, recovered } = workspaceRestorePatch(stored, store.state);
    store.endWorkspaceStep({ outcome: 'loaded', restored: patch });
    await settle();
    expect(recovered).toBe(false);
    expect(workspaces()).toHaveLength(1);
    expect(workspaces()[0]).toEqual({
      tape: stored.tape,
      memory: '12.5',
      document: 'tax = subtotal × 0.0825\n',
      parsingMode: 'auto',
      lastResultContext: '1764',
      recoveryDocument: null,
      recoveryUpdatedAt: null,
    });
    expect(store.state.lastResultContext).toBe('1764');
  });

  it('keeps what the user did while the record was on its way', async () => {
    const { bridge, workspaces } = fakeBridge();
    const store = createStore({ bridge, storage: memoryStorage() });
    // A commit, a memory key and an edit of the document before the load answers.
    store.updateState({ tape: [entry(100)], lastResultContext: '200' });
    store.updateState({ memory: '' });
    store.setDocument('typed while loading');
    const recorded = { ...stored, recoveryDocument: 'older recovery', recoveryUpdatedAt: '2026-11-30T09:00:00.000Z' };
    const { patch, recovered } = workspaceRestorePatch(recorded, store.state);
    expect(recovered).toBe(true);
    expect(store.endWorkspaceStep({ outcome: 'loaded', restored: patch })).toBe(false);
    await settle();

    expect(store.state.tape).toEqual([entry(100), ...stored.tape]);
    expect([store.state.memory, store.state.lastResultContext, store.state.document]).toEqual([
      '',
      '200',
      'typed while loading',
    ]);
    expect(store.state.recoveryDocument).toBe('typed while loading');
    expect(workspaces()).toHaveLength(1);
    expect(workspaces()[0]).toMatchObject({ memory: '', lastResultContext: '200', document: 'typed while loading' });
  });

  it('cuts the joined tape to the limit and opens the record where nothing changed', () => {
    const { bridge } = fakeBridge();
    const store = createStore({
      bridge,
      storage: memoryStorage({ 'tallora.preferences': JSON.stringify(preferences({ historyLimit: 3 })) }),
    });
    store.updateState({ tape: [entry(100), entry(101)] });
    const { patch } = workspaceRestorePatch(stored, store.state);
    expect(store.endWorkspaceStep({ outcome: 'loaded', restored: patch })).toBe(true);
    expect(store.state.tape).toEqual([entry(100), entry(101), entry(0)]);
    expect([store.state.memory, store.state.lastResultContext, store.state.document]).toEqual([
      '12.5',
      '1764',
      stored.document,
    ]);
  });

  it('saves a change held back during a failed or empty load once the step ends', async () => {
    for (const step of [{ outcome: 'failed', message: 'unreadable' }, { outcome: 'absent' }] as const) {
      const { bridge, workspaces } = fakeBridge();
      const store = createStore({ bridge, storage: memoryStorage() });
      store.setDocument('typed while booting');
      store.updateState({ tape: [entry(1)] });
      expect(workspaces()).toEqual([]);
      store.endWorkspaceStep(step);
      expect(workspaces()).toHaveLength(1);
      expect(workspaces()[0]).toMatchObject({ tape: [entry(1)], document: 'typed while booting' });
      store.endWorkspaceStep(step);
      expect(workspaces()).toHaveLength(1);
    }
  });

  it('after a failed load saves nothing until the user changes the tape, memory, document or result', async () => {
    const changes: [string, (store: Store) => void][] = [
      ['a calculation', (store) => store.updateState({ tape: [entry(1)] })],
      ['the memory', (store) => store.updateState({ memory: '5' })],
      ['a cleared result', (store) => store.updateState({ lastResultContext: undefined })],
      ['the document', (store) => store.setDocument('a = 1')],
    ];
    for (const [what, change] of changes) {
      const { bridge, workspaces } = fakeBridge();
      const reported: string[] = [];
      const store = createStore({
        bridge,
        storage: memoryStorage(),
        reporter: {
          failure: (file, message) => reported.push(`${file}: ${message}`),
          recovery: (file) => reported.push(`${file} ok`),
        },
      });
      // As a page holds a result restored from browser storage.
      store.updateState({ lastResultContext: '7' }, { quiet: true });
      // Applying the stored preferences during the boot asks for a save; it is held, then dropped.
      store.applyPreferences(preferences({ theme: 'dark' }));
      store.endWorkspaceStep({ outcome: 'failed', message: 'Tallora could not read its saved workspace: bad' });
      expect(store.state.settingsErrors.recovery, what).toBe('Tallora could not read its saved workspace: bad');
      store.applyPreferences(preferences({ theme: 'light' }));
      void store.setPreferences(preferences({ theme: 'dark' }));
      store.updateState({ memory: '', tape: [] });
      store.setDocument(store.state.document);
      await settle();
      expect(workspaces(), what).toEqual([]);
      change(store);
      await settle();
      expect(workspaces(), what).toHaveLength(1);
      expect(reported, what).toEqual([
        'workspace: Tallora could not read its saved workspace: bad',
        'preferences ok',
        'workspace ok',
      ]);
      // Saved once, the file is the page's: the store saves as always again.
      store.applyPreferences(preferences({ theme: 'light' }));
      expect(workspaces(), what).toHaveLength(2);
    }
  });

  it('saves a cleared result, so that it stays cleared after a restart', async () => {
    const { store, workspaces } = bootedStore();
    store.updateState({ lastResultContext: '42' });
    store.updateState({ lastResultContext: undefined });
    expect(workspaces().map((workspace) => workspace.lastResultContext)).toEqual(['42', undefined]);
  });

  it('reports each failed save and the success that ends the run', async () => {
    const { bridge, failures } = fakeBridge();
    const reported: string[] = [];
    const store = createStore({
      bridge,
      storage: memoryStorage(),
      reporter: {
        failure: (file, message) => reported.push(`${file}: ${message}`),
        recovery: (file) => reported.push(`${file} ok`),
      },
    });
    store.endWorkspaceStep({ outcome: 'absent' });
    failures.push('full', 'full');
    await store.persistWorkspace().catch(() => undefined);
    await store.setPreferences(preferences({ theme: 'dark' }));
    await store.persistWorkspace();
    // The preferences change saves the workspace too.
    expect(reported).toEqual(['workspace: full', 'preferences: full', 'workspace ok', 'workspace ok']);
  });

  it('saves nothing when nothing changed before an empty load', () => {
    const { bridge, workspaces } = fakeBridge();
    createStore({ bridge, storage: memoryStorage() }).endWorkspaceStep({ outcome: 'absent' });
    expect(workspaces()).toEqual([]);
  });

  it('never saves the workspace of a page that does not load it', async () => {
    const { bridge, saves } = fakeBridge();
    const store = createStore({ bridge, storage: memoryStorage() });
    store.setPreferences(preferences({ theme: 'dark' }));
    store.setDocument('x');
    await settle();
    expect(saves.map((save) => save.command)).toEqual(['save_preferences']);
    await store.persistWorkspace();
    expect(saves.map((save) => save.command)).toEqual(['save_preferences', 'save_workspace']);
  });
});

describe('the preferences step of the boot', () => {
  const local = preferences({ theme: 'light', locale: 'fr-FR' });
  const saved = preferences({ theme: 'system', locale: 'de-DE', closeToTray: true });

  /** A store that started from the page's own copy, its preferences step begun. */
  function steppingStore() {
    const fake = fakeBridge();
    const storage = memoryStorage({ 'tallora.preferences': JSON.stringify(local) });
    const store = createStore({ bridge: fake.bridge, storage });
    store.beginPreferencesStep();
    const preferenceSaves = () =>
      fake.saves.filter((save) => save.command === 'save_preferences').map((save) => save.value);
    return { ...fake, store, storage, preferenceSaves };
  }

  it.each([
    {
      case: 'changes laid over the loaded record, saved once',
      change: (store: Store) => [
        store.setPreferences({ ...store.state.preferences, theme: 'dark' }),
        store.setPreferences({ ...store.state.preferences, mode: 'line' }),
      ],
      stored: saved,
      ended: true,
      result: { ...saved, theme: 'dark', mode: 'line' },
      saves: [{ ...saved, theme: 'dark', mode: 'line' }],
    },
    {
      case: 'no change: the loaded record applied, nothing saved',
      change: () => [],
      stored: saved,
      ended: false,
      result: saved,
      saves: [],
    },
    {
      case: 'a change back to the value in force counts as none',
      change: (store: Store) => [store.setPreferences({ ...store.state.preferences })],
      stored: saved,
      ended: false,
      result: saved,
      saves: [],
    },
    {
      case: 'nothing loaded: the changes kept and saved with the page copy',
      change: (store: Store) => [store.setPreferences({ ...store.state.preferences, closeToTray: true })],
      stored: undefined,
      ended: true,
      result: { ...local, closeToTray: true },
      saves: [{ ...local, closeToTray: true }],
    },
    {
      case: 'nothing loaded and no change: nothing saved by the step',
      change: () => [],
      stored: undefined,
      ended: false,
      result: local,
      saves: [],
    },
  ])('$case', async ({ change, stored, ended, result, saves }) => {
    const { store, storage, preferenceSaves } = steppingStore();
    const pending = change(store);
    await settle();
    // Applied at once, but not saved natively while the load is in flight.
    expect(preferenceSaves()).toEqual([]);
    expect(store.endPreferencesStep(stored)).toBe(ended);
    expect(store.state.preferences).toEqual(result);
    expect(JSON.parse(storage.items['tallora.preferences']!)).toEqual(result);
    expect(preferenceSaves()).toEqual(saves);
    await expect(Promise.all(pending)).resolves.toEqual(pending.map(() => true));
    store.setPreferences({ ...store.state.preferences, theme: 'light' });
    expect(preferenceSaves()).toEqual([...saves, { ...result, theme: 'light' }]);
  });

  it('answers the waiting callers with the outcome of the one save', async () => {
    const { store, failures } = steppingStore();
    const pending = store.setPreferences({ ...store.state.preferences, theme: 'dark' });
    failures.push('Tallora could not save its settings: disk full');
    store.endPreferencesStep(saved);
    await expect(pending).resolves.toBe(false);
    expect(store.state.settingsErrors.persistence).toBe('Tallora could not save its settings: disk full');
    expect(store.state.preferences.theme).toBe('dark');
  });

  it('takes the current document as saved when autosave comes back on during the step', () => {
    const { store } = steppingStore();
    store.setPreferences({ ...store.state.preferences, autosave: false });
    store.setDocument('a = 2\n');
    store.setPreferences({ ...store.state.preferences, autosave: true });
    expect(store.state.savedDocument).toBe('a = 2\n');
  });
});

describe('workspaceRestorePatch', () => {
  const current = { document: 'current', savedDocument: 'current saved' };
  const record = (changes: Partial<PageWorkspace>): PageWorkspace => ({
    tape: [entry(1), entry(2), entry(3)],
    memory: '',
    document: 'a = 1,5',
    lastResultContext: '9',
    recoveryDocument: null,
    recoveryUpdatedAt: null,
    ...changes,
  });
  it.each<[string, Partial<PageWorkspace>, Partial<UiPreferences>, string, string, boolean]>([
    ['a null recovery opens the document', {}, {}, 'a = 1,5', 'a = 1,5', false],
    ['a recovery copy is opened', { recoveryDocument: 'a = 1.25' }, {}, 'a = 1.25', 'a = 1,5', true],
    [
      'recovery off opens the document',
      { recoveryDocument: 'a = 1.25' },
      { documentRecovery: false },
      'a = 1,5',
      'a = 1,5',
      false,
    ],
    ['empty texts keep the current ones', { document: '' }, {}, 'current', 'current saved', false],
  ])('%s', (_name, changes, prefs, document, savedDocument, recovered) => {
    const result = workspaceRestorePatch(record(changes), { ...current, preferences: preferences(prefs) });
    expect([result.patch.document, result.patch.savedDocument, result.recovered]).toEqual([
      document,
      savedDocument,
      recovered,
    ]);
  });

  it('cuts the tape to the limit and keeps ans only when asked to', () => {
    const { patch } = workspaceRestorePatch(record({}), {
      ...current,
      preferences: preferences({ historyLimit: 2, persistedResultContext: false }),
    });
    expect(patch.tape).toEqual([entry(1), entry(2)]);
    expect(patch).not.toHaveProperty('lastResultContext');
  });
});

describe('withBusy', () => {
  let store: Store;
  beforeEach(() => {
    vi.useFakeTimers();
    store = bootedStore().store;
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  const after = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

  it('never shows the busy state for evaluations shorter than 200 ms', async () => {
    const busy: boolean[] = [];
    store.subscribeState((state) => busy.push(state.busy));
    const running = store.withBusy(() => after(150).then(() => 'done'));
    await vi.advanceTimersByTimeAsync(150);
    expect(await running).toBe('done');
    await vi.advanceTimersByTimeAsync(500);
    expect(busy).toEqual([]);
  });

  it('shows it from 200 ms until the last overlapping evaluation ends', async () => {
    const first = store.withBusy(() => after(300));
    await vi.advanceTimersByTimeAsync(100);
    const second = store.withBusy(() => after(400));
    await vi.advanceTimersByTimeAsync(99);
    expect(store.state.busy).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(store.state.busy).toBe(true);
    await vi.advanceTimersByTimeAsync(100);
    await first;
    expect(store.state.busy).toBe(true);
    await vi.advanceTimersByTimeAsync(200);
    await second;
    expect(store.state.busy).toBe(false);
  });

  it('ends the busy state when an evaluation fails', async () => {
    const failing = store.withBusy(() => after(250).then(() => Promise.reject(new Error('x'))));
    const outcome = expect(failing).rejects.toThrow('x');
    await vi.advanceTimersByTimeAsync(200);
    expect(store.state.busy).toBe(true);
    await vi.advanceTimersByTimeAsync(50);
    await outcome;
    expect(store.state.busy).toBe(false);
  });
});
