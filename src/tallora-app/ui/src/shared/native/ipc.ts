// The pages' only path to the native side: one wrapper per command and the native events.
// The records they carry are in records.ts, workspace-record.ts, preferences-record.ts and
// evaluation-settings.ts.
import type { UiPreferences } from '../preferences-model';
import { evaluationSettings } from './evaluation-settings';
import { fromStoredPreferences, toStoredPreferences } from './preferences-record';
import {
  isRecord,
  type CalculationResponse,
  type LauncherStatus,
  type LineResult,
  type ShortcutStatus,
} from './records';
import { fromStoredWorkspace, toStoredWorkspace, type PageWorkspace } from './workspace-record';
import { takeServedAnswer } from './served-answers';

// ---------------------------------------------------------------------------------------
// Commands

/** Every command the pages invoke, with the argument keys its wrapper may send. */
export const COMMAND_ARGUMENT_KEYS = {
  platform_capabilities: [],
  load_preferences: [],
  save_preferences: ['preferences', 'ifAbsent'],
  load_workspace: [],
  save_workspace: ['workspace', 'ifAbsent'],
  evaluate_expression: [
    'input',
    'lastResult',
    'commitResult',
    'calculationSettings',
    'displaySettings',
    'automaticAns',
  ],
  evaluate_document_lines: ['lines', 'calculationSettings', 'displaySettings', 'automaticAns'],
  clear_result_context: [],
  list_scientific_constants: [],
  insert_scientific_constant: ['identifier'],
  show_settings_window: ['category'],
  take_settings_category: [],
  show_main_window: [],
  show_widget: [],
  hide_widget: [],
  center_widget: [],
  warm_widget: [],
  apply_widget_shortcut: ['shortcut', 'enabled'],
  widget_shortcut_status: [],
  cli_status: [],
  install_cli: [],
  uninstall_cli: [],
  sync_tray_menu: [],
  apply_dock_policy: [],
  set_window_background: ['color'],
  open_external: ['url'],
  frontend_ready: [],
  'plugin:autostart|enable': [],
  'plugin:autostart|disable': [],
  'plugin:app|version': [],
  'plugin:event|listen': ['event'],
  'plugin:event|unlisten': ['event', 'eventId'],
  'plugin:window|close': [],
  'plugin:window|start_dragging': [],
} as const satisfies Readonly<Record<string, readonly string[]>>;

export type CommandName = keyof typeof COMMAND_ARGUMENT_KEYS;
type CommandArguments<C extends CommandName> = { [K in (typeof COMMAND_ARGUMENT_KEYS)[C][number]]?: unknown };

/** The failure of a command when the page runs outside the application. */
export const NO_NATIVE_SIDE = 'Tallora could not reach its native side.';

/**
 * Invokes a command with its arguments (an argument whose value is undefined is left out) and
 * answers its JSON result; a failure carries the command's error value as it is. The first call
 * of a command the page was served the answer of takes that answer (served-answers).
 */
export function invoke<C extends CommandName>(command: C, args: CommandArguments<C> = {}): Promise<unknown> {
  const transport = typeof window === 'undefined' ? undefined : window.__TALLORA__;
  if (!transport) return Promise.reject(NO_NATIVE_SIDE);
  const present = Object.fromEntries(Object.entries(args).filter(([, value]) => value !== undefined));
  const served = Object.keys(present).length === 0 ? takeServedAnswer(command) : undefined;
  if (served) return served[0] ? Promise.resolve(served[1]) : Promise.reject(served[1]);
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
// Evaluation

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

/**
 * The first native copy of the preferences, made only where no file is: a file the load could
 * not use (another release's) is refused with a message and stays.
 */
export function seedPreferences(preferences: UiPreferences): Promise<unknown> {
  return invoke('save_preferences', { preferences: toStoredPreferences(preferences), ifAbsent: true });
}

/** The stored workspace, or null when nothing is saved. */
export async function loadWorkspace(): Promise<PageWorkspace | null> {
  const stored = await invoke('load_workspace');
  return isRecord(stored) ? fromStoredWorkspace(stored) : null;
}

export function saveWorkspace(workspace: PageWorkspace): Promise<unknown> {
  return invoke('save_workspace', { workspace: toStoredWorkspace(workspace) });
}

/** The first native workspace, made only where no file is (as `seedPreferences`). */
export function seedWorkspace(workspace: PageWorkspace): Promise<unknown> {
  return invoke('save_workspace', { workspace: toStoredWorkspace(workspace), ifAbsent: true });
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
