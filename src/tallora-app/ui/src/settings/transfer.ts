// Settings files: what "Export settings" writes, and what "Import settings" takes from a file
// the user picked, which may be anything at all.
import { PREFERENCE_FIELDS, parsePreferencesText, type UiPreferences } from '../shared/preferences-model';

export const SETTINGS_FILE_NAME = 'tallora-settings.json';
export const SETTINGS_FILE_TYPE = 'application/json';
export const NOT_A_SETTINGS_FILE = 'That file is not a Tallora settings file.';
/** The desktop saves a download in its Downloads folder without asking, so the message says where. */
export const SETTINGS_EXPORTED = 'Settings exported to your Downloads folder.';

/**
 * The largest file worth reading. An exported file is about two kilobytes; anything far larger
 * is not one of ours, and reading it would only hold the page up.
 */
export const MAX_SETTINGS_FILE_BYTES = 256 * 1024;

/** The native side keeps at most this many bytes of the accepted terms version. */
const MAX_TERMS_VERSION_BYTES = 64;

/** The exported file's text: the page's record with a two-space indent. */
export function exportSettingsText(preferences: UiPreferences): string {
  return JSON.stringify(preferences, null, 2);
}

/**
 * The preferences a settings file gives, or undefined when it is not one. Every field comes
 * from the file or its default; keys the record does not know are left behind, and the
 * window size stays the one this device has.
 */
export function importedPreferences(text: string, current: UiPreferences): UiPreferences | undefined {
  if (text.length > MAX_SETTINGS_FILE_BYTES) return undefined;
  const parsed = parsePreferencesText(text);
  if (!parsed) return undefined;
  const imported: Record<string, unknown> = {};
  for (const field of PREFERENCE_FIELDS) imported[field] = parsed[field];
  if (new TextEncoder().encode(parsed.acceptedTermsVersion).length > MAX_TERMS_VERSION_BYTES) {
    imported.acceptedTermsVersion = '';
  }
  if (current.mainWindowWidth !== undefined) imported.mainWindowWidth = current.mainWindowWidth;
  if (current.mainWindowHeight !== undefined) imported.mainWindowHeight = current.mainWindowHeight;
  return imported as unknown as UiPreferences;
}

/** Offers a text as a download under a file name; the browser or the shell decides where it goes. */
export function downloadText(page: Document, text: string, fileName: string, type: string): void {
  const address = URL.createObjectURL(new Blob([text], { type }));
  const link = page.createElement('a');
  link.href = address;
  link.download = fileName;
  link.hidden = true;
  page.body.append(link);
  link.click();
  link.remove();
  // The web view reads the blob on its own time; a minute is ample for a few kilobytes.
  setTimeout(() => URL.revokeObjectURL(address), 60_000);
}
