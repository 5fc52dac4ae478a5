// Benchmark, not a test: from one keystroke in a 500-line Line-mode document to its results
// shown, on the real application under Xvfb. Typing at the end of the document recalculates one
// line; typing on the first line recalculates all 500 (the native document cache keeps the lines
// above an edit), which shows what the cache saves.
// Run from the repository's root after a build:
//   bench/pages/run.sh line-keystroke-bench.ts [-- KEYSTROKES]
import { cpus, loadavg } from 'node:os';
import { setTimeout as sleep } from 'node:timers/promises';
import { currentTermsVersion } from '../../src/tallora-app/ui/src/shared/terms';
import { App } from '../../src/tallora-app/ui/page-tests/support/app';
import { Home } from '../../src/tallora-app/ui/page-tests/support/home';
import { LEDGER_DOCUMENT } from '../../src/tallora-app/ui/page-tests/support/ledger';

const PAUSE_MS = 600;
const keystrokes = Number(process.argv.at(-1)) > 0 ? Number(process.argv.at(-1)) : 60;

interface Timing {
  /** From the key's event to the editor's input event: the browser's own editing of the text. */
  input: number;
  /** From the key's event to the end of the page's input handlers. */
  handled: number;
  /** From the key's event to the request for the document's results. */
  request: number;
  /** From the key's event to the native side's answer. */
  answer: number;
  /** From the key's event to the gutter showing the new result. */
  shown: number;
  /** From the key's event to the start of the frame that paints it. */
  painted: number;
  /** From the key's event to the end of that frame's style, layout and paint. */
  rendered: number;
}

interface Recorded {
  key: number;
  input?: number;
  handled?: number;
  request?: number;
  answer?: number;
  shown?: number;
  painted?: number;
  rendered?: number;
}

/** Installs the timers in the page: each keydown starts one; the gutter changing after it ends it. */
function instrument(): void {
  const timings: Recorded[] = [];
  Object.assign(window, { lineTimings: timings });
  window.addEventListener('keydown', (event) => timings.push({ key: event.timeStamp }), { capture: true });
  window.addEventListener('input', () => {
    const open = timings.at(-1);
    if (open) open.input ??= performance.now();
  }, { capture: true });
  // After the editor's own listener, which is on the editor itself.
  window.addEventListener('input', () => {
    const open = timings.at(-1);
    if (open) open.handled ??= performance.now();
  });
  // The page marks each request for the document's results and its answer.
  new PerformanceObserver((list) => {
    const open = timings.at(-1);
    if (!open) return;
    for (const entry of list.getEntries()) {
      if (entry.name === 'tallora-line-request') open.request ??= entry.startTime;
      if (entry.name === 'tallora-line-answer') open.answer = entry.startTime;
    }
  }).observe({ entryTypes: ['mark'] });
  new MutationObserver(() => {
    const open = timings.at(-1);
    if (!open || open.shown !== undefined) return;
    open.shown = performance.now();
    requestAnimationFrame(() => {
      open.painted = performance.now();
      // A task posted from the frame's callbacks runs once the frame's rendering is done.
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        open.rendered = performance.now();
      };
      channel.port2.postMessage(null);
    });
  }).observe(document.getElementById('line-gutter')!, { childList: true, subtree: true, characterData: true });
}

/** Puts the caret at the end of line `line` (0-based). */
function caretToLineEnd(line: number): void {
  const input = document.getElementById('line-input') as HTMLTextAreaElement;
  const lines = input.value.split('\n');
  const at = lines.slice(0, line + 1).join('\n').length;
  input.focus();
  input.setSelectionRange(at, at);
}

/** Types `keystrokes` digits at the end of line `line`, one at a time, and answers each one's timing. */
async function measure(app: App, line: number, label: string): Promise<Timing[]> {
  await app.main.evaluate(caretToLineEnd, line);
  await app.main.evaluate(() => ((window as unknown as { lineTimings: unknown[] }).lineTimings.length = 0));
  for (let index = 0; index < keystrokes; index += 1) {
    // Digits keep the line valid, and each one changes its result. Nothing polls the page while
    // it works: the pause lets every keystroke finish alone.
    await app.main.type(String((index % 9) + 1));
    await sleep(PAUSE_MS);
    // On a loaded machine a keystroke may take longer than the pause: it is waited for, so that
    // the next one starts alone.
    await app.main.waitFor(() => (window as unknown as { lineTimings: Recorded[] }).lineTimings.at(-1)?.rendered !== undefined, {
      timeout: 10_000,
      message: `${label}: keystroke ${index + 1} to be shown`,
    });
  }
  const recorded = await app.main.evaluate(() => (window as unknown as { lineTimings: Recorded[] }).lineTimings);
  if (recorded.length !== keystrokes) throw new Error(`${label}: ${recorded.length} keystrokes seen, ${keystrokes} typed`);
  return recorded.map((timing) => ({
    input: (timing.input ?? Number.NaN) - timing.key,
    handled: (timing.handled ?? Number.NaN) - timing.key,
    request: (timing.request ?? Number.NaN) - timing.key,
    answer: (timing.answer ?? Number.NaN) - timing.key,
    shown: timing.shown! - timing.key,
    painted: timing.painted! - timing.key,
    rendered: timing.rendered! - timing.key,
  }));
}

function summary(label: string, timings: Timing[]): string {
  const stats = (values: number[]): string => {
    const sorted = [...values].sort((a, b) => a - b);
    const at = (q: number): number => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!;
    return `median ${at(0.5).toFixed(1)} ms, p90 ${at(0.9).toFixed(1)} ms, min ${sorted[0]!.toFixed(1)}, max ${sorted.at(-1)!.toFixed(1)}`;
  };
  return [
    `${label} (${timings.length} keystrokes, from the key's event)`,
    `  input event:           ${stats(timings.map((t) => t.input))}`,
    `  input handled:         ${stats(timings.map((t) => t.handled))}`,
    `  request sent:          ${stats(timings.map((t) => t.request))}`,
    `  answer arrived:        ${stats(timings.map((t) => t.answer))}`,
    `  results in the page:   ${stats(timings.map((t) => t.shown))}`,
    `  frame showing them:    ${stats(timings.map((t) => t.painted))}`,
    `  that frame rendered:   ${stats(timings.map((t) => t.rendered))}`,
  ].join('\n');
}

/** Starts the application on the ledger, runs `scenarios` and quits. */
async function session(preferences: Record<string, unknown>, scenarios: (app: App) => Promise<void>): Promise<void> {
  const home = new Home({
    preferences: { accepted_terms_version: currentTermsVersion, mode: 'line', ...preferences },
    workspace: { document: LEDGER_DOCUMENT, memory: '' },
  });
  const app = await App.launch({ home });
  try {
    await app.main.waitFor(() => document.querySelectorAll('#line-gutter .line-value').length === 499, {
      timeout: 20_000,
      message: 'the whole document to be calculated',
    });
    await app.main.evaluate(instrument);
    // A few keystrokes first, so that the page's code is warm.
    await measure(app, 499, 'warm-up');
    await scenarios(app);
  } finally {
    await app.quit();
    home.remove();
  }
}

async function main(): Promise<void> {
  const report: string[] = [
    `One keystroke in a ${LEDGER_DOCUMENT.split('\n').length}-line Line-mode document, WebKitGTK under Xvfb` +
      ` (load average ${loadavg()[0]!.toFixed(1)} on ${cpus().length} cores):`,
  ];
  await session({}, async (app) => {
    report.push(summary('Typing on the last line (one line recalculated)', await measure(app, 499, 'last line')));
    report.push(summary('Typing on the first line (every line recalculated)', await measure(app, 1, 'first line')));
  });
  // Every edit also saves the workspace while autosave or recovery is on; without them, what is left.
  await session({ autosave: false, document_recovery: false }, async (app) => {
    report.push(summary('Last line, autosave and recovery off (no save per keystroke)', await measure(app, 499, 'no saves')));
  });
  console.log(report.join('\n'));
}

main().catch((error: unknown) => {
  console.error(error);
  process.exitCode = 1;
});
