// Benchmark, not a test: from a key pressed in a long Line-mode document to the frame that shows
// its new results, on the real application under Xvfb with keys typed through the X server.
// The documents are ledgers of running totals (each line adds to the one above) of 500 and 5,000
// lines, edited on line 250: the native side evaluates the first 500 lines, so every key changes
// the results of 250 lines. The long one is also edited in its middle, where a key changes only
// the text. Each place gets keys one at a time (each alone) and a burst of 20 keys typed 20 ms
// apart (the page must keep up with them: no key waits longer than the ones before it). Each key
// is timed from its event through its input handled, the request for the results, the native
// answer, the results in the page, to the frame that shows them and the end of that frame's
// rendering. The CPU time the application's threads spent per key is reported beside, by kind of
// thread: on a machine without a GPU the frames are composited in software, and a key's cost is
// mostly in the frames it makes the web process paint and composite, not in the page's own code.
// Over a burst the web process's main thread is split into the keys' own handling and the frames
// drawn between them, with how many keys each run of handling between two frames took. Last, what
// one frame costs after each kind of change a key makes, made alone without the page's code.
// LEDGER_LINES=500 (or a list) measures other lengths; LINE_BENCH_WINDOW=600x400 another window
// size; LINE_BENCH_TIMELINE=FILE appends each burst's keys, frames and marks (page times in ms) to
// FILE as a line of JSON.
// Run from the repository's root after a build:
//   bench/pages/run.sh line-keystroke-bench.ts [-- KEYSTROKES]
import { appendFileSync, readdirSync, readFileSync } from "node:fs";
import { cpus, loadavg } from "node:os";
import { setTimeout as sleep } from "node:timers/promises";
import { App } from "../../src/tallora-app/ui/page-tests/support/app";
import { commandLine } from "../../src/tallora-app/ui/page-tests/support/processes";
import * as display from "../../src/tallora-app/ui/page-tests/support/display";
import { Home } from "../../src/tallora-app/ui/page-tests/support/home";
import { ledgerHome } from "../../src/tallora-app/ui/page-tests/support/ledger";
import { type FrameTimer, installFrameTimer } from "./frame-timer";

const PAUSE_MS = 400;
const BURST_KEYS = 20;
const BURST_GAP_MS = 20;
const IDLE_MS = 2000;
const keystrokes =
  Number(process.argv.at(-1)) > 0 ? Number(process.argv.at(-1)) : 30;
/** LINE_BENCH_WINDOW=WIDTHxHEIGHT: the main window's size instead of the default. */
const windowSize = ((): { width: number; height: number } | undefined => {
  const [width, height] = (process.env.LINE_BENCH_WINDOW ?? "")
    .split("x")
    .map(Number);
  return width! > 0 && height! > 0
    ? { width: width!, height: height! }
    : undefined;
})();
const FRAME_SAMPLES = 12;

/** One key's times in the page, each from the key's event (ms). */
interface Timing {
  /** The browser's own editing of the text: the editor's input event. */
  input: number;
  /** The end of the page's input handlers. */
  handled: number;
  /** The request for the document's results that carried the key. */
  request: number;
  /** The native side's answer to it (or to a later request that carried it too). */
  answer: number;
  /** The results taken into the page's state (drawn in the frame that follows). */
  shown: number;
  /** The start of the next frame, which paints them. */
  painted: number;
  /** The end of that frame's style, layout and paint. */
  rendered: number;
}

type Recorded = { key: number; keyStart?: number } & Partial<Timing>;

/** One frame drawn while a burst was measured: its callbacks' start and its rendering's end. */
interface Frame {
  start: number;
  end: number;
  /** The page's own frame callbacks in it. */
  callbacks: number;
}

/**
 * Installs the timers in the page. Each keydown starts one record. A request takes every key
 * handled before it; results applied show every key whose request had left, then the next
 * frame paints them.
 */
function instrument(): void {
  const timings: Recorded[] = [];
  const frames: Frame[] = [];
  const marks: { name: string; at: number }[] = [];
  let watching = false;
  // While a burst is measured, every frame is timed from its callbacks to the end of its
  // rendering: the main thread's time in frames, beside its time in the keys' own handling.
  const watch = (): void => {
    if (!watching) return;
    request(() => {
      const start = performance.now();
      callbacks = 0;
      const channel = new MessageChannel();
      channel.port1.onmessage = () =>
        frames.push({ start, end: performance.now(), callbacks });
      channel.port2.postMessage(null);
      watch();
    });
  };
  // The page's own callbacks in each frame, timed by wrapping the frame request.
  let callbacks = 0;
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) =>
    request((time) => {
      const start = performance.now();
      try {
        callback(time);
      } finally {
        callbacks += performance.now() - start;
      }
    });
  Object.assign(window, {
    lineTimings: timings,
    lineFrames: frames,
    lineMarks: marks,
    watchFrames: (on: boolean) => {
      watching = on;
      frames.length = 0;
      marks.length = 0;
      if (on) watch();
    },
  });
  window.addEventListener(
    "keydown",
    (event) =>
      timings.push({ key: event.timeStamp, keyStart: performance.now() }),
    { capture: true },
  );
  window.addEventListener(
    "input",
    () => {
      const open = timings.at(-1);
      if (open) open.input ??= performance.now();
    },
    { capture: true },
  );
  // After the editor's own listener, which is on the editor itself.
  window.addEventListener("input", () => {
    const open = timings.at(-1);
    if (open) open.handled ??= performance.now();
  });
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      const at = entry.startTime;
      if (watching) marks.push({ name: entry.name, at });
      if (entry.name === "tallora-line-request") {
        for (const timing of timings)
          if (timing.handled !== undefined && timing.request === undefined)
            timing.request = at;
      } else if (entry.name === "tallora-line-answer") {
        for (const timing of timings)
          if (timing.request !== undefined && timing.answer === undefined)
            timing.answer = at;
      } else if (entry.name === "tallora-line-results") {
        const shown = timings.filter(
          (timing) => timing.answer !== undefined && timing.shown === undefined,
        );
        for (const timing of shown) timing.shown = at;
        requestAnimationFrame(() => {
          const painted = performance.now();
          // A task posted from the frame's callbacks runs once the frame's rendering is done.
          const channel = new MessageChannel();
          channel.port1.onmessage = () => {
            const rendered = performance.now();
            for (const timing of shown) {
              timing.painted = painted;
              timing.rendered = rendered;
            }
          };
          channel.port2.postMessage(null);
        });
      }
    }
  }).observe({ entryTypes: ["mark"] });
}

/**
 * Puts the caret at the end of line `line` (0-based). The editor of a long document holds only
 * the lines around the screen: the line is scrolled into view first, and the editor's window
 * follows.
 */
async function caretToLineEnd(line: number): Promise<void> {
  const input = document.getElementById("line-input") as HTMLTextAreaElement;
  document
    .getElementById("line-echo")!
    .children[line]?.scrollIntoView({ block: "center" });
  const first = (): number => Number(input.dataset.firstLine ?? "0");
  for (let frame = 0; frame < 300; frame += 1) {
    const held = input.value.split("\n").length;
    if (line >= first() && line < first() + held) break;
    await new Promise((resolve) => requestAnimationFrame(resolve));
  }
  const lines = input.value.split("\n");
  const index = line - first();
  const at = lines.slice(0, index + 1).join("\n").length;
  input.focus();
  input.setSelectionRange(at, at);
}

const recordedKeys = (app: App): Promise<Recorded[]> =>
  app.main.evaluate(
    () => (window as unknown as { lineTimings: Recorded[] }).lineTimings,
  );

/** Waits until every key typed so far has been rendered, and answers their records. */
async function allRendered(
  app: App,
  count: number,
  label: string,
): Promise<Recorded[]> {
  await app.main.waitFor(
    (wanted: number) => {
      const timings = (window as unknown as { lineTimings: Recorded[] })
        .lineTimings;
      return (
        timings.length >= wanted &&
        timings.every((timing) => timing.rendered !== undefined)
      );
    },
    [count],
    { timeout: 60_000, message: `${label}: ${count} keys to be shown` },
  );
  const recorded = await recordedKeys(app);
  if (recorded.length !== count)
    throw new Error(`${label}: ${recorded.length} keys seen, ${count} typed`);
  return recorded;
}

function relative(recorded: Recorded[]): Timing[] {
  return recorded.map((timing) => ({
    input: (timing.input ?? Number.NaN) - timing.key,
    handled: (timing.handled ?? Number.NaN) - timing.key,
    request: (timing.request ?? Number.NaN) - timing.key,
    answer: (timing.answer ?? Number.NaN) - timing.key,
    shown: (timing.shown ?? Number.NaN) - timing.key,
    painted: (timing.painted ?? Number.NaN) - timing.key,
    rendered: (timing.rendered ?? Number.NaN) - timing.key,
  }));
}

async function startMeasuring(app: App, line: number): Promise<void> {
  await app.main.evaluate(caretToLineEnd, line);
  await app.main.evaluate(
    () =>
      ((window as unknown as { lineTimings: unknown[] }).lineTimings.length =
        0),
  );
}

/** Types `count` digits at the end of line `line`, each alone, and answers each one's timing. */
async function oneAtATime(
  app: App,
  line: number,
  count: number,
  label: string,
): Promise<{ timings: Timing[]; cpu: string }> {
  await startMeasuring(app, line);
  const before = cpuTimes(app);
  for (let index = 0; index < count; index += 1) {
    // Digits keep the line valid, and each one changes its result and every result below.
    await display.typeText(String((index % 9) + 1));
    await sleep(PAUSE_MS);
    // On a loaded machine a key may take longer than the pause: it is waited for, so that the
    // next one starts alone.
    await allRendered(app, index + 1, label);
  }
  const cpu = cpuReport(before, cpuTimes(app), count);
  return { timings: relative(await recordedKeys(app)), cpu };
}

/** Types BURST_KEYS digits BURST_GAP_MS apart at the end of line `line`; answers each one's timing. */
async function burst(
  app: App,
  line: number,
  label: string,
): Promise<{
  timings: Timing[];
  typing: number;
  lastShown: number;
  cpu: string;
}> {
  await startMeasuring(app, line);
  const before = cpuTimes(app);
  const digits = Array.from({ length: BURST_KEYS }, (_, index) =>
    String((index % 9) + 1),
  ).join("");
  await app.main.evaluate(() =>
    (window as unknown as { watchFrames(on: boolean): void }).watchFrames(true),
  );
  await display.typeTextWithDelay(digits, BURST_GAP_MS);
  const recorded = await allRendered(app, BURST_KEYS, label);
  const cpu = cpuReport(before, cpuTimes(app), BURST_KEYS);
  const frames = await app.main.evaluate(() => {
    const page = window as unknown as {
      lineFrames: Frame[];
      watchFrames(on: boolean): void;
    };
    const drawn = [...page.lineFrames];
    const marks = [
      ...(window as unknown as { lineMarks: unknown[] }).lineMarks,
    ];
    page.watchFrames(false);
    return { drawn, marks };
  });
  if (process.env.LINE_BENCH_TIMELINE)
    appendFileSync(
      process.env.LINE_BENCH_TIMELINE,
      `${JSON.stringify({ label, keys: recorded, frames: frames.drawn, marks: frames.marks })}\n`,
    );
  const first = recorded[0]!.key;
  return {
    timings: relative(recorded),
    typing: recorded.at(-1)!.key - first,
    lastShown: recorded.at(-1)!.rendered! - first,
    cpu: `${mainThreadReport(recorded, frames.drawn)}\n${cpu}`,
  };
}

/**
 * The web process's main thread over a burst, from the first key to the last key's frame
 * rendered: the keys' handling (the editor's change and the page's input handlers), the frames
 * (from their callbacks to the first task after their rendering, a key handled in that span not
 * counted twice) and the page's own frame callbacks; and how many keys each run of handling
 * between two frames took (one a frame: the keys wait for the frames, whatever they cost).
 */
function mainThreadReport(recorded: Recorded[], frames: Frame[]): string {
  const handling = recorded.map((timing) => ({
    start: timing.keyStart ?? Number.NaN,
    end: timing.handled ?? Number.NaN,
  }));
  const from = handling[0]!.start;
  const to = recorded.at(-1)!.rendered ?? Number.NaN;
  const inBurst = frames.filter(
    (frame) => frame.end > from && frame.start < to,
  );
  const overlap = (frame: Frame): number =>
    handling.reduce(
      (sum, key) =>
        sum +
        Math.max(
          0,
          Math.min(frame.end, key.end) - Math.max(frame.start, key.start),
        ),
      0,
    );
  const frameTimes = inBurst.map(
    (frame) => frame.end - frame.start - overlap(frame),
  );
  const keyTimes = handling.map((key) => key.end - key.start);
  const callbackTimes = inBurst.map((frame) => frame.callbacks);
  const sum = (values: number[]): number =>
    values.reduce((total, value) => total + value, 0);
  // The keys handled after each frame's start and before the next one's.
  const between = new Map<number, number>();
  for (const key of handling) {
    const after = frames.filter((frame) => frame.start <= key.start).length;
    between.set(after, (between.get(after) ?? 0) + 1);
  }
  const runs = [...between.values()];
  return [
    `  main thread from the first key to the last frame (${(to - from).toFixed(0)} ms): keys handled ${sum(keyTimes).toFixed(0)} ms (${stats(keyTimes)});`,
    `    ${inBurst.length} frames ${sum(frameTimes).toFixed(0)} ms (${stats(frameTimes)}), the page's callbacks in them ${sum(callbackTimes).toFixed(0)} ms;`,
    `    keys handled between two frames: ${runs.filter((run) => run === 1).length} alone, ${runs.filter((run) => run > 1).length} with others (at most ${Math.max(...runs)})`,
  ].join("\n");
}

/** The kinds of threads the application's processes spend their time in. */
function threadKind(program: string, thread: string): string {
  const process = program.includes("WebKitWebProcess")
    ? "web"
    : program.includes("WebKitNetworkProcess")
      ? "network"
      : "ui";
  const kind = /^llvmpipe/.test(thread)
    ? "GL rasterizer (llvmpipe)"
    : /^SkiaCPUWorker/.test(thread)
      ? "paint workers (Skia)"
      : /^(WebKitWebProces|tallora-automat|tallora)$/.test(thread)
        ? "main thread"
        : thread.replace(/[-:]?\d+$/, "");
  return `${process}: ${kind}`;
}

/** CPU time (ms) so far of each kind of thread of the application's processes. */
function cpuTimes(app: App): Map<string, number> {
  const times = new Map<string, number>();
  for (const pid of app.processes.processes()) {
    const program = commandLine(pid).split(" ")[0] ?? "";
    let tasks: string[];
    try {
      tasks = readdirSync(`/proc/${pid}/task`);
    } catch {
      continue;
    }
    for (const task of tasks) {
      try {
        const thread = readFileSync(
          `/proc/${pid}/task/${task}/comm`,
          "utf8",
        ).trim();
        const ran =
          Number(
            readFileSync(`/proc/${pid}/task/${task}/schedstat`, "utf8").split(
              " ",
            )[0],
          ) / 1e6;
        const kind = threadKind(program, thread);
        times.set(kind, (times.get(kind) ?? 0) + ran);
      } catch {
        // ended meanwhile
      }
    }
  }
  return times;
}

/** The CPU time per key of each kind of thread between two readings, largest first. */
function cpuReport(
  before: Map<string, number>,
  after: Map<string, number>,
  keys: number,
): string {
  const spent = [...after]
    .map(([kind, ms]) => [kind, (ms - (before.get(kind) ?? 0)) / keys] as const)
    .filter(([, ms]) => ms >= 0.5)
    .sort((a, b) => b[1] - a[1]);
  const total = spent.reduce((sum, [, ms]) => sum + ms, 0);
  return [
    `  CPU per key, all threads: ${total.toFixed(1)} ms`,
    ...spent.map(([kind, ms]) => `    ${kind}: ${ms.toFixed(1)} ms`),
  ].join("\n");
}

function stats(values: number[]): string {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q: number): number =>
    sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!;
  return `median ${at(0.5).toFixed(1)} ms, p90 ${at(0.9).toFixed(1)} ms, min ${sorted[0]!.toFixed(1)}, max ${sorted.at(-1)!.toFixed(1)}`;
}

function stages(label: string, timings: Timing[]): string {
  return [
    `${label} (${timings.length} keys, from the key's event)`,
    `  input event:           ${stats(timings.map((t) => t.input))}`,
    `  input handled:         ${stats(timings.map((t) => t.handled))}`,
    `  request sent:          ${stats(timings.map((t) => t.request))}`,
    `  answer arrived:        ${stats(timings.map((t) => t.answer))}`,
    `  results in the page:   ${stats(timings.map((t) => t.shown))}`,
    `  frame showing them:    ${stats(timings.map((t) => t.painted))}`,
    `  that frame rendered:   ${stats(timings.map((t) => t.rendered))}`,
  ].join("\n");
}

function burstReport(
  label: string,
  run: { timings: Timing[]; typing: number; lastShown: number; cpu: string },
): string {
  const rendered = run.timings.map((t) => t.rendered);
  const half = Math.floor(rendered.length / 2);
  const firstHalf = rendered.slice(0, half);
  const secondHalf = rendered.slice(half);
  const median = (values: number[]): number =>
    [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
  return [
    stages(label, run.timings),
    `  keys typed over ${run.typing.toFixed(0)} ms; the last one's frame rendered ${run.lastShown.toFixed(0)} ms after the first key`,
    `  key to frame rendered, median of keys 1-${half}: ${median(firstHalf).toFixed(1)} ms, of keys ${half + 1}-${rendered.length}: ${median(secondHalf).toFixed(1)} ms (a backlog grows from the first to the second)`,
    run.cpu,
  ].join("\n");
}

/**
 * What one frame costs the web process's main thread (from its callbacks to the first task after
 * its rendering) after a single change made from outside the page, with none of the page's own
 * code: none, the result bar's text, the text of one echo row on screen, a character in the text
 * area, those three together (what a key changes) and with 40 result cells beside. The kinds take
 * turns, so that a change in the machine's load reaches all of them. The page is left out of step
 * with its document: run it last.
 */
function frameCosts(samples: number): Promise<Record<string, number>> {
  const frame = (globalThis as unknown as FrameTimer).timeFrame;
  const input = document.getElementById("line-input") as HTMLTextAreaElement;
  const bar = document.getElementById("line-result-text")!;
  const rows = document.querySelectorAll("#line-echo .line-row");
  const row = rows[Math.min(249, rows.length - 1)]!;
  const cells = [...document.querySelectorAll("#line-gutter .line-displayed")];
  const shown = cells.slice(Math.max(0, 229), 269);
  const changes: Record<string, (step: number) => void> = {
    nothing: () => {},
    "result bar text": (step) => {
      bar.textContent = `Line 250: ${step}`;
    },
    "one echo row": (step) => {
      row.lastChild!.textContent = `${row.lastChild!.textContent ?? ""}${step % 10}`;
    },
    "text area": (step) => {
      const at = input.value.indexOf("\n", input.value.length >> 1);
      input.setRangeText(String(step % 10), at, at, "end");
    },
  };
  changes["all three"] = (step) => {
    for (const kind of ["result bar text", "one echo row", "text area"])
      changes[kind]!(step);
  };
  changes["all three and 40 cells"] = (step) => {
    changes["all three"]!(step);
    for (const cell of shown)
      cell.textContent = `${step % 10}${cell.textContent}`.slice(0, 14);
  };
  return (async () => {
    const times: Record<string, number[]> = {};
    for (let step = 0; step < samples; step += 1) {
      for (const [kind, change] of Object.entries(changes)) {
        await frame();
        change(step);
        (times[kind] ??= []).push(await frame());
      }
    }
    const median = (values: number[]): number =>
      [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
    return Object.fromEntries(
      Object.entries(times).map(([kind, values]) => [kind, median(values)]),
    );
  })();
}

/** Starts the application on a ledger of `lines` lines, runs `scenarios` and quits. */
async function session(
  lines: number,
  scenarios: (app: App) => Promise<void>,
): Promise<void> {
  const home = new Home(ledgerHome(lines, windowSize));
  const app = await App.launch({ home, windowManager: true });
  try {
    await app.main
      .waitFor(
        (count: number) =>
          document.querySelectorAll("#line-gutter .line-value").length ===
          count,
        [Math.min(lines, 500) - 1],
        {
          timeout: 120_000,
          message: "the whole document to be calculated",
        },
      )
      .catch(async (error: unknown) => {
        console.error(
          await app.main.evaluate(() => ({
            values: document.querySelectorAll("#line-gutter .line-value")
              .length,
            cells: document.querySelectorAll("#line-gutter .line-cell").length,
            rows: document.querySelectorAll("#line-echo .line-row").length,
            notice: document.getElementById("notice")?.textContent,
            errors: document.querySelectorAll("#line-gutter .is-error").length,
            firstEmpty: [
              ...document.querySelectorAll("#line-gutter .line-cell"),
            ].findIndex((cell, index) => index > 0 && cell.textContent === ""),
            error: document.getElementById("line-result-text")?.textContent,
          })),
        );
        throw error;
      });
    await app.main.waitFor(
      () => document.hasFocus() && document.activeElement?.id === "line-input",
    );
    await app.main.evaluate(instrument);
    // A few keys first, so that the page's code is warm.
    await oneAtATime(app, lines - 1, 5, "warm-up");
    const idle = cpuTimes(app);
    await sleep(IDLE_MS);
    console.error(
      `${lines} lines, idle${cpuReport(idle, cpuTimes(app), IDLE_MS / 1000).replace(" per key", " per second")}`,
    );
    await scenarios(app);
  } finally {
    await app.quit();
    home.remove();
  }
}

async function main(): Promise<void> {
  const report: string[] = [
    `Keys in a long Line-mode document edited at its middle line, WebKitGTK under Xvfb, keys through xdotool` +
      ` (load average ${loadavg()[0]!.toFixed(1)} on ${cpus().length} cores` +
      `${windowSize ? `, main window ${windowSize.width}x${windowSize.height}` : ""}):`,
  ];
  for (const lines of (process.env.LEDGER_LINES ?? "500,5000")
    .split(",")
    .map(Number)) {
    await session(lines, async (app) => {
      // The native side evaluates the first 500 lines: line 250 changes the results of 250 lines
      // of either document; the middle of the long one changes only its text. A ledger shorter
      // than 500 lines is edited in its middle.
      for (const line of lines > 500
        ? [250, lines / 2]
        : [Math.min(250, Math.ceil(lines / 2))]) {
        const alone = await oneAtATime(
          app,
          line - 1,
          keystrokes,
          `${lines}:${line} one at a time`,
        );
        report.push(
          stages(
            `${lines} lines, one key at a time on line ${line}`,
            alone.timings,
          ),
          `${alone.cpu} (with the ${PAUSE_MS} ms pause after it)`,
        );
        report.push(
          burstReport(
            `${lines} lines, ${BURST_KEYS} keys ${BURST_GAP_MS} ms apart on line ${line}`,
            await burst(app, line - 1, `${lines}:${line} burst`),
          ),
        );
        console.error(report.slice(-3).join("\n"));
      }
      await app.main.evaluate(installFrameTimer);
      const costs = await app.main.evaluate(frameCosts, FRAME_SAMPLES);
      report.push(
        `${lines} lines, one frame after a single change (median of ${FRAME_SAMPLES}, no page code): ` +
          Object.entries(costs)
            .map(([kind, ms]) => `${kind} ${ms.toFixed(1)} ms`)
            .join(", "),
      );
      console.error(report.at(-1));
    });
  }
  console.log(report.join("\n"));
}

main().catch((error: unknown) => {
  console.error(error);
  process.exitCode = 1;
});
