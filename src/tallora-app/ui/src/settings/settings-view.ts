// The settings view: one component that edits every preference, hosted by the settings window
// and by the main window's dialog. Every change goes through applySettingChange.
import { initConstantsBrowser } from './constants-browser/constants-browser';
import { centerWidget, clearResultContext, evaluateExpression } from '../shared/native/ipc';
import { localizeExpression } from '../shared/editing';
import { formatShortcutLabel } from '../shared/shortcut-labels';
import { currentCapabilities } from '../shared/platform';
import {
  DEFAULT_PREFERENCES,
  acceptsPreference,
  defaultPreferences,
  type PreferenceField,
  type UiPreferences,
} from '../shared/preferences-model';
import {
  applyWidgetShortcutFromSettings,
  bindShortcutField,
  followDesktopPreferences,
  registerWidgetShortcut,
  setSettingsError,
  showWidgetFromSettings,
  withRegistration,
} from './controls/controls';
import { startLauncherRow } from './controls/launcher';
import { previewKeySound } from '../shared/sound/sound';
import { panelItems, type PanelItem } from './controls/table';
import { bindAboutCard } from './about';
import { categoryResetChange, categorySpec, isSettingsCategory, type SettingsCategory } from './categories';
import { NARROW_LAYOUT, onLayoutChange, onSidebarKey, selectSettingsCategory, settingsBack } from './navigation';
import { RESET_EVERYTHING_QUESTION, resetEverything } from './reset';
import { saveViewPreferences } from './save';
import { bindSettingsSearch } from './search';
import { showSettingsMessage, startViewState, viewState, type SettingsHost } from './view-state';
import {
  MAX_SETTINGS_FILE_BYTES,
  NOT_A_SETTINGS_FILE,
  SETTINGS_FILE_NAME,
  SETTINGS_EXPORTED,
  SETTINGS_FILE_TYPE,
  downloadText,
  exportSettingsText,
  importedPreferences,
} from './transfer';
import { applyPreferences, persistWorkspace, setDocument, state, updateState } from '../shared/store';
import { pageSignal } from '../shared/page-signal';

export { renderSettingsView } from './markup';
export {
  isSettingsDetailView,
  requestSettingsCategory,
  selectSettingsCategory,
  settingsBack,
  showSettingsCategory,
} from './navigation';
export type { SettingsHost } from './view-state';
export type { SettingsCategory } from './categories';

const PREVIEW_SAMPLE = '1234567.891';
const DEFAULT_MESSAGE = 'Setting changed.';

/** Each switch and select of the table, by element id, with the field it changes. */
interface ControlFields {
  switches: Map<string, keyof UiPreferences>;
  selects: Map<string, { field: keyof UiPreferences; numeric: boolean }>;
}

function controlFields(items: Readonly<Record<SettingsCategory, readonly PanelItem[]>>): ControlFields {
  const fields: ControlFields = { switches: new Map(), selects: new Map() };
  for (const panel of Object.values(items)) {
    for (const item of panel) {
      if (item.kind !== 'row') continue;
      const { control } = item;
      if (control.kind === 'switch') fields.switches.set(control.id, control.field);
      if (control.kind === 'select') {
        const numeric = control.options.every(([value]) => typeof value === 'number');
        fields.selects.set(control.id, { field: control.field, numeric });
      }
    }
  }
  return fields;
}

let fields: ControlFields | undefined;

function byId<T extends HTMLElement>(root: HTMLElement, id: string): T | null {
  return root.querySelector<T>(`#${id}`);
}

/**
 * The one path of a change: a touched widget shortcut is registered first (nothing is saved
 * when that fails), then the whole record is saved, and the desktop follows what it governs.
 * Answers whether the change was applied.
 */
export async function applySettingChange(change: Partial<UiPreferences>, message = DEFAULT_MESSAGE): Promise<boolean> {
  let next: UiPreferences = { ...state.preferences, ...change };
  if ('widgetShortcut' in change || 'widgetEnabled' in change) {
    const registration = await registerWidgetShortcut(next.widgetShortcut, next.widgetEnabled);
    if (!registration.ok) {
      showSettingsMessage(state.settingsErrors.shortcut ?? '');
      return false;
    }
    // Laid over the preferences as they are now: a change made while the native side answered stays.
    next = withRegistration({ ...state.preferences, ...change }, registration);
  }
  if (state.settingsErrors.unsupported !== undefined) {
    const errors = { ...state.settingsErrors };
    delete errors.unsupported;
    updateState({ settingsErrors: errors }, { quiet: true });
  }
  void saveViewPreferences(next);
  followDesktopPreferences(change);
  const keys = Object.keys(change);
  const soundOnly = keys.length === 1 && (keys[0] === 'keySoundStyle' || keys[0] === 'keySoundVolume');
  if (next.keySound && soundOnly) previewKeySound(next);
  showSettingsMessage(message);
  await viewState()?.host.previewAfterChange();
  return true;
}

/** A category's "Reset": its fields back to their defaults. */
export function resetSettingsCategory(id: SettingsCategory): Promise<boolean> {
  const change = categoryResetChange(id);
  if (!change) return Promise.resolve(false);
  return applySettingChange(change, `${categorySpec(id).label} settings reset.`);
}

/** "Reset all settings": the whole default record. */
export function resetAllSettings(): Promise<boolean> {
  return applySettingChange(defaultPreferences(), 'Settings reset to their calm defaults.');
}

// ---------------------------------------------------------------------------------------
// Segments

const THEME_NAMES: Readonly<Record<string, string>> = { system: 'Matching the system', light: 'Light', dark: 'Dark' };

function applySegmentValue(segment: HTMLElement, option: HTMLElement): void {
  const field = segment.dataset.settingSegment as PreferenceField | undefined;
  const raw = option.dataset.value;
  if (!field || raw === undefined) return;
  const value = typeof DEFAULT_PREFERENCES[field] === 'number' ? Number(raw) : raw;
  if (!acceptsPreference(field, value)) return;
  const themeName = field === 'theme' ? THEME_NAMES[raw] : undefined;
  void applySettingChange({ [field]: value }, themeName ? `${themeName} theme.` : DEFAULT_MESSAGE);
}

const SEGMENT_KEYS: ReadonlySet<string> = new Set(['ArrowRight', 'ArrowDown', 'ArrowLeft', 'ArrowUp', 'Home', 'End']);

function onSegmentKey(event: KeyboardEvent): void {
  const option = event.target instanceof Element ? event.target.closest<HTMLButtonElement>('.segment-option') : null;
  const segment = option?.closest<HTMLElement>('[data-setting-segment]');
  if (!option || !segment || !SEGMENT_KEYS.has(event.key)) return;
  const options = [...segment.querySelectorAll<HTMLButtonElement>('.segment-option')].filter((each) => !each.disabled);
  if (options.length === 0) return;
  const at = Math.max(0, options.indexOf(option));
  const last = options.length - 1;
  const index =
    event.key === 'Home'
      ? 0
      : event.key === 'End'
        ? last
        : event.key === 'ArrowRight' || event.key === 'ArrowDown'
          ? (at + 1) % options.length
          : (at + last) % options.length;
  event.preventDefault();
  const chosen = options[index]!;
  chosen.focus();
  applySegmentValue(segment, chosen);
}

function onRootClick(event: Event): void {
  const target = event.target instanceof Element ? event.target : null;
  const category = target?.closest<HTMLElement>('[data-settings-category]');
  if (category && isSettingsCategory(category.dataset.settingsCategory)) {
    selectSettingsCategory(category.dataset.settingsCategory);
    return;
  }
  const reset = target?.closest<HTMLElement>('[data-reset-category]');
  if (reset && isSettingsCategory(reset.dataset.resetCategory)) {
    void resetSettingsCategory(reset.dataset.resetCategory);
    return;
  }
  const option = target?.closest<HTMLButtonElement>('.segment-option');
  const segment = option?.closest<HTMLElement>('[data-setting-segment]');
  if (option && segment && !option.disabled) applySegmentValue(segment, option);
}

// ---------------------------------------------------------------------------------------
// Controls

function bindFieldControls(root: HTMLElement, known: ControlFields): void {
  const signal = pageSignal();
  for (const [id, field] of known.switches) {
    const input = byId<HTMLInputElement>(root, id);
    if (!input || id === 'settings-widget-enabled') continue;
    input.addEventListener(
      'change',
      () => {
        const value = field === 'density' ? (input.checked ? 'compact' : 'comfortable') : input.checked;
        void applySettingChange({ [field]: value });
      },
      { signal },
    );
  }
  for (const [id, { field, numeric }] of known.selects) {
    const select = byId<HTMLSelectElement>(root, id);
    select?.addEventListener(
      'change',
      () => {
        void applySettingChange({ [field]: numeric ? Number(select.value) : select.value });
      },
      { signal },
    );
  }
}

function bindIntegrationControls(root: HTMLElement): void {
  const signal = pageSignal();
  const widgetSwitch = byId<HTMLInputElement>(root, 'settings-widget-enabled');
  widgetSwitch?.addEventListener(
    'change',
    () => {
      void applyWidgetShortcutFromSettings(state.preferences.widgetShortcut, widgetSwitch.checked).then(() =>
        syncSettingsControls(),
      );
    },
    { signal },
  );
  const shortcut = byId<HTMLInputElement>(root, 'settings-widget-shortcut');
  const apply = byId<HTMLButtonElement>(root, 'settings-widget-apply');
  if (shortcut && apply) bindShortcutField(shortcut, apply);
  byId(root, 'settings-show-widget')?.addEventListener('click', showWidgetFromSettings, { signal });
  byId(root, 'settings-key-sound-preview')?.addEventListener('click', () => previewKeySound(state.preferences), {
    signal,
  });
  startLauncherRow(root, (text) => setSettingsError('cli', text));
}

async function importSettingsFile(root: HTMLElement, file: File): Promise<void> {
  const error = byId(root, 'settings-account-error');
  const text = file.size > MAX_SETTINGS_FILE_BYTES ? undefined : await file.text().catch(() => undefined);
  const imported = text === undefined ? undefined : importedPreferences(text, state.preferences);
  if (!imported) {
    // The refusal is the newest word: an earlier "Settings imported." must not stand beside it.
    showSettingsMessage('');
    if (error) error.textContent = NOT_A_SETTINGS_FILE;
    return;
  }
  if (error) error.textContent = '';
  await applySettingChange(imported, 'Settings imported.');
}

function bindAccountControls(root: HTMLElement): void {
  const signal = pageSignal();
  const chooser = byId<HTMLInputElement>(root, 'import-settings-file');
  byId(root, 'import-settings')?.addEventListener('click', () => chooser?.click(), { signal });
  chooser?.addEventListener(
    'change',
    () => {
      const file = chooser.files?.[0];
      // Cleared at once, so choosing the same file again is a change too.
      chooser.value = '';
      if (file) void importSettingsFile(root, file);
    },
    { signal },
  );
  byId(root, 'export-settings')?.addEventListener(
    'click',
    () => {
      downloadText(root.ownerDocument, exportSettingsText(state.preferences), SETTINGS_FILE_NAME, SETTINGS_FILE_TYPE);
      showSettingsMessage(SETTINGS_EXPORTED);
    },
    { signal },
  );
  byId(root, 'reset-everything')?.addEventListener(
    'click',
    () => {
      if (!root.ownerDocument.defaultView?.confirm(RESET_EVERYTHING_QUESTION)) return;
      void resetEverything({
        capabilities: currentCapabilities(),
        state,
        registerWidgetShortcut,
        centerWidget: () => void centerWidget().catch(() => undefined),
        clearResultContext,
        applyPreferences,
        setDocument,
        persistWorkspace,
        savePreferences: saveViewPreferences,
        followDesktopPreferences,
        updateState,
        showMessage: showSettingsMessage,
        previewAfterChange: () => viewState()?.host.previewAfterChange() ?? Promise.resolve(),
      });
    },
    { signal },
  );
  byId(root, 'reset-settings')?.addEventListener('click', () => void resetAllSettings(), { signal });
}

// ---------------------------------------------------------------------------------------
// Start and redraw

/** Starts the view in its markup with its host; once per page. */
export function initSettingsView(root: HTMLElement, host: SettingsHost): void {
  const signal = pageSignal();
  const view = startViewState(root, host);
  const items = panelItems();
  fields = controlFields(items);

  const close = byId(root, 'close-settings');
  if (close) {
    if (host.nativeChrome) close.hidden = true;
    else close.addEventListener('click', () => host.close(), { signal });
  }
  byId(root, 'settings-back')?.addEventListener('click', settingsBack, { signal });
  const narrow = root.ownerDocument.defaultView?.matchMedia?.(NARROW_LAYOUT);
  onLayoutChange(view, narrow?.matches ?? false);
  narrow?.addEventListener('change', (event) => onLayoutChange(view, event.matches), { signal });

  root.addEventListener('click', onRootClick, { signal });
  root.addEventListener('keydown', onSegmentKey, { signal });
  root
    .querySelector('.settings-sidebar')
    ?.addEventListener('keydown', (event) => onSidebarKey(event as KeyboardEvent), { signal });

  bindFieldControls(root, fields);
  bindIntegrationControls(root);
  bindAccountControls(root);
  initConstantsBrowser(root, { close: () => host.close(), showMessage: showSettingsMessage });
  bindAboutCard(root);
  const search = byId<HTMLInputElement>(root, 'settings-search');
  if (search) bindSettingsSearch(search);
}

function syncSegments(root: HTMLElement, preferences: UiPreferences): void {
  for (const segment of root.querySelectorAll<HTMLElement>('[data-setting-segment]')) {
    const field = segment.dataset.settingSegment as keyof UiPreferences;
    const value = String(preferences[field]);
    const options = [...segment.querySelectorAll<HTMLElement>('.segment-option')];
    const active = options.findIndex((option) => option.dataset.value === value);
    options.forEach((option, index) => {
      option.setAttribute('aria-checked', String(index === active));
      option.tabIndex = index === active || (active < 0 && index === 0) ? 0 : -1;
    });
    segment.style.setProperty('--active', String(Math.max(active, 0)));
    if (active < 0) segment.dataset.unset = 'true';
    else delete segment.dataset.unset;
  }
}

function syncFieldControls(root: HTMLElement, known: ControlFields, preferences: UiPreferences): void {
  for (const [id, field] of known.switches) {
    const input = byId<HTMLInputElement>(root, id);
    if (input) input.checked = field === 'density' ? preferences.density === 'compact' : preferences[field] === true;
  }
  for (const [id, { field }] of known.selects) {
    const select = byId<HTMLSelectElement>(root, id);
    if (select) select.value = String(preferences[field]);
  }
  const soundOff = !preferences.keySound;
  const style = byId<HTMLSelectElement>(root, 'settings-key-sound-style');
  if (style) style.disabled = soundOff;
  for (const option of root.querySelectorAll<HTMLButtonElement>(
    '[data-setting-segment="keySoundVolume"] .segment-option',
  )) {
    option.disabled = soundOff;
  }
}

function syncShortcutField(root: HTMLElement, preferences: UiPreferences): void {
  const field = byId<HTMLInputElement>(root, 'settings-widget-shortcut');
  if (!field || currentCapabilities().globalShortcuts !== true) return;
  if (root.ownerDocument.activeElement === field) return;
  field.dataset.shortcut = preferences.widgetShortcut;
  field.value = formatShortcutLabel(preferences.widgetShortcut);
}

function syncPreview(root: HTMLElement, preferences: UiPreferences): void {
  const view = viewState();
  const output = byId(root, 'settings-preview');
  if (!view || !output) return;
  view.previewSequence += 1;
  const sequence = view.previewSequence;
  output.textContent = localizeExpression(PREVIEW_SAMPLE, preferences).text;
  evaluateExpression(PREVIEW_SAMPLE, preferences, undefined, false).then(
    (answer) => {
      const text = (answer as Partial<typeof answer> | null)?.displayed_text;
      if (sequence === view.previewSequence && typeof text === 'string') output.textContent = text;
    },
    () => undefined,
  );
}

function syncErrorLines(root: HTMLElement): void {
  const errors = state.settingsErrors;
  const write = (id: string, text: string | undefined): void => {
    const line = byId(root, id);
    if (line) line.textContent = text ?? '';
  };
  write('settings-workspace-error', errors.persistence ?? errors.recovery ?? errors.mainWindow);
  write('settings-number-error', errors.unsupported);
  if (currentCapabilities().globalShortcuts === true) write('settings-widget-error', errors.shortcut ?? errors.cli);
}

/** Shows the preferences and the failure slots in every control; nothing while the view is hidden. */
export function syncSettingsControls(): void {
  const view = viewState();
  if (!view || !fields || !view.host.isVisible()) return;
  const { root } = view;
  const preferences = state.preferences;
  syncSegments(root, preferences);
  syncFieldControls(root, fields, preferences);
  syncShortcutField(root, preferences);
  const library = byId(root, 'constants-library');
  if (library) library.dataset.constantsView = preferences.constantsView;
  syncPreview(root, preferences);
  syncErrorLines(root);
}
