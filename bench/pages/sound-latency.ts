// How long a key press takes to become a sound, as the sound manager's own diagnostics measure
// it (the page opened with "soundDebug"): from the event's time stamp to the voice scheduled on
// the audio clock, plus the latencies the audio context reports for its output. A benchmark,
// not a test: it reports, it asserts nothing.
//
//   bench/pages/run.sh sound-latency.ts [-- --presses N]
//
// first:    the first key pressed after the start, which also resumes the audio context.
// pointer:  keys pressed with the pointer (WebDriver clicks), 200 ms apart.
// keyboard: digits typed into the expression field, sounded as text edits.
import { parseArgs } from "node:util";
import type { TimingRecord } from "../../src/tallora-app/ui/src/shared/sound/diagnostics";
import { currentTermsVersion } from "../../src/tallora-app/ui/src/shared/terms";
import { App } from "../../src/tallora-app/ui/page-tests/support/app";
import { Home } from "../../src/tallora-app/ui/page-tests/support/home";

const { values } = parseArgs({
  options: { presses: { type: "string", default: "40" } },
});
const presses = Number(values.presses);
const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

function summary(name: string, numbers: number[]): string {
  const sorted = [...numbers].sort((a, b) => a - b);
  const at = (q: number) =>
    sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!.toFixed(
      1,
    );
  return `${name.padEnd(24)} median ${at(0.5).padStart(6)} ms   p95 ${at(0.95).padStart(6)} ms   max ${at(1).padStart(6)} ms`;
}

function report(label: string, timings: TimingRecord[]): void {
  const scheduled = timings.filter((timing) => timing.scheduled);
  console.log(
    `${label}: ${scheduled.length} of ${timings.length} scheduled` +
      (scheduled.length < timings.length
        ? ` (${timings
            .filter((t) => !t.scheduled)
            .map((t) => t.reason)
            .join(", ")})`
        : ""),
  );
  if (scheduled.length === 0) return;
  console.log(
    `  ${summary("event to scheduled", scheduled.map((t) => t.eventToScheduleMs ?? NaN).filter(Number.isFinite))}`,
  );
  console.log(
    `  ${summary(
      "request to scheduled",
      scheduled.map((t) => t.requestedToScheduleMs ?? 0),
    )}`,
  );
  console.log(
    `  ${summary(
      "in the play call",
      scheduled.map((t) => t.schedulingMs),
    )}`,
  );
}

const app = await App.launch({
  home: new Home({
    preferences: {
      accepted_terms_version: currentTermsVersion,
      key_sound: true,
    },
  }),
  audio: true,
});
try {
  await app.main.run((session) =>
    session.navigate("tallora://localhost/index.html?soundDebug"),
  );
  await app.main.waitFor(
    () =>
      window.talloraSoundDiagnostics !== undefined &&
      !document.documentElement.dataset.booting,
  );
  const timings = () =>
    app.main.evaluate(() => window.talloraSoundDiagnostics!.timings());

  await app.main.click('.keypad [data-action="7"]');
  await app.main.waitFor(
    () => window.talloraSoundDiagnostics!.state() === "ready",
  );
  const [first] = await timings();
  await pause(500);

  for (let i = 0; i < presses; i++) {
    await app.main.click(`.keypad [data-action="${i % 10}"]`);
    await pause(200);
  }
  const pointer = (await timings())
    .filter((t) => t.origin === "pointer")
    .slice(1);

  await app.main.evaluate(() => document.getElementById("expression")!.focus());
  for (let i = 0; i < presses; i++) {
    await app.main.type(String(i % 10));
    await pause(200);
  }
  const keyboard = (await timings()).filter((t) => t.origin === "input");

  console.log(
    `audio context: base latency ${first?.baseLatencyMs?.toFixed(1)} ms, ` +
      `output latency ${first?.outputLatencyMs?.toFixed(1)} ms (as the context reports them)`,
  );
  report("first press (resumes the context)", first ? [first] : []);
  report("pointer presses", pointer.slice(-presses));
  report("typed digits", keyboard.slice(-presses));
} finally {
  await app.quit();
}
