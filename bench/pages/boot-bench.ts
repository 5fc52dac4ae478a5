// Benchmark, not a test: the main page's boot on the real application under Xvfb, from its first
// script to `data-booting` removed, with a stored workspace of 100 History entries and a
// 500-line document; and the size of each page's scripts and styles as the executable embeds
// them (one Brotli stream per file, quality 11).
// Run from the repository's root after a build:
//   bench/pages/run.sh boot-bench.ts [-- LAUNCHES]
import { readFileSync } from "node:fs";
import { cpus, loadavg } from "node:os";
import { join, resolve } from "node:path";
import { brotliCompressSync, constants as zlib } from "node:zlib";
import { currentTermsVersion } from "../../src/tallora-app/ui/src/shared/terms";
import { App } from "../../src/tallora-app/ui/page-tests/support/app";
import { Home } from "../../src/tallora-app/ui/page-tests/support/home";
import { LEDGER_DOCUMENT } from "../../src/tallora-app/ui/page-tests/support/ledger";

const launches =
  Number(process.argv.at(-1)) > 0 ? Number(process.argv.at(-1)) : 9;

const TAPE = Array.from({ length: 100 }, (_, index) => ({
  expression: `${index + 1}/3`,
  canonical: `${index + 1}/3`,
  displayed: `${index + 1}/3`,
  exact: true,
  rounded: false,
}));

/** Moments of one boot, in ms from the page's navigation start. */
interface Boot {
  /**
   * The first script: the page's scripts are modules, which run once the markup is parsed. The
   * web view serves them from memory and lists no resource timings for them, so the end of
   * parsing is where they start.
   */
  firstScript: number;
  /** The scripts' synchronous stage done (the shell written, handlers bound): DOMContentLoaded. */
  setUp: number;
  /** `data-booting` removed: preferences and workspace loaded, the window revealed. */
  booted: number;
}

/** Reads the boot's moments from the page's timeline. */
function readBoot(): Boot | string {
  const navigation = performance.getEntriesByType("navigation")[0] as
    | PerformanceNavigationTiming
    | undefined;
  const booted = performance.getEntriesByName("tallora-interactive")[0];
  if (!navigation || !booted)
    return 'the page has no navigation entry or no "tallora-interactive" mark';
  if (document.documentElement.hasAttribute("data-booting"))
    return "the page is still booting";
  return {
    firstScript: navigation.domInteractive,
    setUp: navigation.domContentLoadedEventStart,
    booted: booted.startTime,
  };
}

async function bootOnce(mode: string): Promise<Boot> {
  const home = new Home({
    preferences: { accepted_terms_version: currentTermsVersion, mode },
    workspace: { tape: TAPE, memory: "12.5", document: LEDGER_DOCUMENT },
  });
  const app = await App.launch({ home });
  try {
    const boot = await app.main.evaluate(readBoot);
    if (typeof boot === "string") throw new Error(boot);
    // The stored workspace reached the page before the boot ended.
    const tape = await app.main.evaluate(
      () => document.querySelectorAll("#history-list .history-item").length,
    );
    if (tape !== 100)
      throw new Error(`the History list shows ${tape} entries, not 100`);
    return boot;
  } finally {
    await app.quit();
    home.remove();
  }
}

function stats(values: number[]): string {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q: number): number =>
    sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!;
  return `median ${at(0.5).toFixed(1)} ms, min ${sorted[0]!.toFixed(1)}, max ${sorted.at(-1)!.toFixed(1)}`;
}

function bootSummary(label: string, boots: Boot[]): string {
  const span = (from: keyof Boot, to: keyof Boot): string =>
    stats(boots.map((boot) => boot[to] - boot[from]));
  return [
    `${label} (${boots.length} launches)`,
    `  first script to data-booting removed: ${span("firstScript", "booted")}`,
    `    of which the synchronous set-up:    ${span("firstScript", "setUp")}`,
    `  navigation start to first script:     ${stats(boots.map((boot) => boot.firstScript))}`,
  ].join("\n");
}

// ---------------------------------------------------------------------------------------
// Sizes

const buildDir = resolve(
  process.env.TALLORA_BUILD_DIR ?? join(__dirname, "../../build/release"),
);
const dist = join(buildDir, "src/tallora-app/ui/dist");

/** The size of a file as the executable embeds it. */
function embeddedSize(file: string): number {
  return brotliCompressSync(readFileSync(join(dist, file)), {
    params: { [zlib.BROTLI_PARAM_QUALITY]: 11 },
  }).length;
}

/** The scripts and style sheets a page loads: those it names, then those they load later. */
function pageFiles(page: string): {
  scripts: string[];
  styles: string[];
  later: string[];
} {
  const html = readFileSync(join(dist, page), "utf8");
  const named = (pattern: RegExp): string[] =>
    [...html.matchAll(pattern)].map((match) => match[1]!.replace(/^\//, ""));
  const scripts = [
    ...named(/<script[^>]*\ssrc="([^"]+)"/g),
    ...named(/<link[^>]*rel="modulepreload"[^>]*href="([^"]+)"/g),
  ];
  const styles = named(/<link[^>]*rel="stylesheet"[^>]*href="([^"]+)"/g);
  const later = new Set<string>();
  for (const script of scripts) {
    const text = readFileSync(join(dist, script), "utf8");
    for (const match of text.matchAll(
      /import\(\s*["']\.\/([^"']+\.js)["']\s*\)/g,
    )) {
      const file = `assets/${match[1]!}`;
      if (!scripts.includes(file)) later.add(file);
    }
  }
  return { scripts, styles, later: [...later] };
}

function sizeSummary(): string {
  const rows: string[] = [
    "Each page's scripts and styles as embedded (Brotli, quality 11), bytes:",
  ];
  const kib = (bytes: number): string => `${(bytes / 1024).toFixed(1)} KiB`;
  for (const page of ["index.html", "settings.html", "widget.html"]) {
    const { scripts, styles, later } = pageFiles(page);
    const total = (files: string[]): number =>
      files.reduce((sum, file) => sum + embeddedSize(file), 0);
    const list = (files: string[]): string =>
      files
        .map((file) => `${file.replace(/^assets\//, "")} ${embeddedSize(file)}`)
        .join(", ") || "none";
    rows.push(`  ${page}: scripts ${kib(total(scripts))} (${list(scripts)})`);
    rows.push(
      `  ${" ".repeat(page.length)}  styles ${kib(total(styles))} (${list(styles)})`,
    );
    if (later.length > 0)
      rows.push(
        `  ${" ".repeat(page.length)}  loaded on first need: ${list(later)}`,
      );
  }
  return rows.join("\n");
}

async function main(): Promise<void> {
  const report: string[] = [
    `The main page's boot with 100 History entries and a 500-line document stored, WebKitGTK under Xvfb` +
      ` (load average ${loadavg()[0]!.toFixed(1)} on ${cpus().length} cores):`,
  ];
  // The modes take turns, so that a change of the machine's load falls on both alike.
  const basic: Boot[] = [];
  const line: Boot[] = [];
  await bootOnce("basic");
  for (let round = 0; round < launches; round += 1) {
    basic.push(await bootOnce("basic"));
    line.push(await bootOnce("line"));
  }
  report.push(
    bootSummary(
      "Basic mode (the document is calculated after the boot)",
      basic,
    ),
  );
  report.push(
    bootSummary("Line mode (the document is calculated during the boot)", line),
  );
  report.push(sizeSummary());
  console.log(report.join("\n"));
}

main().catch((error: unknown) => {
  console.error(error);
  process.exitCode = 1;
});
