// "Reset everything": every setting back to its default, and History, memory and the saved
// document erased, in the files and in every open window.
import { IDLE_RESULT } from '../shared/result-fields';
import { reportRecovery } from '../shared/failure-notice';
import { loadWorkspace } from '../shared/native/ipc';
import type { PageWorkspace } from '../shared/native/workspace-record';
import type { PlatformCapabilities } from '../shared/platform';
import {
  PREFERENCE_FIELDS,
  SAMPLE_DOCUMENT,
  defaultPreferences,
  type UiPreferences,
} from '../shared/preferences-model';
import type { Registration } from './controls/controls';
import {
  setDocument,
  state as pageState,
  updateState,
  type PageState,
  type PatchOptions,
  type UiState,
} from '../shared/store';

export const RESET_EVERYTHING_QUESTION =
  'Reset every setting and erase History, memory, and the saved document? This cannot be undone.';
export const RESET_EVERYTHING_DONE = 'Tallora reset to a blank slate.';

/** What the reset does, each step lent by the page (and by tests). */
export interface ResetEverythingSteps {
  capabilities: PlatformCapabilities;
  state: PageState;
  registerWidgetShortcut(shortcut: string, enabled: boolean): Promise<Registration>;
  centerWidget(): void;
  clearResultContext(): void;
  applyPreferences(preferences: UiPreferences): void;
  setDocument(text: string): void;
  persistWorkspace(): Promise<unknown>;
  savePreferences(preferences: UiPreferences): Promise<boolean>;
  followDesktopPreferences(change: Partial<UiPreferences>): void;
  updateState(patch: Partial<UiState>, options?: PatchOptions): void;
  showMessage(text: string): void;
  previewAfterChange(): Promise<void>;
}

/**
 * Runs the reset, which the user has confirmed; answers whether the default shortcut could be
 * registered. A refused registration is only reported in the shortcut's error line: the shortcut
 * stays as it was, and everything else is reset and erased all the same. The erased workspace
 * is written before the default preferences are saved, so a window that hears of those
 * preferences already finds the blank workspace.
 */
export async function resetEverything(steps: ResetEverythingSteps): Promise<boolean> {
  const { state } = steps;
  const fresh = defaultPreferences();
  const registration = await steps.registerWidgetShortcut(fresh.widgetShortcut, fresh.widgetEnabled);
  if (!registration.ok) {
    fresh.widgetShortcut = state.preferences.widgetShortcut;
    fresh.widgetEnabled = state.preferences.widgetEnabled;
  } else if (registration.status) {
    fresh.widgetShortcut = registration.status.shortcut;
    fresh.widgetEnabled = registration.status.enabled;
  }
  // The window size is the native side's to keep; the page carries what it last heard.
  if (state.preferences.mainWindowWidth !== undefined) fresh.mainWindowWidth = state.preferences.mainWindowWidth;
  if (state.preferences.mainWindowHeight !== undefined) fresh.mainWindowHeight = state.preferences.mainWindowHeight;

  if (steps.capabilities.widget) steps.centerWidget();
  // Saved below, with the document and the preferences, and drawn when those are applied.
  steps.updateState(
    {
      tape: [],
      memory: '',
      recoveryDocument: undefined,
      recoveryUpdatedAt: undefined,
      lastResultContext: undefined,
      expression: '',
    },
    { quiet: true },
  );
  steps.clearResultContext();
  steps.applyPreferences(fresh);
  steps.setDocument(SAMPLE_DOCUMENT);
  const erased = await steps.persistWorkspace().then(
    () => true,
    () => false,
  );
  void steps.savePreferences(fresh);
  steps.followDesktopPreferences(fresh);
  steps.showMessage(erased ? RESET_EVERYTHING_DONE : (state.settingsErrors.recovery ?? RESET_EVERYTHING_DONE));
  steps.updateState({ committedEquation: '' });
  await steps.previewAfterChange();
  return registration.ok;
}

/**
 * Whether a record holds every setting at its default: what either reset saves. The widget's
 * shortcut and switch are left out: a reset keeps them when the default shortcut is refused.
 */
export function isResetPreferences(preferences: UiPreferences): boolean {
  const defaults = defaultPreferences();
  return PREFERENCE_FIELDS.every(
    (field) => field === 'widgetShortcut' || field === 'widgetEnabled' || preferences[field] === defaults[field],
  );
}

/**
 * Whether a stored workspace is the blank slate "Reset everything" writes, written by another
 * window: nothing on the tape or in memory, the sample document as the document and as its
 * recovery copy, taken at another time than the window's own copy.
 */
export function isBlankSlateFromElsewhere(
  workspace: PageWorkspace,
  state: Pick<UiState, 'recoveryUpdatedAt'>,
): boolean {
  return (
    workspace.tape.length === 0 &&
    workspace.memory === '' &&
    workspace.document === SAMPLE_DOCUMENT &&
    workspace.recoveryDocument === SAMPLE_DOCUMENT &&
    typeof workspace.recoveryUpdatedAt === 'string' &&
    workspace.recoveryUpdatedAt !== state.recoveryUpdatedAt
  );
}

/**
 * In the main window: when the stored workspace is the blank slate another window's "Reset
 * everything" wrote, the page takes it in place of its own tape, memory, document and result,
 * and saves it, so that nothing of the old work is written back. Answers whether it did.
 */
export async function takeWorkspaceErasedElsewhere(): Promise<boolean> {
  const workspace = await loadWorkspace().catch(() => null);
  if (!workspace || !isBlankSlateFromElsewhere(workspace, pageState)) return false;
  const document = workspace.document ?? SAMPLE_DOCUMENT;
  updateState(
    {
      tape: [],
      memory: '',
      lastResultContext: undefined,
      expression: '',
      committedEquation: '',
      ...IDLE_RESULT,
      errorMessage: '',
      lineResults: [],
      savedDocument: document,
    },
    { quiet: true },
  );
  setDocument(document);
  // The file is readable again: a failure of the window's own load or saves is over.
  reportRecovery('workspace');
  return true;
}
