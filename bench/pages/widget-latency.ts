// How long the global shortcut takes to bring up the widget, shown and ready to type: from the
// key press (xdotool, for the whole display, with openbox managing the windows) to the page
// visible with its field focused. A benchmark, not a test: it reports, it asserts nothing.
//
//   bench/pages/run.sh widget-latency.ts [-- --warm N --cold N]
//
// cold:  the widget's window is not made yet (pressed before the warm-up), so the press makes
//        the window, loads and boots its page. Timed by polling the page through WebDriver,
//        which adds a few milliseconds.
// first: the warmed widget (made hidden, page booted) shown for the first time.
// warm:  shown again after Escape hid it.
// The first and warm times come from the page's own clock: the later of its becoming visible
// and its field taking the focus. Every time starts as xdotool is started, so it includes the
// start of xdotool up to its key press; the report gives that start-up alone for reference
// (a query of the pointer: start, connect, one round trip).
import { execFile } from "node:child_process";
import { parseArgs } from "node:util";
import { promisify } from "node:util";
import { currentTermsVersion } from "../../src/tallora-app/ui/src/shared/terms";
import { App } from "../../src/tallora-app/ui/page-tests/support/app";
import { windowsTitled } from "../../src/tallora-app/ui/page-tests/support/display";
import { Home } from "../../src/tallora-app/ui/page-tests/support/home";
import type { Page } from "../../src/tallora-app/ui/page-tests/support/page";
import { waitFor } from "../../src/tallora-app/ui/page-tests/support/wait";

const run = promisify(execFile);
const SEED = { preferences: { accepted_terms_version: currentTermsVersion } };

/** Presses the shortcut; answers the wall-clock time just before xdotool starts. */
async function pressShortcut(): Promise<number> {
  const start = Date.now() + (performance.now() % 1);
  await run("xdotool", ["key", "ctrl+shift+space"]);
  return start;
}

const widgetShown = async () =>
  (await windowsTitled("Tallora Widget")).length === 1;

/** Arms the page to note when it turns visible and when its field takes the focus. */
function arm(widget: Page): Promise<void> {
  return widget.evaluate(() => {
    const marks: { visible?: number; focused?: number } = {};
    (window as unknown as { latencyMarks: typeof marks }).latencyMarks = marks;
    const now = () => performance.timeOrigin + performance.now();
    document.addEventListener(
      "visibilitychange",
      () => {
        if (document.visibilityState === "visible") marks.visible ??= now();
      },
      { once: false },
    );
    document.getElementById("widget-input")!.addEventListener("focus", () => {
      marks.focused ??= now();
    });
  });
}

/** The time the armed page was visible with its field focused. */
async function readyAt(widget: Page): Promise<number> {
  const marks = await waitFor(
    () =>
      widget.evaluate(() => {
        const found = (
          window as unknown as {
            latencyMarks: { visible?: number; focused?: number };
          }
        ).latencyMarks;
        return found.visible !== undefined && found.focused !== undefined
          ? found
          : undefined;
      }),
    { timeout: 5000, message: "the widget to show with its field focused" },
  );
  return Math.max(marks.visible!, marks.focused!);
}

async function hide(widget: Page): Promise<void> {
  await widget.evaluate(() => {
    (document.getElementById("widget-input") as HTMLInputElement).blur();
  });
  await widget.invoke("hide_widget");
  await waitFor(async () => !(await widgetShown()), {
    message: "the widget to hide",
  });
  await widget.waitFor(() => document.visibilityState === "hidden");
}

async function warmRuns(
  count: number,
): Promise<{ first: number; warm: number[] }> {
  const home = new Home(SEED);
  const app = await App.launch({ home, windowManager: true });
  try {
    const widget = await app.page("widget");
    await widget.waitFor(
      () =>
        !(document.getElementById("widget-input") as HTMLInputElement).disabled,
    );
    await widget.waitFor(() => document.visibilityState === "hidden");
    await arm(widget);
    let start = await pressShortcut();
    const first = (await readyAt(widget)) - start;
    const warm: number[] = [];
    for (let index = 0; index < count; index += 1) {
      await hide(widget);
      await arm(widget);
      start = await pressShortcut();
      warm.push((await readyAt(widget)) - start);
    }
    return { first, warm };
  } finally {
    await app.quit();
    home.remove();
  }
}

async function coldRun(): Promise<number | undefined> {
  const home = new Home(SEED);
  const app = await App.launch({
    home,
    windowManager: true,
    args: ["--minimized"],
  });
  try {
    if (await app.hasPage("widget")) return undefined;
    const start = await pressShortcut();
    for (;;) {
      const handle = await app.hasPage("widget");
      if (handle) {
        const widget = await app.page("widget", { timeout: 1000 });
        const ready = await widget.evaluate(
          () =>
            document.visibilityState === "visible" &&
            document.activeElement?.id === "widget-input",
        );
        if (ready) return Date.now() - start;
      }
      if (Date.now() - start > 10_000)
        throw new Error("the widget did not show within 10 s");
    }
  } finally {
    await app.quit();
    home.remove();
  }
}

/** How long xdotool takes to start, reach the X server once and end. */
async function xdotoolStartup(): Promise<number[]> {
  const samples: number[] = [];
  for (let index = 0; index < 10; index += 1) {
    const start = performance.now();
    await run("xdotool", ["getmouselocation"]);
    samples.push(performance.now() - start);
  }
  return samples;
}

function summary(samples: readonly number[]): string {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (q: number) =>
    sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!;
  return `median ${at(0.5).toFixed(1)} ms, min ${sorted[0]!.toFixed(1)}, max ${sorted.at(-1)!.toFixed(1)} (n=${samples.length})`;
}

const { values } = parseArgs({
  args: process.argv.slice(2).filter((arg) => arg !== "--"),
  options: {
    warm: { type: "string", default: "20" },
    cold: { type: "string", default: "5" },
  },
});

const firsts: number[] = [];
const warms: number[] = [];
for (let round = 0; round < 3; round += 1) {
  const { first, warm } = await warmRuns(Math.ceil(Number(values.warm) / 3));
  firsts.push(first);
  warms.push(...warm);
}
const colds: number[] = [];
let skipped = 0;
for (let round = 0; round < Number(values.cold); round += 1) {
  const cold = await coldRun();
  if (cold === undefined) skipped += 1;
  else colds.push(cold);
}
console.log(
  "Shortcut press to the widget shown with its field focused (Xvfb, openbox):",
);
console.log(
  `  cold (window made by the press): ${colds.length ? summary(colds) : "no sample"}` +
    (skipped ? `; ${skipped} start(s) skipped, warmed before the press` : ""),
);
console.log(`  first show of the warmed widget:  ${summary(firsts)}`);
console.log(`  warm (shown again after hiding): ${summary(warms)}`);
console.log(
  `  (xdotool's own start-up, included above: ${summary(await xdotoolStartup())})`,
);
