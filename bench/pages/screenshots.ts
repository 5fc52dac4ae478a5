// Pictures of the pages as the real application shows them: for each theme, window size and
// page, a start in a fresh home with the theme stored, an optional setup script run in the
// page, and a PNG. Run through scripts/screenshots.sh, which gives it a display.
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { resolve } from "node:path";
import { parseArgs } from "node:util";
import { App } from "../../src/tallora-app/ui/page-tests/support/app";
import type { PageName } from "../../src/tallora-app/ui/page-tests/support/page";
import { captureWindow } from "../../src/tallora-app/ui/page-tests/support/display";
import {
  Home,
  type StoredRecord,
} from "../../src/tallora-app/ui/page-tests/support/home";
import { pngSize } from "../../src/tallora-app/ui/page-tests/support/png";

const USAGE = `Usage: scripts/screenshots.sh [OPTION]...
  --page NAME         main, settings or widget (repeatable; default main)
  --theme NAME        light or dark (repeatable; default both)
  --size WxH          the window's size (repeatable; default for main 1180x860, 880x700 and 320x520,
                      for settings its own 900x720; the widget has one size)
  --category NAME     the settings window's category
  --preferences JSON  more stored preferences, e.g. '{"density":"compact"}'
  --workspace FILE    the stored workspace to start with
  --setup FILE        a script run in the page before the picture (a function body; may return a promise)
  --eval TEXT         the same, given as text
  --via HOW           window (what the display shows, default) or webdriver (the page's viewport)
  --name TEXT         added to each file name, e.g. "history-open"
  --out DIR           where the pictures go (default build/screenshots)`;

const THEMES = ["light", "dark"] as const;
const DEFAULT_SIZES: Readonly<Record<PageName, readonly string[]>> = {
  main: ["1180x860", "880x700", "320x520"],
  settings: ["900x720"],
  widget: ["460x168"],
};

interface Shot {
  page: PageName;
  theme: string;
  size: { width: number; height: number };
}

/** A wrong command line: answered with the usage. */
class UsageError extends Error {}

function parseSize(text: string): { width: number; height: number } {
  const match = /^(\d+)x(\d+)$/.exec(text);
  if (!match) throw new UsageError(`--size takes WIDTHxHEIGHT, not "${text}"`);
  return { width: Number(match[1]), height: Number(match[2]) };
}

function oneOf<T extends string>(
  values: readonly string[],
  allowed: readonly T[],
  option: string,
): T[] {
  for (const value of values) {
    if (!allowed.includes(value as T))
      throw new UsageError(
        `--${option} takes ${allowed.join(", ")}, not "${value}"`,
      );
  }
  return values as T[];
}

interface Options {
  out: string;
  via: "window" | "webdriver";
  preferences: StoredRecord;
  workspace?: string;
  category?: string;
  setup?: string;
  name?: string;
}

/**
 * Waits for the page's boot, its fonts, the transitions running (a resize starts some; an
 * endless one is given two seconds) and two frames, so the picture shows the settled layout.
 */
function settled(): Promise<void> {
  const frames = (): Promise<void> =>
    new Promise<void>((done) =>
      requestAnimationFrame(() => requestAnimationFrame(() => done())),
    );
  const booted = new Promise<void>((done) => {
    const check = (): void => {
      if (document.documentElement.dataset.booting === undefined) done();
      else setTimeout(check, 20);
    };
    check();
  });
  const still = (): Promise<unknown> =>
    Promise.race([
      Promise.all(
        document
          .getAnimations()
          .map((animation) => animation.finished.catch(() => undefined)),
      ),
      new Promise((done) => setTimeout(done, 2000)),
    ]);
  return booted
    .then(() => document.fonts.ready)
    .then(frames)
    .then(still)
    .then(frames);
}

async function shoot(shot: Shot, options: Options): Promise<string> {
  const preferences: StoredRecord = {
    ...options.preferences,
    theme: shot.theme,
  };
  const home = new Home({
    preferences,
    ...(shot.page === "main" ? { mainWindowSize: shot.size } : {}),
    ...(options.workspace === undefined
      ? {}
      : { workspace: options.workspace }),
  });
  let app: App | undefined;
  try {
    app = await App.launch({ home });
    let page = app.main;
    if (shot.page === "settings") {
      const opened = await app.main.invoke("show_settings_window", {
        category: options.category ?? null,
      });
      if (!opened.ok)
        throw new Error(
          `show_settings_window: ${JSON.stringify(opened.error)}`,
        );
      page = await app.page("settings");
      await app.windowOf("settings");
      await app.resize("settings", shot.size.width, shot.size.height);
    } else if (shot.page === "widget") {
      const shown = await app.main.invoke("show_widget");
      if (!shown.ok)
        throw new Error(`show_widget: ${JSON.stringify(shown.error)}`);
      page = await app.page("widget");
      await app.windowOf("widget");
      await page.waitFor(() => document.visibilityState === "visible");
    }
    if (options.setup !== undefined) await page.evaluate(options.setup);
    await page.evaluate(settled);

    const label = [
      shot.page,
      shot.theme,
      `${shot.size.width}x${shot.size.height}`,
      options.name,
    ]
      .filter((part) => part !== undefined && part !== "")
      .join("-");
    const file = resolve(options.out, `${label}.png`);
    if (options.via === "webdriver") {
      writeFileSync(file, await page.screenshot());
    } else {
      await captureWindow(file, await app.windowOf(shot.page));
    }
    const { width, height } = pngSize(readFileSync(file));
    return `${file} (${width}x${height})`;
  } finally {
    await app?.quit();
    home.remove();
  }
}

async function main(): Promise<void> {
  const { values } = parseOptions();
  if (values.help) {
    console.log(USAGE);
    return;
  }
  // Paths are the caller's, not this folder's.
  const from = process.env.TALLORA_SCREENSHOTS_FROM ?? process.cwd();
  const options: Options = {
    out: resolve(
      from,
      values.out ?? resolve(__dirname, "../../build/screenshots"),
    ),
    via: oneOf(
      [values.via ?? "window"],
      ["window", "webdriver"] as const,
      "via",
    )[0] as Options["via"],
    preferences:
      values.preferences === undefined
        ? {}
        : (JSON.parse(values.preferences) as StoredRecord),
  };
  if (values.workspace !== undefined)
    options.workspace = readFileSync(resolve(from, values.workspace), "utf8");
  if (values.category !== undefined) options.category = values.category;
  if (values.setup !== undefined)
    options.setup = readFileSync(resolve(from, values.setup), "utf8");
  if (values.eval !== undefined) options.setup = values.eval;
  if (values.name !== undefined) options.name = values.name;

  const pages = oneOf(
    values.page ?? ["main"],
    ["main", "settings", "widget"] as const,
    "page",
  );
  const themes = oneOf(values.theme ?? [...THEMES], THEMES, "theme");
  const sizes = (values.size ?? []).map(parseSize);
  mkdirSync(options.out, { recursive: true });
  for (const page of pages) {
    const pageSizes =
      page === "widget" || sizes.length === 0
        ? DEFAULT_SIZES[page].map(parseSize)
        : sizes;
    for (const theme of themes) {
      for (const size of pageSizes)
        console.log(await shoot({ page, theme, size }, options));
    }
  }
}

function parseOptions() {
  try {
    return parseArgs({
      args: process.argv.slice(2).filter((argument) => argument !== "--"),
      options: {
        page: { type: "string", multiple: true },
        theme: { type: "string", multiple: true },
        size: { type: "string", multiple: true },
        category: { type: "string" },
        preferences: { type: "string" },
        workspace: { type: "string" },
        setup: { type: "string" },
        eval: { type: "string" },
        via: { type: "string" },
        name: { type: "string" },
        out: { type: "string" },
        help: { type: "boolean", short: "h" },
      },
    });
  } catch (error) {
    throw new UsageError(
      error instanceof Error ? error.message : String(error),
    );
  }
}

main().catch((error: unknown) => {
  console.error(error instanceof Error ? error.message : error);
  if (error instanceof UsageError) console.error(USAGE);
  process.exitCode = 1;
});
