// Benchmark, not a test: the processor time the main page's web process spends on one full
// repaint of the window, as built and with style sheets added (e.g. every box shadow removed),
// on the real application under Xvfb. Without a GPU every tile is painted on the processor, so
// what a repaint costs here is what the first frame after the window maps costs. Each repaint
// nudges the palette's surface colours by one step (every surface is painted again, nothing is
// laid out again), waits two frames, and reads the web process's time from /proc.
// Run from the repository's root after a build:
//   bench/pages/run.sh repaint-bench.ts [-- [--mode basic|scientific] [--theme light|dark]
//                                           [--passes N] [--variants FILE.json]]
// FILE.json maps a label to a style sheet added for that variant's repaints.
import { readdirSync, readFileSync } from "node:fs";
import { cpus, loadavg } from "node:os";
import { parseArgs } from "node:util";
import { currentTermsVersion } from "../../src/tallora-app/ui/src/shared/terms";
import { App } from "../../src/tallora-app/ui/page-tests/support/app";
import { Home } from "../../src/tallora-app/ui/page-tests/support/home";

const REPAINTS = 12;

const BUILT_IN: Record<string, string> = {
  "as built": "",
  "no box shadows": "* { box-shadow: none !important }",
  "no rounded corners": "* { border-radius: 0 !important }",
  "nothing painted": "body { visibility: hidden !important }",
};

const { values: options } = parseArgs({
  options: {
    mode: { type: "string", default: "basic" },
    theme: { type: "string", default: "light" },
    passes: { type: "string", default: "8" },
    variants: { type: "string" },
  },
});
const variants: Record<string, string> =
  options.variants === undefined
    ? BUILT_IN
    : (JSON.parse(readFileSync(options.variants, "utf8")) as Record<
        string,
        string
      >);

/** Milliseconds of processor time of the web processes started with this HOME. */
function webProcessTime(home: string): number {
  let total = 0;
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      if (!stat.includes("(WebKitWebProces")) continue;
      const environment = readFileSync(`/proc/${entry}/environ`, "utf8");
      if (!environment.includes(`HOME=${home}\0`)) continue;
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      // utime and stime, in clock ticks of 10 ms
      total += (Number(fields[11]) + Number(fields[12])) * 10;
    } catch {
      // the process ended meanwhile
    }
  }
  return total;
}

/** In the page: `css` added, then `count` full repaints, each waited for by two frames. */
function repaint(css: string, count: number): Promise<void> {
  let sheet = document.getElementById("repaint-bench");
  if (!sheet) {
    sheet = document.createElement("style");
    sheet.id = "repaint-bench";
    document.head.append(sheet);
  }
  sheet.textContent = css;
  const root = document.documentElement;
  const names = [
    "--paper",
    "--paper-raised",
    "--paper-muted",
    "--paper-sunken",
    "--line",
    "--ink",
  ];
  const colours = names.map((name) =>
    getComputedStyle(root).getPropertyValue(name).trim(),
  );
  /** The colour one or two steps of blue away: each repaint changes every surface. */
  const nudged = (colour: string, steps: number): string => {
    if (!/^#[0-9a-f]{6}$/i.test(colour)) return colour;
    const blue = parseInt(colour.slice(5, 7), 16);
    const next = blue > 2 ? blue - steps : blue + steps;
    return colour.slice(0, 5) + next.toString(16).padStart(2, "0");
  };
  const frame = (): Promise<void> =>
    new Promise((done) => requestAnimationFrame(() => done()));
  return (async () => {
    await frame();
    await frame();
    for (let index = 0; index < count; index++) {
      names.forEach((name, at) =>
        root.style.setProperty(
          name,
          nudged(colours[at] ?? "", 1 + (index % 2)),
        ),
      );
      await frame();
      await frame();
    }
    for (const name of names) root.style.removeProperty(name);
    await frame();
  })();
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] ?? NaN;
}

async function main(): Promise<void> {
  const home = new Home({
    preferences: {
      accepted_terms_version: currentTermsVersion,
      mode: options.mode,
      theme: options.theme,
    },
    mainWindowSize: { width: 1180, height: 860 },
  });
  const app = await App.launch({ home });
  const times: Record<string, number[]> = {};
  const loads: number[] = [];
  try {
    await new Promise((done) => setTimeout(done, 1000));
    for (let pass = 0; pass < Number(options.passes); pass++) {
      for (const [label, css] of Object.entries(variants)) {
        const before = webProcessTime(home.path);
        await app.main.evaluate(repaint, css, REPAINTS);
        (times[label] ??= []).push(
          (webProcessTime(home.path) - before) / REPAINTS,
        );
        loads.push(loadavg()[0] ?? NaN);
      }
    }
  } finally {
    await app.quit();
    home.remove();
  }
  console.log(
    `${options.mode}, ${options.theme}, 1180x860; web process time per full repaint (ms), ` +
      `${options.passes} passes of ${REPAINTS}, load ${Math.min(...loads).toFixed(1)} to ` +
      `${Math.max(...loads).toFixed(1)} on ${cpus().length} CPUs`,
  );
  for (const [label, values] of Object.entries(times)) {
    console.log(
      `${label.padEnd(28)} median ${median(values).toFixed(1).padStart(6)}  ` +
        `min ${Math.min(...values)
          .toFixed(1)
          .padStart(6)}  max ${Math.max(...values)
          .toFixed(1)
          .padStart(6)}`,
    );
  }
}

main().then(
  () => process.exit(0),
  (error: unknown) => {
    console.error(error);
    process.exit(1);
  },
);
