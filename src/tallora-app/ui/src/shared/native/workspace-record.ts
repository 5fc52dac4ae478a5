// The workspace record on the wire: the page's fields under the stored file's keys.
import { isRecord, type TapeEntry } from './records';

/** The page-side workspace; a field left undefined is left out, so the native side takes its default. */
export interface PageWorkspace {
  tape: readonly TapeEntry[];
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
