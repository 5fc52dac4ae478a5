// The pages' only path to the native side: one wrapper per command, the preferences and
// workspace records as the native side writes them, the evaluation arguments, the native
// events, and the small helpers every page uses with them.
import { localeSeparators } from '../locale-separators';
import { DEFAULT_PREFERENCES, type UiPreferences } from '../preferences-model';

// ---------------------------------------------------------------------------------------
// Commands

/** Every command the pages invoke, with the argument keys its wrapper may send. */
export const COMMAND_ARGUMENT_KEYS = {
  platform_capabilities:      [],
  load_preferences:           [],
  save_preferences:           ['preferences'],
  load_workspace:             [],
  save_workspace:             ['workspace'],
  evaluate_expression:        ['input', 'lastResult', 'commitResult', 'calculationSettings', 'displaySettings',
                               'automaticAns'],
  evaluate_document_lines:    ['lines', 'calculationSettings', 'displaySettings', 'automaticAns'],
  clear_result_context:       [],
  list_scientific_constants:  [],
  insert_scientific_constant: ['identifier'],
  show_settings_window:       ['category'],
  take_settings_category:     [],
  show_main_window:           [],
  show_widget:                [],
  hide_widget:                [],
  center_widget:              [],
  warm_widget:                [],
  apply_widget_shortcut:      ['shortcut', 'enabled'],
  widget_shortcut_status:     [],
  cli_status:                 [],
  install_cli:                [],
  uninstall_cli:              [],
  sync_tray_menu:             [],
  apply_dock_policy:          [],
  set_window_background:      ['color'],
  open_external:              ['url'],
  frontend_ready:             [],
  'plugin:autostart|enable':  [],
  'plugin:autostart|disable': [],
  'plugin:app|version':       [],
  'plugin:event|listen':      ['event'],
  'plugin:event|unlisten':    ['event', 'eventId'],
  'plugin:window|close':      [],
  'plugin:window|start_dragging': [],
} as const satisfies Readonly<Record<string, readonly string[]>>;

export type CommandName = keyof typeof COMMAND_ARGUMENT_KEYS;
type CommandArguments<C extends CommandName> = { [K in (typeof COMMAND_ARGUMENT_KEYS)[C][number]]?: unknown };

/** The failure of a command when the page runs outside the application. */
export const NO_NATIVE_SIDE = 'Tallora could not reach its native side.';

/**
 * Invokes a command with its arguments (an argument whose value is undefined is left out) and
 * answers its JSON result; a failure carries the command's error value as it is.
 */
export function invoke<C extends CommandName>(command: C, args: CommandArguments<C> = {}): Promise<unknown> {
  const transport = typeof window === 'undefined' ? undefined : window.__TALLORA__;
  if (!transport) return Promise.reject(NO_NATIVE_SIDE);
  const present = Object.fromEntries(Object.entries(args).filter(([, value]) => value !== undefined));
  try {
    return transport.invoke(command, present);
  } catch (error) {
    return Promise.reject(error);
  }
}

/** Sends a command whose answer and failure nobody waits for. */
function send<C extends CommandName>(command: C, args?: CommandArguments<C>): void {
  invoke(command, args).catch(() => undefined);
}

// ---------------------------------------------------------------------------------------
// Records

/** The result of one evaluation. */
export interface CalculationResponse {
  canonical_text: string;
  displayed_text: string;
  copy_text: string;
  exact: boolean;
  rounded: boolean;
}

/** The failure of `evaluate_expression`. */
export interface CalculationErrorResponse {
  kind: string;
  message: string;
  position?: number;
}

/** The outcome of one Line-mode line. */
export interface LineResult {
  value: CalculationResponse | null;
  assigned: string | null;
  error: string | null;
  error_kind: string | null;
}

export interface ShortcutStatus {
  shortcut: string;
  enabled: boolean;
  active: boolean;
  error: { kind: string; message: string } | null;
}

/** The rejection of `apply_widget_shortcut`. */
export interface ShortcutCommandError {
  kind: string;
  message: string;
  status: ShortcutStatus;
}

export interface LauncherStatus {
  supported: boolean;
  installed: boolean;
  path: string;
  onPath: boolean;
  hint: string | null;
}

/** One history entry, with the keys of the stored tape. */
export interface TapeEntry {
  expression: string;
  canonical: string;
  displayed: string;
  exact: boolean;
  rounded: boolean;
}

/** The page-side workspace; a field left undefined is left out, so the native side takes its default. */
export interface PageWorkspace {
  tape: TapeEntry[];
  memory: string;
  document?: string | undefined;
  parsingMode?: string | undefined;
  lastResultContext?: string | null | undefined;
  recoveryDocument?: string | null | undefined;
  recoveryUpdatedAt?: string | null | undefined;
}

const WORKSPACE_WIRE_KEYS = [
  ['tape', 'tape'],
  ['memory', 'memory'],
  ['document', 'document'],
  ['parsingMode', 'parsing_mode'],
  ['lastResultContext', 'last_result_context'],
  ['recoveryDocument', 'recovery_document'],
  ['recoveryUpdatedAt', 'recovery_updated_at'],
] as const satisfies readonly (readonly [keyof PageWorkspace, string])[];

/** The `workspace` argument of `save_workspace`. */
export function toStoredWorkspace(workspace: PageWorkspace): Record<string, unknown> {
  const stored: Record<string, unknown> = { version: 2 };
  for (const [field, key] of WORKSPACE_WIRE_KEYS) {
    const value = workspace[field];
    if (value !== undefined) stored[key] = field === 'tape' ? workspace.tape.map(copyTapeEntry) : value;
  }
  return stored;
}

function copyTapeEntry(entry: TapeEntry): TapeEntry {
  return {
    expression: entry.expression,
    canonical: entry.canonical,
    displayed: entry.displayed,
    exact: entry.exact,
    rounded: entry.rounded,
  };
}

/** The page-side workspace of a stored record; absent keys stay absent, nulls stay null. */
export function fromStoredWorkspace(stored: Readonly<Record<string, unknown>>): PageWorkspace {
  const workspace: Record<string, unknown> = {};
  for (const [field, key] of WORKSPACE_WIRE_KEYS) {
    if (stored[key] !== undefined) workspace[field] = stored[key];
  }
  workspace.tape = Array.isArray(stored.tape) ? stored.tape.map(tapeEntryOf) : [];
  if (typeof workspace.memory !== 'string') workspace.memory = '';
  return workspace as unknown as PageWorkspace;
}

function tapeEntryOf(item: unknown): TapeEntry {
  const entry = isRecord(item) ? item : {};
  const text = (value: unknown): string => (typeof value === 'string' ? value : '');
  return {
    expression: text(entry.expression),
    canonical: text(entry.canonical),
    displayed: text(entry.displayed),
    exact: entry.exact === true,
    rounded: entry.rounded === true,
  };
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

// ---------------------------------------------------------------------------------------
// Preferences on the wire

/** Each page field with its key in the stored record, in the stored record's order. */
export const PREFERENCE_WIRE_KEYS = [
  ['mode',                   'mode'],
  ['theme',                  'theme'],
  ['fontTheme',              'font_theme'],
  ['constantsView',          'constants_view'],
  ['toolsCollapsed',         'tools_collapsed'],
  ['historyCollapsed',       'history_collapsed'],
  ['density',                'density'],
  ['largeDisplay',           'large_display'],
  ['complexMode',            'complex_mode'],
  ['precision',              'precision'],
  ['angleUnit',              'angle_unit'],
  ['roundingMode',           'rounding_mode'],
  ['outputFormat',           'output_format'],
  ['locale',                 'locale'],
  ['grouping',               'grouping'],
  ['groupingSeparator',      'grouping_separator'],
  ['groupingStyle',          'grouping_style'],
  ['groupingMinDigits',      'grouping_min_digits'],
  ['decimalSeparator',       'decimal_separator'],
  ['decimalPlaces',          'decimal_places'],
  ['copyDecimalPlaces',      'copy_decimal_places'],
  ['trailingZeros',          'trailing_zeros'],
  ['copyPolicy',             'copy_policy'],
  ['parsingMode',            'parsing_mode'],
  ['automaticAns',           'automatic_ans'],
  ['cursorAwareKeypad',      'cursor_aware_keypad'],
  ['selectionReplacement',   'selection_replacement'],
  ['swipeGestures',          'swipe_gestures'],
  ['autosave',               'autosave'],
  ['historyLimit',           'history_limit'],
  ['documentRecovery',       'document_recovery'],
  ['persistedResultContext', 'persisted_result_context'],
  ['motion',                 'motion'],
  ['closeToTray',            'close_to_tray'],
  ['constantsCarryUnits',    'constants_carry_units'],
  ['hideDockIcon',           'hide_dock_icon'],
  ['haptics',                'haptics'],
  ['keySound',               'key_sound'],
  ['keySoundStyle',          'key_sound_style'],
  ['keySoundVolume',         'key_sound_volume'],
  ['swipePreview',           'swipe_preview'],
  ['instantCalculation',     'instant_calculation'],
  ['widgetEnabled',          'widget_enabled'],
  ['widgetShortcut',         'widget_shortcut'],
  ['autostart',              'autostart'],
  ['acceptedTermsVersion',   'accepted_terms_version'],
  ['mainWindowWidth',        'main_window_width'],
  ['mainWindowHeight',       'main_window_height'],
] as const satisfies readonly (readonly [keyof UiPreferences, string])[];

type WirePair = (typeof PREFERENCE_WIRE_KEYS)[number];
type WindowSizeKey = 'main_window_width' | 'main_window_height';

/** The native side's preferences record. */
export type StoredPreferences = { version: 7 } & {
  [P in WirePair as P[1] extends WindowSizeKey ? never : P[1]]: UiPreferences[P[0]];
} & { [K in WindowSizeKey]?: number | null };

/** The stored record of the page's preferences; the window size only when the page holds one. */
export function toStoredPreferences(preferences: UiPreferences): StoredPreferences {
  const stored: Record<string, unknown> = { version: 7 };
  for (const [field, key] of PREFERENCE_WIRE_KEYS) {
    const value = preferences[field];
    if (value !== undefined) stored[key] = value;
  }
  return stored as StoredPreferences;
}

/** The page's preferences from a stored record, as received except for the keys an older record may lack. */
export function fromStoredPreferences(stored: Readonly<Record<string, unknown>>): UiPreferences {
  const preferences: Record<string, unknown> = {};
  for (const [field, key] of PREFERENCE_WIRE_KEYS) {
    const value = stored[key];
    if (field === 'mainWindowWidth' || field === 'mainWindowHeight') {
      if (value !== undefined) preferences[field] = value;
    } else {
      preferences[field] = value === undefined ? DEFAULT_PREFERENCES[field] : value;
    }
  }
  preferences.copyPolicy = stored.copy_policy === 'displayed' ? 'displayed' : 'decimal';
  const parsingMode = stored.parsing_mode;
  preferences.parsingMode = parsingMode === 'strict' || parsingMode === 'implicit' ? parsingMode : 'auto';
  return preferences as unknown as UiPreferences;
}

// ---------------------------------------------------------------------------------------
// Evaluation

/** The locale record of both settings records. */
export interface WireLocale {
  tag: string;
  decimal_separator: string;
  grouping_separator: string;
}

export interface CalculationSettings {
  precision: number;
  complex_mode: boolean;
  parsing_mode: string;
  angle_unit: string;
  decimal_input: boolean;
  locale: WireLocale;
  constants_carry_units: boolean;
}

export interface DisplaySettings {
  precision: number;
  rounding_mode: string;
  output_format: string;
  locale: WireLocale;
  grouping: boolean;
  grouping_style: string;
  grouping_min_digits: number;
  decimal_places: number | null;
  copy_decimal_places: number | null;
  trailing_zeros: boolean;
}

export interface EvaluationSettings {
  calculationSettings: CalculationSettings;
  displaySettings: DisplaySettings;
  automaticAns: boolean;
}

/** The three evaluation arguments the preferences give. */
export function evaluationSettings(preferences: UiPreferences): EvaluationSettings {
  const separators = localeSeparators(preferences);
  const locale: WireLocale = {
    tag: separators.tag,
    decimal_separator: separators.decimal,
    grouping_separator: separators.group,
  };
  const places = (value: number): number | null => (value === -1 ? null : value);
  return {
    calculationSettings: {
      precision: preferences.precision,
      complex_mode: preferences.complexMode,
      parsing_mode: preferences.parsingMode,
      angle_unit: preferences.angleUnit,
      decimal_input: false,
      locale,
      constants_carry_units: preferences.constantsCarryUnits,
    },
    displaySettings: {
      precision: preferences.precision,
      rounding_mode: preferences.roundingMode,
      output_format: preferences.outputFormat,
      locale,
      grouping: preferences.grouping,
      grouping_style: preferences.groupingStyle,
      grouping_min_digits: preferences.groupingMinDigits,
      decimal_places: places(preferences.decimalPlaces),
      copy_decimal_places: places(preferences.copyDecimalPlaces),
      trailing_zeros: preferences.trailingZeros,
    },
    automaticAns: preferences.automaticAns,
  };
}

/** Evaluates one expression; a preview passes `commitResult` false. */
export function evaluateExpression(
  input: string,
  preferences: UiPreferences,
  lastResult?: string | null,
  commitResult = true,
): Promise<CalculationResponse> {
  return invoke('evaluate_expression', {
    input,
    lastResult: lastResult ?? undefined,
    commitResult,
    ...evaluationSettings(preferences),
  }) as Promise<CalculationResponse>;
}

/** Evaluates a Line-mode document, one result per line. */
export function evaluateDocumentLines(lines: readonly string[], preferences: UiPreferences): Promise<LineResult[]> {
  return invoke('evaluate_document_lines', { lines: [...lines], ...evaluationSettings(preferences) }) as Promise<
    LineResult[]
  >;
}

/** Forgets the remembered previous result; nobody waits for it. */
export function clearResultContext(): void {
  send('clear_result_context');
}

// ---------------------------------------------------------------------------------------
// Saved state

/** The stored preferences, or null when nothing is saved. */
export async function loadPreferences(): Promise<UiPreferences | null> {
  const stored = await invoke('load_preferences');
  return isRecord(stored) ? fromStoredPreferences(stored) : null;
}

export function savePreferences(preferences: UiPreferences): Promise<unknown> {
  return invoke('save_preferences', { preferences: toStoredPreferences(preferences) });
}

/** The stored workspace, or null when nothing is saved. */
export async function loadWorkspace(): Promise<PageWorkspace | null> {
  const stored = await invoke('load_workspace');
  return isRecord(stored) ? fromStoredWorkspace(stored) : null;
}

export function saveWorkspace(workspace: PageWorkspace): Promise<unknown> {
  return invoke('save_workspace', { workspace: toStoredWorkspace(workspace) });
}

// ---------------------------------------------------------------------------------------
// Constants, windows, shortcut, launcher, tray, links

/** The catalog as the native side answers it: an object with `constants` and `version`, or a bare list. */
export function listScientificConstants(): Promise<unknown> {
  return invoke('list_scientific_constants');
}

export function insertScientificConstant(identifier: string): Promise<unknown> {
  return invoke('insert_scientific_constant', { identifier });
}

export function showSettingsWindow(category: string | null): Promise<unknown> {
  return invoke('show_settings_window', { category });
}

/** The category the settings window was opened on, or null. */
export async function takeSettingsCategory(): Promise<string | null> {
  const category = await invoke('take_settings_category');
  return typeof category === 'string' ? category : null;
}

export const showMainWindow = (): Promise<unknown> => invoke('show_main_window');
export const showWidget = (): Promise<unknown> => invoke('show_widget');
export const hideWidget = (): Promise<unknown> => invoke('hide_widget');
export const centerWidget = (): Promise<unknown> => invoke('center_widget');
export const warmWidget = (): Promise<unknown> => invoke('warm_widget');
export const frontendReady = (): Promise<unknown> => invoke('frontend_ready');

export function applyWidgetShortcut(shortcut: string, enabled: boolean): Promise<ShortcutStatus> {
  return invoke('apply_widget_shortcut', { shortcut, enabled }) as Promise<ShortcutStatus>;
}

export const widgetShortcutStatus = (): Promise<ShortcutStatus> =>
  invoke('widget_shortcut_status') as Promise<ShortcutStatus>;

export const cliStatus = (): Promise<LauncherStatus> => invoke('cli_status') as Promise<LauncherStatus>;
export const installCli = (): Promise<LauncherStatus> => invoke('install_cli') as Promise<LauncherStatus>;
export const uninstallCli = (): Promise<LauncherStatus> => invoke('uninstall_cli') as Promise<LauncherStatus>;

/** Rebuilds the tray menu from the saved preferences; nobody waits for it. */
export function syncTrayMenu(): void {
  send('sync_tray_menu');
}

/** Applies the saved Dock policy; nobody waits for it. */
export function applyDockPolicy(): void {
  send('apply_dock_policy');
}

/** Starts or stops launching at login; nobody waits for it. */
export function setAutostart(enabled: boolean): void {
  send(enabled ? 'plugin:autostart|enable' : 'plugin:autostart|disable');
}

/** Colours the native window behind the page ("#rrggbb"). */
export function setWindowBackground(color: string): Promise<unknown> {
  return invoke('set_window_background', { color });
}

/** Opens an address in the user's browser; the link policy decides which may go. */
export function openExternal(url: string): Promise<unknown> {
  return invoke('open_external', { url });
}

/** The application's version text. */
export async function appVersion(): Promise<string> {
  const version = await invoke('plugin:app|version');
  return typeof version === 'string' ? version : String(version);
}

/** Closes the calling window. */
export const closeWindow = (): Promise<unknown> => invoke('plugin:window|close');

/** Starts moving the calling window with the pointer. */
export const startDragging = (): Promise<unknown> => invoke('plugin:window|start_dragging');

// ---------------------------------------------------------------------------------------
// Events

/** The native events the pages listen to. */
export type NativeEvent = 'preferences-changed' | 'settings-category' | 'tray-toggled' | 'insert-line-constant';

/**
 * Subscribes to a native event; answers the function that stops listening. Outside the
 * application there are no events, and the answer stops nothing.
 */
export async function listenEvent(event: NativeEvent, handler: (payload: unknown) => void): Promise<() => void> {
  const transport = typeof window === 'undefined' ? undefined : window.__TALLORA__;
  if (!transport) return () => undefined;
  const stop = await transport.listen(event, handler);
  return () => {
    stop().catch(() => undefined);
  };
}

// ---------------------------------------------------------------------------------------
// Page helpers

const CALCULATION_FAILED = 'Calculation failed. Check the expression and try again.';

/** The text shown for any failed command. */
export function describeError(failure: unknown): string {
  if (typeof failure === 'string') return failure;
  if (isObject(failure) && typeof failure.message === 'string') return failure.message;
  return CALCULATION_FAILED;
}

/** The kind code of a failure, or "unknown". */
export function errorKindOf(failure: unknown): string {
  return isObject(failure) && typeof failure.kind === 'string' ? failure.kind : 'unknown';
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null;
}

/** The page element with this id; a missing one is a fault of the page's own markup. */
export function requireElement<T extends HTMLElement = HTMLElement>(id: string, root: Document = document): T {
  const element = root.getElementById(id);
  if (!element) throw new Error(`Missing Tallora element: ${id}`);
  return element as T;
}

const MARKUP_ESCAPES: Readonly<Record<string, string>> = {
  '&': '&amp;',
  '<': '&lt;',
  '>': '&gt;',
  '"': '&quot;',
  "'": '&#39;',
};

/** The text, safe inside markup and inside quoted attribute values. */
export function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (character) => MARKUP_ESCAPES[character]!);
}

/** Writes text to the clipboard; answers whether it worked. */
export async function copyText(text: string, page: Document = document): Promise<boolean> {
  const clipboard = page.defaultView?.navigator.clipboard;
  if (clipboard?.writeText) {
    try {
      await clipboard.writeText(text);
      return true;
    } catch {
      // The web view may refuse without a user gesture; the copy command below still works.
    }
  }
  return copyThroughSelection(text, page);
}

function copyThroughSelection(text: string, page: Document): boolean {
  // Selecting the helper takes the focus: it goes back where it was, with its caret.
  const focused = page.activeElement;
  const area = page.createElement('textarea');
  area.value = text;
  area.readOnly = true;
  area.setAttribute('aria-hidden', 'true');
  area.style.cssText = 'position:fixed;top:0;left:0;opacity:0;pointer-events:none;';
  page.body.append(area);
  try {
    area.select();
    return page.execCommand('copy');
  } catch {
    return false;
  } finally {
    area.remove();
    if (focused instanceof HTMLElement && focused !== page.body) focused.focus({ preventScroll: true });
  }
}
