// What the saved workspace puts into the page at start.
import { limitTape, type TapeEntry } from './history-tape';

/** The saved workspace as the page receives it. */
export interface SavedWorkspace {
  tape: TapeEntry[];
  memory: string;
  /** Canonical text, as it was saved. */
  document: string;
  lastResultContext?: string | null | undefined;
  recoveryDocument?: string | null | undefined;
  recoveryUpdatedAt?: string | null | undefined;
}

/** The preferences that decide what is restored. */
export interface RestorePreferences {
  historyLimit: number;
  documentRecovery: boolean;
  persistedResultContext: boolean;
}

/** The page-state patch of a restored workspace. */
export interface RestoredWorkspace {
  tape: TapeEntry[];
  memory: string;
  document: string;
  savedDocument: string;
  lastResultContext?: string | null | undefined;
  recoveryDocument: string | null | undefined;
  recoveryUpdatedAt: string | null | undefined;
}

/**
 * The patch that restores `saved` over the page's current documents, and whether the
 * recovery copy (rather than the saved document) was opened. Saved documents are canonical
 * already: converting them again would read their points as group separators.
 */
export function restoredWorkspace(
  saved: SavedWorkspace,
  current: { document: string; savedDocument: string },
  preferences: RestorePreferences,
): { patch: RestoredWorkspace; recovered: boolean } {
  const recovery = saved.recoveryDocument;
  const recovered = preferences.documentRecovery && typeof recovery === 'string';
  const opened = recovered ? recovery : saved.document;
  const patch: RestoredWorkspace = {
    tape: limitTape(saved.tape, preferences.historyLimit),
    memory: saved.memory,
    document: opened === '' ? current.document : opened,
    savedDocument: saved.document === '' ? current.savedDocument : saved.document,
    recoveryDocument: saved.recoveryDocument,
    recoveryUpdatedAt: saved.recoveryUpdatedAt,
  };
  if (preferences.persistedResultContext) patch.lastResultContext = saved.lastResultContext;
  return { patch, recovered };
}
