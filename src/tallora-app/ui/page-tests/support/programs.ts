// The programs a page test runs. CTest passes their paths; run by hand, the release build's are used.
import { existsSync } from 'node:fs';
import { resolve } from 'node:path';

const repository = resolve(__dirname, '../../../../..');
const buildDirectory = process.env.TALLORA_BUILD_DIR ?? resolve(repository, 'build/release');

function program(variable: string, fallback: string): string {
  const path = process.env[variable] ?? fallback;
  if (!existsSync(path)) {
    throw new Error(`${path} does not exist: build it, or set ${variable} (or TALLORA_BUILD_DIR)`);
  }
  return path;
}

export const programs = {
  /** The windowed application with WebDriver automation allowed (names itself "tallora"). */
  automationHost: (): string =>
    program('TALLORA_AUTOMATION_HOST', resolve(buildDirectory, 'tests/tallora-automation-host')),
  /** The product's executable. */
  tallora: (): string => program('TALLORA_BINARY', resolve(buildDirectory, 'src/tallora-app/native/tallora')),
  webDriver: (): string => program('TALLORA_WEBKIT_DRIVER', '/usr/bin/WebKitWebDriver'),
  /** The window tests' StatusNotifier watcher, a panel's stand-in. */
  trayWatcher: (): string => program('TALLORA_TRAY_WATCHER', resolve(repository, 'tests/window/tray_watcher.py')),
};

/** Files the build makes beside the programs. */
export const builtFiles = {
  /** The stored preferences' schema: every key with its default and the values it admits. */
  preferencesSchema: (): string =>
    program('TALLORA_PREFERENCES_SCHEMA', resolve(buildDirectory, 'src/tallora-app/native/preferences-schema.json')),
};

/** Scales every wait of the harness (a sanitizer build starts more slowly). */
export const timeScale = Number(process.env.TALLORA_PAGE_TIME_SCALE ?? '1') || 1;
