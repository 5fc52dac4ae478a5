// Probe, not a benchmark of record: what one change of the Line-mode text area costs in style and
// in layout, forced at once after the change, under variants of the page made in it (a stylesheet
// injected, the text area blurred or holding fewer lines, extra layers beside it). The variants
// take turns, so that a change in the machine's load reaches all of them. performance.now() is
// coarse here (1 ms): each figure is a mean over many samples, the slowest and fastest eighth
// left out.
// LEDGER_LINES=500 (or a list) sets the documents; PROBE_VARIANTS='{"name":"css",...}' replaces
// the variants (a value "JS" names one of the scripted variants below, or, for a name "layers in
// SELECTOR POSITION", a box of 1000 layers of that position appended to the element SELECTOR);
// PROBE_APP_ENV='{"NAME":"value"}' adds to the application's environment.
// Run from the repository's root after a build:
//   bench/pages/run.sh line-layout-probe.ts [-- SAMPLES]
import { loadavg } from "node:os";
import { App } from "../../src/tallora-app/ui/page-tests/support/app";
import { Home } from "../../src/tallora-app/ui/page-tests/support/home";
import { ledgerHome } from "../../src/tallora-app/ui/page-tests/support/ledger";
import { type FrameTimer, installFrameTimer } from "./frame-timer";

const samples =
  Number(process.argv.at(-1)) > 0 ? Number(process.argv.at(-1)) : 32;

const variants: Record<string, string> = process.env.PROBE_VARIANTS
  ? (JSON.parse(process.env.PROBE_VARIANTS) as Record<string, string>)
  : {
      // The first variant of each round pays for the round's start: left out of the report.
      warm: "",
      base: "",
      "text area blurred": "JS",
      "text area of 20 lines": "JS",
      "no gutter": ".line-gutter{display:none !important}",
      "gutter cells not content-visibility:auto":
        ".line-cell{content-visibility:visible !important}",
      "gutter values overflow visible":
        ".line-value{overflow:visible !important}",
      "no echo": ".line-echo{display:none !important}",
      "card and field as blocks":
        ".line-document,.line-field{display:block !important}",
      "1000 layers beside the text area": "JS",
      "1000 layers outside the card": "JS",
      "layers in .line-echo static": "JS",
      "text area in an in-flow contained box": "JS",
    };

const PHASES = ["change", "style", "layout", "next frame", "layout again"];

/** Runs every variant `samples` times; answers each one's times (ms) per sample, by phase. */
function probe(args: {
  samples: number;
  variants: Record<string, string>;
}): Promise<Record<string, number[][]>> {
  const input = document.getElementById("line-input") as HTMLTextAreaElement;
  const layers = (where: Element, position: string): (() => void) => {
    const box = document.createElement("div");
    box.style.cssText = `position:${position};left:0;top:0;width:10px;height:10px;overflow:hidden;opacity:0.01`;
    for (let index = 0; index < 1000; index += 1) {
      const layer = document.createElement("div");
      layer.style.cssText = "overflow:hidden;height:1px";
      box.append(layer);
    }
    where.append(box);
    return () => box.remove();
  };
  // Scripted variants: each answers how to undo it.
  const scripted: Record<string, () => () => void> = {
    "text area blurred": () => {
      input.blur();
      return () => input.focus();
    },
    "text area of 20 lines": () => {
      const value = input.value;
      input.value = value.split("\n").slice(0, 20).join("\n");
      return () => {
        input.value = value;
      };
    },
    "1000 layers beside the text area": () =>
      layers(input.parentElement!, "absolute"),
    "1000 layers outside the card": () => layers(document.body, "fixed"),
    "text area in an in-flow contained box": () => {
      const outer = document.createElement("div");
      outer.style.cssText = `position:absolute;left:0;right:0;top:${input.offsetTop}px;height:${input.offsetHeight}px`;
      const inner = document.createElement("div");
      inner.style.cssText = "height:100%;contain:strict";
      outer.append(inner);
      const saved = input.getAttribute("style") ?? "";
      const start = input.selectionStart;
      input.before(outer);
      inner.append(input);
      input.style.cssText = "position:static;height:100%";
      input.focus();
      input.setSelectionRange(start, start);
      return () => {
        outer.before(input);
        outer.remove();
        input.setAttribute("style", saved);
        input.focus();
        input.setSelectionRange(start, start);
      };
    },
  };
  const style = document.createElement("style");
  document.head.append(style);
  const frame = (globalThis as unknown as FrameTimer).timeFrame;
  return (async () => {
    const out: Record<string, number[][]> = {};
    for (let step = 0; step < args.samples; step += 1) {
      for (const [name, css] of Object.entries(args.variants)) {
        const placed = /^layers in (\S+) (\S+)$/.exec(name);
        const undo =
          css === "JS"
            ? placed
              ? layers(document.querySelector(placed[1]!)!, placed[2]!)
              : scripted[name]?.()
            : undefined;
        style.textContent = css === "JS" ? "" : css;
        await frame();
        await frame();
        const at = input.value.indexOf("\n", input.value.length >> 1);
        const t0 = performance.now();
        input.setRangeText(String(step % 10), at, at, "end");
        const t1 = performance.now();
        // The root's computed colour needs style only; the text area's would need layout too.
        void getComputedStyle(document.documentElement).color;
        const t2 = performance.now();
        void document.body.offsetHeight;
        const t3 = performance.now();
        const next = await frame();
        const t4 = performance.now();
        void document.body.offsetHeight;
        const t5 = performance.now();
        (out[name] ??= []).push([t1 - t0, t2 - t1, t3 - t2, next, t5 - t4]);
        undo?.();
      }
    }
    style.remove();
    return out;
  })();
}

/** The mean of the values without the slowest and fastest eighth. */
function trimmedMean(values: number[]): number {
  const cut = Math.floor(values.length / 8);
  const kept = [...values]
    .sort((a, b) => a - b)
    .slice(cut, values.length - cut);
  return kept.reduce((sum, value) => sum + value, 0) / kept.length;
}

async function main(): Promise<void> {
  for (const lines of (process.env.LEDGER_LINES ?? "500")
    .split(",")
    .map(Number)) {
    const home = new Home(ledgerHome(lines));
    const app = await App.launch({
      home,
      windowManager: true,
      ...(process.env.PROBE_APP_ENV
        ? {
            env: JSON.parse(process.env.PROBE_APP_ENV) as Record<
              string,
              string
            >,
          }
        : {}),
    });
    try {
      await app.main.waitFor(
        (count: number) =>
          document.querySelectorAll("#line-gutter .line-value").length ===
          count,
        [Math.min(lines, 500) - 1],
        { timeout: 120_000, message: "the document to be calculated" },
      );
      await app.main.waitFor(() => document.activeElement?.id === "line-input");
      const rows: Record<string, number[][]> = {};
      // A few samples a call: one call must end within the driver's script timeout.
      for (let done = 0; done < samples; done += 4) {
        await app.main.evaluate(installFrameTimer);
        const part = await app.main.evaluate(probe, { samples: 4, variants });
        for (const [name, got] of Object.entries(part))
          (rows[name] ??= []).push(...got);
      }
      console.log(
        `${lines} lines, one text-area change (load average ${loadavg()[0]!.toFixed(1)}), trimmed means of ${samples} samples, ms:`,
      );
      for (const [name, got] of Object.entries(rows)) {
        if (name === "warm") continue;
        const figures = PHASES.map(
          (phase, index) =>
            `${phase} ${trimmedMean(got.map((row) => row[index]!)).toFixed(2)}`,
        );
        console.log(`  ${name.padEnd(42)} ${figures.join(", ")}`);
      }
    } finally {
      await app.quit();
      home.remove();
    }
  }
}

main().catch((error: unknown) => {
  console.error(error);
  process.exitCode = 1;
});
