// @vitest-environment node
import { describe, expect, test } from 'vitest';
import type { PageWorkspace } from '../../src/shared/native/workspace-record';
import { fallbackCapabilities } from '../../src/shared/platform';
import { DEFAULT_PREFERENCES, SAMPLE_DOCUMENT, type UiPreferences } from '../../src/shared/preferences-model';
import type { Registration } from '../../src/settings/controls/controls';
import {
  RESET_EVERYTHING_DONE,
  isBlankSlateFromElsewhere,
  isResetPreferences,
  resetEverything,
  type ResetEverythingSteps,
} from '../../src/settings/reset';
import { initialState, type UiState } from '../../src/shared/store';

/** The steps of a page holding some work, each recording what it did and when. */
function pageWithWork(registration: Registration = { ok: true }) {
  const done: string[] = [];
  const state: UiState = {
    ...initialState(undefined),
    preferences: { ...DEFAULT_PREFERENCES, theme: 'dark', autostart: true, hideDockIcon: true, mainWindowWidth: 900 },
    tape: [{ expression: '1+1', canonical: '2', displayed: '2', exact: true, rounded: false }],
    memory: '42',
    document: 'x = 5\n',
    lastResultContext: '2',
    recoveryDocument: 'x = 5\n',
    recoveryUpdatedAt: '2026-12-01T09:00:00.000Z',
    expression: '3*',
  };
  let workspaceSaved: Partial<UiState> | undefined;
  let preferencesSaved: UiPreferences | undefined;
  const steps: ResetEverythingSteps = {
    capabilities: { ...fallbackCapabilities(''), widget: true },
    state,
    registerWidgetShortcut: async (shortcut, enabled) => {
      done.push(`register ${shortcut} ${enabled}`);
      return registration;
    },
    centerWidget: () => done.push('center_widget'),
    clearResultContext: () => done.push('clear_result_context'),
    applyPreferences: (preferences) => {
      state.preferences = preferences;
      done.push('apply preferences');
    },
    setDocument: (text) => {
      state.document = text;
      state.recoveryDocument = text;
      state.recoveryUpdatedAt = '2026-12-02T10:00:00.000Z';
      done.push('set document');
    },
    persistWorkspace: async () => {
      workspaceSaved = {
        tape: state.tape,
        memory: state.memory,
        document: state.document,
        lastResultContext: state.lastResultContext,
      };
      done.push('save_workspace');
    },
    savePreferences: async (preferences) => {
      preferencesSaved = preferences;
      done.push('save_preferences');
      return true;
    },
    followDesktopPreferences: (change) => done.push(`desktop ${Object.keys(change).length > 40 ? 'all' : 'some'}`),
    updateState: (patch, options) => {
      Object.assign(state, patch);
      if (!options?.quiet) done.push('notify');
    },
    showMessage: (text) => done.push(`message ${text}`),
    previewAfterChange: async () => {
      done.push('preview');
    },
  };
  return { steps, state, done, saved: () => ({ workspaceSaved, preferencesSaved }) };
}

describe('Reset everything', () => {
  test('erases the workspace before the default preferences are saved, and the desktop follows', async () => {
    const page = pageWithWork();
    expect(await resetEverything(page.steps)).toBe(true);
    expect(page.done).toEqual([
      'register CmdOrCtrl+Shift+Space true',
      'center_widget',
      'clear_result_context',
      'apply preferences',
      'set document',
      'save_workspace',
      'save_preferences',
      'desktop all',
      `message ${RESET_EVERYTHING_DONE}`,
      'notify',
      'preview',
    ]);
    const { workspaceSaved, preferencesSaved } = page.saved();
    expect(workspaceSaved).toEqual({ tape: [], memory: '', document: SAMPLE_DOCUMENT, lastResultContext: undefined });
    expect(isResetPreferences(preferencesSaved!)).toBe(true);
    expect(preferencesSaved!.acceptedTermsVersion).toBe('');
    // The native side keeps the window size: the page goes on carrying what it heard.
    expect(preferencesSaved!.mainWindowWidth).toBe(900);
    expect(page.state.expression).toBe('');
  });

  test('saves the shortcut the native side registered', async () => {
    const page = pageWithWork({
      ok: true,
      status: { shortcut: 'Ctrl+Shift+Space', enabled: true, active: true, error: null },
    });
    await resetEverything(page.steps);
    expect(page.saved().preferencesSaved!.widgetShortcut).toBe('Ctrl+Shift+Space');
  });

  test('erases and resets all the same when the default shortcut is refused, keeping the shortcut as it was', async () => {
    const page = pageWithWork({ ok: false });
    page.state.preferences = { ...page.state.preferences, widgetShortcut: 'CmdOrCtrl+Alt+K', widgetEnabled: false };
    const refused = 'Ctrl+Shift+Space is already registered by another application.';
    page.steps.registerWidgetShortcut = async () => {
      page.state.settingsErrors = { shortcut: refused };
      page.done.push('register');
      return { ok: false };
    };
    expect(await resetEverything(page.steps)).toBe(false);
    expect(page.done).toEqual([
      'register',
      'center_widget',
      'clear_result_context',
      'apply preferences',
      'set document',
      'save_workspace',
      'save_preferences',
      'desktop all',
      `message ${RESET_EVERYTHING_DONE}`,
      'notify',
      'preview',
    ]);
    const { workspaceSaved, preferencesSaved } = page.saved();
    expect(workspaceSaved).toEqual({ tape: [], memory: '', document: SAMPLE_DOCUMENT, lastResultContext: undefined });
    // The refusal stays in the shortcut's own line; the shortcut stays what is registered.
    expect(page.state.settingsErrors.shortcut).toBe(refused);
    expect(preferencesSaved).toMatchObject({
      theme: 'system',
      widgetShortcut: 'CmdOrCtrl+Alt+K',
      widgetEnabled: false,
    });
  });

  test('an erase that could not be saved is said so, not reported as done', async () => {
    const page = pageWithWork();
    page.steps.persistWorkspace = async () => {
      page.state.settingsErrors = { recovery: 'Tallora could not save your work: disk full' };
      throw new Error('disk full');
    };
    await resetEverything(page.steps);
    expect(page.done).toContain('message Tallora could not save your work: disk full');
    expect(page.done).not.toContain(`message ${RESET_EVERYTHING_DONE}`);
  });

  test('does not center a widget the platform lacks', async () => {
    const page = pageWithWork();
    page.steps.capabilities = fallbackCapabilities('');
    await resetEverything(page.steps);
    expect(page.done).not.toContain('center_widget');
  });
});

describe('what the main window recognises as Reset everything', () => {
  const blank: PageWorkspace = {
    tape: [],
    memory: '',
    document: SAMPLE_DOCUMENT,
    recoveryDocument: SAMPLE_DOCUMENT,
    recoveryUpdatedAt: '2026-12-02T10:00:00.000Z',
  };
  const mine = { recoveryUpdatedAt: '2026-12-01T09:00:00.000Z' };

  test.each<[string, PageWorkspace, { recoveryUpdatedAt?: string | null | undefined }, boolean]>([
    ['the blank slate another window wrote', blank, mine, true],
    ['the blank slate the window wrote itself', blank, { recoveryUpdatedAt: blank.recoveryUpdatedAt }, false],
    [
      'a workspace with a tape',
      { ...blank, tape: [{ expression: '1', canonical: '1', displayed: '1', exact: true, rounded: false }] },
      mine,
      false,
    ],
    ['a workspace with memory', { ...blank, memory: '7' }, mine, false],
    ['another document', { ...blank, document: 'x = 1\n' }, mine, false],
    [
      'a first start, which keeps no recovery copy',
      { ...blank, recoveryDocument: null, recoveryUpdatedAt: null },
      mine,
      false,
    ],
  ])('%s: %s', (_, workspace, state, expected) => {
    expect(isBlankSlateFromElsewhere(workspace, state)).toBe(expected);
  });

  test('only a record with every setting at its default is a reset', () => {
    expect(isResetPreferences({ ...DEFAULT_PREFERENCES, mainWindowWidth: 1000, mainWindowHeight: 800 })).toBe(true);
    expect(isResetPreferences({ ...DEFAULT_PREFERENCES, acceptedTermsVersion: '2026-11-29' })).toBe(false);
    expect(isResetPreferences({ ...DEFAULT_PREFERENCES, theme: 'dark' })).toBe(false);
    // A reset whose default shortcut was refused keeps the shortcut in force.
    expect(
      isResetPreferences({ ...DEFAULT_PREFERENCES, widgetShortcut: 'CmdOrCtrl+Alt+J', widgetEnabled: false }),
    ).toBe(true);
  });
});
