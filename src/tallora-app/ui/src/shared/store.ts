// The page's state, one plain record changed through a merge-and-notify setter, and the rules
// that carry preference and workspace changes into browser storage and the native files.
import type { DeepReadonly } from './deep-readonly';
import { IDLE_RESULT } from './result-fields';
import { limitTape } from './history-tape';
import { describeError } from './native/failures';
import { savePreferences, saveWorkspace } from './native/ipc';
import { nextFrame } from './frames';
import { pageSignal } from './page-signal';
import type { LineResult, TapeEntry } from './native/records';
import type { PageWorkspace } from './native/workspace-record';
import {
  browserStorage,
  loadLocalDocument,
  loadLocalPreferences,
  saveLocalDocument,
  saveLocalPreferences,
  type Mode,
  type PreferenceStorage,
  type UiPreferences,
} from './preferences-model';

/** Messages of failed saves and commands, shown by the settings view. */
export interface SettingsErrors {
  persistence?: string | undefined;
  recovery?: string | undefined;
  shortcut?: string | undefined;
  cli?: string | undefined;
  /** A setting this platform or engine cannot honour; cleared by every accepted change. */
  unsupported?: string | undefined;
  /** The main window's current failure to load or save its files, as the settings window hears of it. */
  mainWindow?: string | undefined;
}

export interface UiState {
  /** The calculator expression being edited, canonical. */
  expression: string;
  /** The expression of the last commit while it is shown with " =" after it; "" once editing resumes. */
  committedEquation: string;
  /** Displayed text of the latest answer, preview or commit. */
  displayedResult: string;
  /** Canonical text of the latest answer. */
  canonicalResult: string;
  /** Copy text of the latest answer. */
  copyableResult: string;
  /** Whether the latest answer is exact. */
  resultExact: boolean;
  /** Whether the latest answer's displayed text was rounded. */
  resultRounded: boolean;
  /** The calculator's current error; "" when there is none. */
  errorMessage: string;
  /** The memory value as canonical text; "" when the memory is empty. */
  memory: string;
  /** History entries, newest first. */
  tape: TapeEntry[];
  /** Mirror of the `complexMode` preference. */
  complexMode: boolean;
  /** The latest announcement of the screen-reader status line. */
  status: string;
  /** The preferences in force. */
  preferences: UiPreferences;
  /** The Line-mode document, canonical. */
  document: string;
  /** The document as persisted while autosave is off. */
  savedDocument: string;
  /** Results of the latest document evaluation, one per line. */
  lineResults: LineResult[];
  /** Index of the Line-mode line that holds the caret. */
  focusedLine: number;
  /** Whether the Line-mode variables strip is expanded. */
  variablesOpen: boolean;
  /** Evaluations have been running for at least 200 ms. */
  busy: boolean;
  /** Failure messages by slot; a slot is absent when all is well. */
  settingsErrors: SettingsErrors;
  /** Canonical text of the last committed result, sent as `lastResult`; absent or null when none. */
  lastResultContext?: string | null | undefined;
  /** The latest document text kept for recovery. */
  recoveryDocument?: string | null | undefined;
  /** When `recoveryDocument` was taken, ISO 8601 UTC. */
  recoveryUpdatedAt?: string | null | undefined;
}

/** The page's state as every module but the store sees it: changed only through `updateState`. */
export type PageState = DeepReadonly<UiState>;

/** The state of a page that has just started, from its browser-storage copies. */
export function initialState(storage: PreferenceStorage | undefined): UiState {
  const preferences = loadLocalPreferences(storage);
  // The stored document is canonical already; canonicalising it again would read its points
  // as group separators under a comma locale.
  const document = loadLocalDocument(storage);
  return {
    expression: '',
    committedEquation: '',
    ...IDLE_RESULT,
    errorMessage: '',
    memory: '',
    tape: [],
    complexMode: preferences.complexMode,
    status: '',
    preferences,
    document,
    savedDocument: document,
    lineResults: [],
    focusedLine: 0,
    variablesOpen: false,
    busy: false,
    settingsErrors: {},
  };
}

/** The patch that opens a stored workspace, and whether its recovery copy was the text opened. */
export function workspaceRestorePatch(
  workspace: PageWorkspace,
  state: Pick<UiState, 'preferences' | 'document' | 'savedDocument'>,
): { patch: Partial<UiState>; recovered: boolean } {
  const preferences = state.preferences;
  const recovery = workspace.recoveryDocument;
  const recovered = preferences.documentRecovery && typeof recovery === 'string' && recovery !== '';
  const opened = recovered ? recovery : (workspace.document ?? '');
  const stored = workspace.document ?? '';
  // Stored texts are canonical: they are taken as they are.
  const patch: Partial<UiState> = {
    tape: workspace.tape.slice(0, preferences.historyLimit),
    memory: workspace.memory,
    document: opened === '' ? state.document : opened,
    savedDocument: stored === '' ? state.savedDocument : stored,
    recoveryDocument: workspace.recoveryDocument,
    recoveryUpdatedAt: workspace.recoveryUpdatedAt,
  };
  if (preferences.persistedResultContext) patch.lastResultContext = workspace.lastResultContext;
  return { patch, recovered };
}

/** How the boot's workspace step ended: a record was opened, nothing was saved, or the load failed. */
export type WorkspaceStep =
  | { outcome: 'loaded'; restored: Partial<UiState> }
  | { outcome: 'absent' }
  | { outcome: 'failed'; message: string };

/** Where the store tells of failed and recovered saves of a file (the main window's notice). */
export interface FailureReporter {
  failure(source: SavedFile, message: string): void;
  recovery(source: SavedFile): void;
}

/** The two native files the pages save. */
export type SavedFile = 'workspace' | 'preferences';

/** The native saves the store makes. */
export interface StoreBridge {
  savePreferences(preferences: UiPreferences): Promise<unknown>;
  saveWorkspace(workspace: PageWorkspace): Promise<unknown>;
}

export interface StoreOptions {
  bridge: StoreBridge;
  storage: PreferenceStorage | undefined;
  /** The clock of recovery times. */
  now?: () => Date;
  /** Told of every save's outcome and of failed loads; none by default. */
  reporter?: FailureReporter;
  /**
   * When subscribers are called: `render` runs them later, once for every change made since
   * (the page's own store waits for the next animation frame). By default they are called at
   * every change.
   */
  schedule?: (render: () => void) => void;
}

export type Subscriber = (state: PageState) => void;

/** How a subscriber is called. */
export interface SubscribeOptions {
  /**
   * At every change, without waiting for the scheduled render: for what is no drawing and must
   * follow at once (key sounds, whose audio may start only within the user's gesture).
   */
  immediate?: boolean;
}

/** How `updateState` takes a patch. */
export interface PatchOptions {
  /**
   * Only written: no subscriber is called and nothing is saved. For what the page already shows
   * (the text of a field being typed in), or what the caller saves and redraws itself.
   */
  quiet?: boolean;
}

export interface Store {
  readonly state: PageState;
  /**
   * Adds a subscriber, called after changes in order of subscription (once for all the changes
   * a scheduled render gathers); answers its remover.
   */
  subscribeState(subscriber: Subscriber, options?: SubscribeOptions): () => void;
  /** Calls every subscriber without a change. */
  notifyState(): void;
  /** Calls the subscribers now when a change is waiting for them: before reading what they draw. */
  flushState(): void;
  /**
   * The one way to change the state: merges the patch and notifies; a patch holding tape or
   * memory saves the workspace under autosave.
   */
  updateState(patch: Partial<UiState>, options?: PatchOptions): void;
  /**
   * A preferences change made in this page: stored locally, saved natively, applied. Answers
   * whether the native save succeeded; callers need not wait for it.
   */
  setPreferences(preferences: UiPreferences): Promise<boolean>;
  /** Preferences that came from the native side: stored locally and applied, not saved back. */
  applyPreferences(preferences: UiPreferences): void;
  setMode(mode: Mode): void;
  /** Stores the canonical document and saves it as the preferences ask; does not notify. */
  setDocument(text: string): void;
  /**
   * Opens the sample document where nothing is saved: stored as `setDocument` stores it, but
   * no change of the user's, so it saves nothing by itself (the boot's first save carries it).
   */
  seedDocument(text: string): void;
  /** Sends the workspace to the native side; answers the command's promise. */
  persistWorkspace(): Promise<unknown>;
  /** Runs an evaluation, showing the busy state when evaluations take 200 ms or more. */
  withBusy<T>(task: () => Promise<T>): Promise<T>;
  /**
   * Ends the boot's workspace step. Until then the workspace is never saved on the store's own
   * initiative (a page that never loads the workspace never overwrites it); a save held back
   * meanwhile is made now. A loaded record's patch is applied first, under what the user did
   * before it arrived: calculations made meanwhile go in front of the stored tape, and a memory,
   * an `ans` or a document the user changed meanwhile stays. Answers whether the record's
   * document was opened.
   */
  endWorkspaceStep(step: WorkspaceStep): boolean;
  /**
   * Starts the boot's preferences step. Until it ends, a change made in the page is applied and
   * kept in browser storage but not yet saved natively: the page's whole record would overwrite
   * the saved one, and the load answered after it would take the change back.
   */
  beginPreferencesStep(): void;
  /**
   * Ends it with the saved record, or none (nothing saved, or the load failed). A record is
   * applied; the changes made meanwhile are laid over it. Answers whether there were any: they
   * are then saved, with the record.
   */
  endPreferencesStep(stored: UiPreferences | undefined): boolean;
  /**
   * Ends the boot's preferences step after a load that failed: the message is reported, and the
   * preferences are not saved natively until the user changes one.
   */
  failPreferencesStep(message: string): boolean;
  /** Where failures are reported from now on. */
  reportFailuresTo(reporter: FailureReporter | undefined): void;
}

const BUSY_DELAY_MS = 200;

export function createStore(options: StoreOptions): Store {
  const { bridge, storage } = options;
  const now = options.now ?? (() => new Date());
  const state = initialState(storage);
  const subscribers: Subscriber[] = [];
  /** The subscribers called at every change rather than on the schedule. */
  const immediate = new Set<Subscriber>();
  let reporter = options.reporter;
  let workspaceStepEnded = false;
  let workspaceSaveHeld = false;
  /** Whether a save held back during the workspace step carried a change of the user's. */
  let heldSaveChanges = false;
  /**
   * The stored workspace could not be read: what is on disk is still the user's, so the store
   * saves nothing until the user changes the tape, the memory, the document or the result.
   */
  let workspaceUnread = false;
  /** The fields changed during the preferences step, and the callers waiting for their save. */
  let heldPreferences: { changes: Partial<UiPreferences>; waiting: ((saved: boolean) => void)[] } | undefined;
  /** The workspace fields the user changed before the boot's workspace step ended. */
  const changedWhileLoading = new Set<'memory' | 'lastResultContext' | 'document'>();
  let runningTasks = 0;
  let busyTimer: ReturnType<typeof setTimeout> | undefined;

  /** Whether a change waits for the scheduled call of the subscribers. */
  let waiting = false;

  function callSubscribers(): void {
    waiting = false;
    for (const subscriber of [...subscribers]) subscriber(state);
  }

  function notifyState(): void {
    if (!options.schedule) {
      callSubscribers();
      return;
    }
    for (const subscriber of [...immediate]) subscriber(state);
    if (waiting) return;
    waiting = true;
    options.schedule(() => {
      if (waiting) callSubscribers();
    });
  }

  function flushState(): void {
    if (waiting) callSubscribers();
  }

  function setErrors(errors: SettingsErrors): void {
    updateState({ settingsErrors: { ...state.settingsErrors, ...errors } });
  }

  function clearError(slot: keyof SettingsErrors): void {
    if (state.settingsErrors[slot] === undefined) return;
    const errors = { ...state.settingsErrors };
    delete errors[slot];
    updateState({ settingsErrors: errors });
  }

  function persistWorkspace(): Promise<unknown> {
    const preferences = state.preferences;
    const workspace: PageWorkspace = {
      tape: state.tape,
      memory: state.memory,
      document: preferences.autosave ? state.document : state.savedDocument,
      parsingMode: preferences.parsingMode,
    };
    if (preferences.persistedResultContext) workspace.lastResultContext = state.lastResultContext;
    if (preferences.documentRecovery) {
      workspace.recoveryDocument = state.recoveryDocument;
      workspace.recoveryUpdatedAt = state.recoveryUpdatedAt;
    }
    // Whatever was unread on disk is replaced by this save (the native side keeps its bytes).
    workspaceUnread = false;
    return bridge.saveWorkspace(workspace).then(
      (answer) => {
        clearError('recovery');
        reporter?.recovery('workspace');
        return answer;
      },
      (failure: unknown) => {
        const text = describeError(failure);
        setErrors({ recovery: text, persistence: text });
        reporter?.failure('workspace', text);
        throw failure;
      },
    );
  }

  /**
   * A save the store starts by itself: held back until the workspace step has ended, and made
   * over an unread file only for a change of the user's.
   */
  function saveWorkspaceSoon(changes: boolean): void {
    if (!workspaceStepEnded) {
      workspaceSaveHeld = true;
      heldSaveChanges ||= changes;
      return;
    }
    if (workspaceUnread && !changes) return;
    persistWorkspace().catch(() => undefined);
  }

  /** Whether merging the patch changes what the workspace file holds of the page's state. */
  function changesWorkspace(patch: Partial<UiState>): boolean {
    const tape = patch.tape;
    const tapeChanged =
      tape !== undefined &&
      (tape.length !== state.tape.length || tape.some((entry, index) => entry !== state.tape[index]));
    return (
      tapeChanged ||
      ('memory' in patch && patch.memory !== state.memory) ||
      ('lastResultContext' in patch && (patch.lastResultContext ?? null) !== (state.lastResultContext ?? null))
    );
  }

  /** Merges a patch; answers whether it asked for a workspace save. */
  function merge(patch: Partial<UiState>): boolean {
    if (!workspaceStepEnded) {
      if ('memory' in patch) changedWhileLoading.add('memory');
      if ('lastResultContext' in patch) changedWhileLoading.add('lastResultContext');
    }
    const changes = changesWorkspace(patch);
    Object.assign(state, patch);
    const saves = ('tape' in patch || 'memory' in patch || 'lastResultContext' in patch) && state.preferences.autosave;
    if (saves) saveWorkspaceSoon(changes);
    return saves;
  }

  function updateState(patch: Partial<UiState>, options?: PatchOptions): void {
    if (options?.quiet) {
      Object.assign(state, patch);
      return;
    }
    merge(patch);
    notifyState();
  }

  /** A stored workspace's patch without what the user changed while it was loading. */
  function underChangesWhileLoading(restored: Partial<UiState>): Partial<UiState> {
    const patch = { ...restored };
    // The tape starts empty: whatever it holds now was calculated before the record arrived.
    if (patch.tape && state.tape.length > 0) {
      patch.tape = limitTape([...state.tape, ...patch.tape], state.preferences.historyLimit);
    }
    if (changedWhileLoading.has('memory')) delete patch.memory;
    if (changedWhileLoading.has('lastResultContext')) delete patch.lastResultContext;
    if (changedWhileLoading.has('document')) {
      delete patch.document;
      delete patch.recoveryDocument;
      delete patch.recoveryUpdatedAt;
      if (state.preferences.autosave) delete patch.savedDocument;
    }
    return patch;
  }

  function applyPreferencesWith(preferences: UiPreferences, saveNatively: boolean): Promise<boolean> {
    if (saveNatively && preferences.autosave && !state.preferences.autosave) state.savedDocument = state.document;
    if (saveNatively && heldPreferences) {
      const held = heldPreferences;
      for (const key of Object.keys(preferences) as (keyof UiPreferences)[]) {
        if (JSON.stringify(preferences[key]) !== JSON.stringify(state.preferences[key])) {
          (held.changes as Record<string, unknown>)[key] = preferences[key];
        }
      }
      void applyPreferencesWith(preferences, false);
      return new Promise((resolve) => held.waiting.push(resolve));
    }
    const tape = preferences.historyLimit === 0 ? [] : state.tape.slice(0, preferences.historyLimit);
    saveLocalPreferences(storage, preferences);
    const saved = saveNatively
      ? bridge.savePreferences(preferences).then(
          () => {
            clearError('persistence');
            reporter?.recovery('preferences');
            return true;
          },
          (failure: unknown) => {
            const text = describeError(failure);
            setErrors({ persistence: text });
            reporter?.failure('preferences', text);
            return false;
          },
        )
      : Promise.resolve(false);
    updateState({ preferences, complexMode: preferences.complexMode, tape });
    return saved;
  }

  function endPreferencesStep(stored: UiPreferences | undefined): boolean {
    const held = heldPreferences;
    heldPreferences = undefined;
    const changed = held !== undefined && Object.keys(held.changes).length > 0;
    if (!changed) {
      if (stored) void applyPreferencesWith(stored, false);
      // Nothing differed: there was nothing to save.
      for (const resolve of held?.waiting ?? []) resolve(true);
      return false;
    }
    const saved = applyPreferencesWith({ ...(stored ?? state.preferences), ...held.changes }, true);
    void saved.then((ok) => {
      for (const resolve of held.waiting) resolve(ok);
    });
    return true;
  }

  /** The document and its copies as the preferences ask, without a save. */
  function storeDocument(text: string): void {
    const { autosave, documentRecovery } = state.preferences;
    if (autosave) saveLocalDocument(storage, text);
    state.document = text;
    if (autosave) state.savedDocument = text;
    if (documentRecovery) {
      state.recoveryDocument = text;
      state.recoveryUpdatedAt = now().toISOString();
    }
  }

  return {
    state,
    subscribeState(subscriber, subscribing) {
      if (subscribing?.immediate && options.schedule) {
        immediate.add(subscriber);
        return () => {
          immediate.delete(subscriber);
        };
      }
      subscribers.push(subscriber);
      return () => {
        const index = subscribers.indexOf(subscriber);
        if (index >= 0) subscribers.splice(index, 1);
      };
    },
    notifyState,
    flushState,
    updateState,
    setPreferences: (preferences) => applyPreferencesWith(preferences, true),
    applyPreferences: (preferences) => {
      void applyPreferencesWith(preferences, false);
    },
    setMode(mode) {
      void applyPreferencesWith({ ...state.preferences, mode }, true);
    },
    setDocument(text) {
      const { autosave, documentRecovery } = state.preferences;
      const changes = text !== state.document;
      if (!workspaceStepEnded) changedWhileLoading.add('document');
      storeDocument(text);
      if (autosave || documentRecovery) saveWorkspaceSoon(changes);
    },
    seedDocument: storeDocument,
    persistWorkspace,
    async withBusy(task) {
      runningTasks += 1;
      busyTimer ??= setTimeout(() => {
        busyTimer = undefined;
        if (runningTasks > 0) updateState({ busy: true });
      }, BUSY_DELAY_MS);
      try {
        return await task();
      } finally {
        runningTasks -= 1;
        if (runningTasks === 0) {
          if (busyTimer !== undefined) clearTimeout(busyTimer);
          busyTimer = undefined;
          if (state.busy) updateState({ busy: false });
        }
      }
    },
    beginPreferencesStep() {
      heldPreferences ??= { changes: {}, waiting: [] };
    },
    endPreferencesStep,
    failPreferencesStep(message) {
      setErrors({ persistence: message });
      reporter?.failure('preferences', message);
      // Only what the user changed meanwhile is saved, laid over the page's copy.
      return endPreferencesStep(undefined);
    },
    reportFailuresTo(next) {
      reporter = next;
    },
    endWorkspaceStep(step) {
      if (workspaceStepEnded) return false;
      workspaceStepEnded = true;
      const held = workspaceSaveHeld;
      const heldChanges = heldSaveChanges;
      workspaceSaveHeld = false;
      heldSaveChanges = false;
      if (step.outcome === 'failed') {
        setErrors({ recovery: step.message });
        reporter?.failure('workspace', step.message);
        workspaceUnread = true;
      }
      let saved = false;
      let opened = false;
      if (step.outcome === 'loaded') {
        const patch = underChangesWhileLoading(step.restored);
        opened = 'document' in patch;
        saved = merge(patch);
        notifyState();
      }
      if (held && !saved) saveWorkspaceSoon(heldChanges);
      return opened;
    },
  };
}

// The page's own store, over its browser storage and the native side; the module's functions
// act on it.
let page = createStore(pageStoreOptions());

function pageStoreOptions(): StoreOptions {
  return { bridge: { savePreferences, saveWorkspace }, storage: browserStorage(), schedule: nextFrame };
}

/** What a user does to the page: before it arrives, the page shows the state it acts on. */
const USER_INPUT = [
  'keydown',
  'keyup',
  'beforeinput',
  'compositionstart',
  'paste',
  'cut',
  'drop',
  'pointerdown',
  'mousedown',
  'click',
  'focusin',
] as const;

/**
 * Renders a change still waiting for its frame before the user's next key, press or paste
 * reaches the page, and when the page is shown: a key must land in the text the state holds,
 * not in the one drawn before it changed.
 */
export function renderBeforeUserInput(view: Window): void {
  const flush = (): void => page.flushState();
  for (const type of USER_INPUT) view.addEventListener(type, flush, { capture: true, signal: pageSignal() });
  view.document.addEventListener('visibilitychange', flush, { signal: pageSignal() });
}

/** The page's state, read-only: `updateState` changes it. */
export let state: PageState = page.state;

/**
 * Starts the page's store afresh, as a page that has just loaded (a test's next page); the
 * modules read the new one from then on.
 */
export function startPageStore(options: StoreOptions = pageStoreOptions()): Store {
  page = createStore(options);
  state = page.state;
  return page;
}

export const subscribeState: Store['subscribeState'] = (subscriber, options) =>
  page.subscribeState(subscriber, options);
export const notifyState: Store['notifyState'] = () => page.notifyState();
export const flushState: Store['flushState'] = () => page.flushState();
export const updateState: Store['updateState'] = (patch, options) => page.updateState(patch, options);
export const setPreferences: Store['setPreferences'] = (preferences) => page.setPreferences(preferences);
export const applyPreferences: Store['applyPreferences'] = (preferences) => page.applyPreferences(preferences);
export const setMode: Store['setMode'] = (mode) => page.setMode(mode);
export const setDocument: Store['setDocument'] = (text) => page.setDocument(text);
export const seedDocument: Store['seedDocument'] = (text) => page.seedDocument(text);
export const persistWorkspace: Store['persistWorkspace'] = () => page.persistWorkspace();
export const withBusy: Store['withBusy'] = (task) => page.withBusy(task);
export const endWorkspaceStep: Store['endWorkspaceStep'] = (step) => page.endWorkspaceStep(step);
export const beginPreferencesStep: Store['beginPreferencesStep'] = () => page.beginPreferencesStep();
export const endPreferencesStep: Store['endPreferencesStep'] = (stored) => page.endPreferencesStep(stored);
export const failPreferencesStep: Store['failPreferencesStep'] = (message) => page.failPreferencesStep(message);
export const reportFailuresTo: Store['reportFailuresTo'] = (reporter) => page.reportFailuresTo(reporter);
