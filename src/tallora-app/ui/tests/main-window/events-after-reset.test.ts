// The main window hearing of a reset saved by the settings window: after "Reset everything" it
// takes the erased workspace instead of writing its own back.
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import * as events from '../../src/main-window/events';
import { toStoredPreferences } from '../../src/shared/native/preferences-record';
import { DEFAULT_PREFERENCES, SAMPLE_DOCUMENT } from '../../src/shared/preferences-model';
import { startPageStore } from '../../src/shared/store';

const BLANK = {
  version: 2,
  tape: [],
  memory: '',
  document: SAMPLE_DOCUMENT,
  parsing_mode: 'auto',
  last_result_context: null,
  recovery_document: SAMPLE_DOCUMENT,
  recovery_updated_at: '2026-12-02T10:00:00.000Z',
};
const OLD_WORK = {
  ...BLANK,
  tape: [{ expression: '1+1', canonical: '2', displayed: '2', exact: true, rounded: false }],
  memory: '42',
  document: 'x = 5\n',
  recovery_document: 'x = 5\n',
  recovery_updated_at: '2026-12-01T09:00:00.000Z',
};

/** A main page holding work, over a native side whose workspace file is `stored`. */
async function mainPage(stored: Record<string, unknown>) {
  const sent: { command: string; args: Record<string, unknown> }[] = [];
  let answerLoad: (() => void) | undefined;
  Object.defineProperty(window, '__TALLORA__', {
    configurable: true,
    value: {
      invoke: (command: string, args: Record<string, unknown>) => {
        sent.push({ command, args });
        if (command !== 'load_workspace') return Promise.resolve(null);
        return new Promise((resolve) => {
          answerLoad = () => resolve(stored);
        });
      },
      listen: async () => async () => undefined,
    },
  });
  const store = startPageStore();
  store.endWorkspaceStep({ outcome: 'absent' });
  store.updateState(
    {
      preferences: { ...DEFAULT_PREFERENCES, theme: 'dark', acceptedTermsVersion: '2026-11-29' },
      tape: OLD_WORK.tape,
      memory: '42',
      document: 'x = 5\n',
      savedDocument: 'x = 5\n',
      lastResultContext: '2',
      recoveryDocument: 'x = 5\n',
      recoveryUpdatedAt: OLD_WORK.recovery_updated_at,
      expression: '7*',
    },
    { quiet: true },
  );
  const preview = vi.fn(async () => undefined);
  const receive = (preferences: typeof DEFAULT_PREFERENCES) =>
    events.onPreferencesChanged(toStoredPreferences(preferences), preview);
  const load = async () => {
    await vi.waitFor(() => expect(answerLoad).toBeDefined(), { timeout: 10_000 });
    answerLoad!();
    await new Promise((resolve) => setTimeout(resolve, 0));
  };
  const workspaces = () => sent.filter((call) => call.command === 'save_workspace').map((call) => call.args.workspace);
  return { store, receive, load, preview, workspaces, sent };
}

beforeEach(() => localStorage.clear());
afterEach(() => Reflect.deleteProperty(window, '__TALLORA__'));

describe('the main window after a reset in the settings window', () => {
  test('"Reset everything": the erased workspace is taken, and the old work is never saved again', async () => {
    const page = await mainPage(BLANK);
    page.receive(DEFAULT_PREFERENCES);
    await page.load();
    const { state } = page.store;
    expect(state).toMatchObject({
      tape: [],
      memory: '',
      document: SAMPLE_DOCUMENT,
      expression: '',
      lastResultContext: undefined,
    });
    expect(state.preferences).toEqual(DEFAULT_PREFERENCES);
    expect(page.workspaces().length).toBeGreaterThan(0);
    for (const saved of page.workspaces()) {
      expect(saved).toMatchObject({ tape: [], memory: '', document: SAMPLE_DOCUMENT });
    }
    expect(localStorage.getItem('tallora.document')).toBe(SAMPLE_DOCUMENT);
    expect(page.preview).toHaveBeenCalledOnce();
  });

  test('"Reset all settings": the work stays', async () => {
    const page = await mainPage(OLD_WORK);
    page.receive(DEFAULT_PREFERENCES);
    await page.load();
    expect(page.store.state).toMatchObject({ memory: '42', document: 'x = 5\n', expression: '7*' });
    expect(page.store.state.tape).toHaveLength(1);
    expect(page.store.state.preferences).toEqual(DEFAULT_PREFERENCES);
  });

  test('a change saved while the workspace loads is not undone by the reset', async () => {
    const page = await mainPage(BLANK);
    page.receive(DEFAULT_PREFERENCES);
    page.receive({ ...DEFAULT_PREFERENCES, theme: 'light' });
    await page.load();
    expect(page.store.state.preferences.theme).toBe('light');
    expect(page.store.state.tape).toEqual([]);
  });

  test('any other change applies at once, without a load', async () => {
    const page = await mainPage(BLANK);
    page.receive({ ...DEFAULT_PREFERENCES, precision: 32 });
    expect(page.store.state.preferences.precision).toBe(32);
    expect(page.sent.map((call) => call.command)).not.toContain('load_workspace');
  });
});
