// Benchmark, not a test: a long expression (1+1+...+1) pasted into the calculator's field with
// Ctrl+V through the real clipboard, on the real application under Xvfb. For each size: from the
// paste to the field handled, to its frame rendered, to the preview's result shown; the longest
// time the page did not run its tasks (a heartbeat every 5 ms) from the paste until the result
// plus half a second; then a key typed after it, Return to the tape entry shown, and a key typed
// after the commit, each to its frame rendered. Last, a paste over the 4,000,000-character bound
// to its refusal shown.
// Run from the repository's root after a build:
//   bench/pages/run.sh paste-bench.ts [-- SIZE...]   (sizes in characters; 250000 1000000 4000000 unless given)
import { cpus, loadavg } from "node:os";
import { setTimeout as sleep } from "node:timers/promises";
import { currentTermsVersion } from "../../src/tallora-app/ui/src/shared/terms";
import { App } from "../../src/tallora-app/ui/page-tests/support/app";
import {
  copyToClipboard,
  type RepeatedText,
} from "../../src/tallora-app/ui/page-tests/support/clipboard";
import {
  pressKeys,
  typeText,
} from "../../src/tallora-app/ui/page-tests/support/display";
import { Home } from "../../src/tallora-app/ui/page-tests/support/home";
import type { Page } from "../../src/tallora-app/ui/page-tests/support/page";

/** How long one step may take before it is reported as not done. */
const CAP_MS = 150_000;
const BOUND = 4_000_000;

const given = process.argv
  .slice(2)
  .map(Number)
  .filter((size) => size > 0);
const sizes = given.length > 0 ? given : [250_000, 1_000_000, 4_000_000];

/** 1+1+...+1 of at most `size` characters: the text, its length and its sum. */
function ones(size: number): {
  text: RepeatedText;
  length: number;
  sum: number;
} {
  const sum = Math.floor((size + 1) / 2);
  return {
    text: { repeat: "1+", count: sum - 1, end: "1" },
    length: 2 * sum - 1,
    sum,
  };
}

interface Marks {
  paste?: number;
  handled?: number;
  rendered?: number;
  result?: number;
  beats: number[];
  keys: { key: string; down: number; rendered?: number }[];
  tape?: number;
  notice?: number;
}

/** Installs the page's recorders: the paste, the key presses, the result, the tape and a heartbeat. */
function instrument(): void {
  const marks: Marks = { beats: [], keys: [] };
  Object.assign(window, { pasteMarks: marks });
  const afterFrame = (done: (at: number) => void): void => {
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => done(performance.now());
      channel.port2.postMessage(null);
    });
  };
  document.addEventListener(
    "paste",
    (event) => {
      marks.paste = event.timeStamp;
    },
    { capture: true },
  );
  // The echo redrawn: the paste has been taken, through the field's input event or not.
  new MutationObserver(() => {
    if (marks.paste !== undefined && marks.handled === undefined) {
      marks.handled = performance.now();
      afterFrame((at) => {
        marks.rendered = at;
      });
    }
  }).observe(document.getElementById("expression-echo")!, {
    childList: true,
    characterData: true,
    subtree: true,
  });
  window.addEventListener(
    "keydown",
    (event) => {
      if (event.ctrlKey || event.key === "Control") return;
      const entry: Marks["keys"][number] = {
        key: event.key,
        down: event.timeStamp,
      };
      marks.keys.push(entry);
      setTimeout(
        () =>
          afterFrame((at) => {
            entry.rendered = at;
          }),
        0,
      );
    },
    { capture: true },
  );
  new MutationObserver(() => {
    if (
      marks.paste !== undefined &&
      (document.getElementById("result")?.textContent ?? "").replace(
        /\D/g,
        "",
      ) === (window as unknown as { expectedSum: string }).expectedSum
    ) {
      marks.result ??= performance.now();
    }
  }).observe(document.getElementById("result")!, {
    childList: true,
    characterData: true,
    subtree: true,
  });
  const list = document.getElementById("history-list")!;
  new MutationObserver(() => {
    if (document.querySelector(".history-item") !== null)
      marks.tape ??= performance.now();
  }).observe(list, { childList: true, subtree: true });
  new MutationObserver(() => {
    if ((document.getElementById("notice-text")?.textContent ?? "") !== "")
      marks.notice ??= performance.now();
  }).observe(document.body, {
    childList: true,
    characterData: true,
    subtree: true,
    attributes: true,
  });
  setInterval(() => marks.beats.push(performance.now()), 5);
}

/** The page's marks; a busy page that does not answer in time is asked again, up to the cap. */
async function readMarks(page: Page): Promise<Marks> {
  const deadline = Date.now() + CAP_MS;
  for (;;) {
    try {
      return await page.evaluate(
        () => (window as unknown as { pasteMarks: Marks }).pasteMarks,
      );
    } catch (error) {
      if (Date.now() > deadline) throw error;
    }
  }
}

/** Polls the page (each poll waits for a page that is busy) until `probe` holds, or the cap. */
async function until(
  page: Page,
  probe: (marks: Marks) => boolean,
): Promise<boolean> {
  const deadline = Date.now() + CAP_MS;
  while (Date.now() < deadline) {
    if (probe(await readMarks(page))) return true;
    await sleep(100);
  }
  return false;
}

/** The longest gap between heartbeats from `from` to `to`. */
function longestStall(beats: number[], from: number, to: number): number {
  let longest = 0;
  let last = from;
  for (const beat of beats) {
    if (beat < from) continue;
    if (beat > to) {
      longest = Math.max(longest, beat - last);
      break;
    }
    longest = Math.max(longest, beat - last);
    last = beat;
  }
  return longest;
}

const ms = (value: number | undefined): string =>
  value === undefined || Number.isNaN(value)
    ? "not done"
    : `${value.toFixed(0)} ms`;

async function launch(): Promise<{ app: App; home: Home }> {
  // With instant calculation the paste is previewed, as typing is.
  const home = new Home({
    preferences: {
      accepted_terms_version: currentTermsVersion,
      mode: "basic",
      key_sound: false,
      instant_calculation: true,
    },
  });
  const app = await App.launch({ home, windowManager: true });
  await app.main.waitFor(
    () => document.hasFocus() && document.activeElement?.id === "expression",
  );
  return { app, home };
}

/** Types one key through the X keyboard; answers its time to the frame that shows it. */
async function timedKey(
  app: App,
  key: string,
  type: boolean,
): Promise<number | undefined> {
  const before = (await readMarks(app.main)).keys.length;
  if (type) await typeText(key);
  else await pressKeys(key);
  const seen = await until(
    app.main,
    (marks) =>
      marks.keys.length > before && marks.keys.at(-1)!.rendered !== undefined,
  );
  if (!seen) return undefined;
  const entry = (await readMarks(app.main)).keys.at(-1)!;
  return entry.rendered! - entry.down;
}

async function measureSize(size: number): Promise<string> {
  const { text, length, sum } = ones(size);
  const { app, home } = await launch();
  try {
    await copyToClipboard(app.main, text);
    await app.main.evaluate(instrument);
    await app.main.evaluate((expected: string) => {
      Object.assign(window, { expectedSum: expected });
    }, String(sum));
    await pressKeys("ctrl+v");
    const answered = await until(
      app.main,
      (marks) => marks.result !== undefined,
    );
    if (answered) await sleep(500);
    const marks = await readMarks(app.main);
    const paste = marks.paste ?? Number.NaN;
    const stall = answered
      ? longestStall(marks.beats, paste, marks.result! + 500)
      : Number.NaN;
    const lines = [
      `${length.toLocaleString("en")} characters (sum ${sum}):`,
      `  echo redrawn:             ${ms((marks.handled ?? Number.NaN) - paste)}`,
      `  its frame rendered:       ${ms((marks.rendered ?? Number.NaN) - paste)}`,
      `  result shown:             ${ms((marks.result ?? Number.NaN) - paste)}`,
      `  longest stall:            ${ms(stall)}`,
    ];
    if (!answered) return lines.join("\n");
    lines.push(
      `  a key typed after it:     ${ms(await timedKey(app, "+", true))}`,
    );
    const beforeCommit = (await readMarks(app.main)).keys.length;
    await pressKeys("BackSpace");
    await until(
      app.main,
      (m) =>
        m.keys.length > beforeCommit && m.keys.at(-1)!.rendered !== undefined,
    );
    const down = performance.now();
    const returnKey = await timedKey(app, "Return", false);
    const taped = await until(app.main, (m) => m.tape !== undefined);
    const after = await readMarks(app.main);
    const returnDown =
      after.keys.find((key) => key.key === "Enter")?.down ?? Number.NaN;
    lines.push(`  Return to its frame:      ${ms(returnKey)}`);
    lines.push(
      `  Return to the tape entry: ${taped ? ms(after.tape! - returnDown) : `not done in ${performance.now() - down} ms`}`,
    );
    await sleep(500);
    lines.push(
      `  a key typed after commit: ${ms(await timedKey(app, "5", true))}`,
    );
    return lines.join("\n");
  } finally {
    await app.quit();
    home.remove();
  }
}

async function measureRefusal(): Promise<string> {
  const { text, length } = ones(BOUND + 2);
  const { app, home } = await launch();
  try {
    await copyToClipboard(app.main, text);
    await app.main.evaluate(instrument);
    await pressKeys("ctrl+v");
    const refused = await until(
      app.main,
      (marks) => marks.notice !== undefined,
    );
    const marks = await readMarks(app.main);
    const field = await app.main.evaluate(
      () =>
        (document.getElementById("expression") as HTMLTextAreaElement).value
          .length,
    );
    return [
      `${length.toLocaleString("en")} characters, over the bound:`,
      `  refusal shown:            ${refused ? ms(marks.notice! - (marks.paste ?? Number.NaN)) : "not done"} (field holds ${field} characters)`,
    ].join("\n");
  } finally {
    await app.quit();
    home.remove();
  }
}

async function main(): Promise<void> {
  const report = [
    `A paste of 1+1+...+1 into the calculator's field, WebKitGTK under Xvfb (load average ${loadavg()[0]!.toFixed(1)}` +
      ` on ${cpus().length} cores); times from the paste event:`,
  ];
  for (const size of sizes) {
    const measured = await measureSize(size);
    console.log(measured);
    report.push(measured);
  }
  const refusal = await measureRefusal();
  console.log(refusal);
  report.push(refusal);
  console.log(`\n${report.join("\n")}`);
}

main().catch((error: unknown) => {
  console.error(error);
  process.exitCode = 1;
});
