// A temporary home folder for the application: its data folder seeded before a start and
// read back after, as the native side saved it.
import { mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { builtFiles } from './programs';

/** A JSON record as stored: keys in the files' own snake_case. */
export type StoredRecord = Record<string, unknown>;

/**
 * The stored preferences of a first start: every key at its default in the schema the native
 * build exports. The harness's own page test checks that a first start stores exactly this.
 */
export const DEFAULT_STORED_PREFERENCES: Readonly<StoredRecord> = Object.freeze(
  Object.fromEntries(
    (
      JSON.parse(readFileSync(builtFiles.preferencesSchema(), 'utf8')) as {
        fields: { key: string; default: unknown }[];
      }
    ).fields.map((field) => [field.key, field.default]),
  ),
);

/** The smallest stored workspace (version 2): an empty tape and memory. */
export const EMPTY_STORED_WORKSPACE: Readonly<StoredRecord> = Object.freeze({
  version: 2,
  tape: [],
  memory: '',
});

export interface HomeSeed {
  /** A record is laid over the defaults (so `{ theme: 'dark' }` is enough); text is written as it stands. */
  preferences?: StoredRecord | string;
  /** A record is laid over the empty workspace; text is written as it stands. */
  workspace?: StoredRecord | string;
  /** The main window's stored size, in the preferences. */
  mainWindowSize?: { width: number; height: number };
}

export const PREFERENCES_FILE = 'preferences.json';
export const WORKSPACE_FILE = 'workspace.json';

export class Home {
  /** The folder that stands for HOME. */
  readonly path: string;
  /** HOME/.local/share/com.tallora.app, where the native side keeps its files. */
  readonly dataFolder: string;

  constructor(seed: HomeSeed = {}) {
    this.path = mkdtempSync(join(tmpdir(), 'tallora-page-'));
    this.dataFolder = join(this.path, '.local/share/com.tallora.app');
    const preferences = seedText(seed.preferences, DEFAULT_STORED_PREFERENCES, seed.mainWindowSize);
    if (preferences !== undefined) this.writeDataFile(PREFERENCES_FILE, preferences);
    const workspace = seedText(seed.workspace, EMPTY_STORED_WORKSPACE, undefined);
    if (workspace !== undefined) this.writeDataFile(WORKSPACE_FILE, workspace);
  }

  /** Writes a file of the data folder (making the folder). */
  writeDataFile(name: string, text: string): void {
    mkdirSync(this.dataFolder, { recursive: true });
    writeFileSync(join(this.dataFolder, name), text);
  }

  /** A file of the data folder as text, or null when it does not exist. */
  readDataFile(name: string): string | null {
    try {
      return readFileSync(join(this.dataFolder, name), 'utf8');
    } catch (error) {
      if ((error as NodeJS.ErrnoException).code === 'ENOENT') return null;
      throw error;
    }
  }

  /** The saved preferences, or null when none are saved. Damaged JSON fails. */
  readPreferences(): StoredRecord | null {
    return parseRecord(this.readDataFile(PREFERENCES_FILE), PREFERENCES_FILE);
  }

  /** The saved workspace, or null when none is saved. Damaged JSON fails. */
  readWorkspace(): StoredRecord | null {
    return parseRecord(this.readDataFile(WORKSPACE_FILE), WORKSPACE_FILE);
  }

  /** The environment that points the application here. */
  environment(): Record<string, string> {
    // GLib looks in the XDG folders before HOME: those of the home, not the machine's.
    return {
      HOME: this.path,
      XDG_CONFIG_HOME: join(this.path, '.config'),
      XDG_DATA_HOME: join(this.path, '.local/share'),
      XDG_CACHE_HOME: join(this.path, '.cache'),
    };
  }

  remove(): void {
    rmSync(this.path, { recursive: true, force: true });
  }
}

function seedText(
  seed: StoredRecord | string | undefined,
  defaults: Readonly<StoredRecord>,
  size: { width: number; height: number } | undefined,
): string | undefined {
  if (typeof seed === 'string') {
    if (size !== undefined) throw new Error('a stored window size needs the preferences as a record, not as text');
    return seed;
  }
  if (seed === undefined && size === undefined) return undefined;
  const sized = size === undefined ? {} : { main_window_width: size.width, main_window_height: size.height };
  return JSON.stringify({ ...defaults, ...seed, ...sized }, null, 2);
}

function parseRecord(text: string | null, name: string): StoredRecord | null {
  if (text === null) return null;
  try {
    return JSON.parse(text) as StoredRecord;
  } catch (error) {
    throw new Error(`${name} is not JSON: ${String(error)}\n${text.slice(0, 500)}`);
  }
}
