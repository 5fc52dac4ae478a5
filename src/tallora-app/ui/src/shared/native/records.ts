// The records the native side answers with, as the pages read them.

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

/** Whether a wire value is a JSON object. */
export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}
