// Memory over a long session, a benchmark (it reports, it asserts nothing): the product's own
// executable (no WebDriver, no automation) in a fresh home under Xvfb with openbox, driven only
// by X keys as a user drives it. It commits calculations in the calculator, optionally edits a
// Line-mode document and summons the widget, and samples the proportional set size (Pss, from
// /proc/PID/smaps_rollup) of every process of the application: tallora itself, its WebKit web
// process(es) and network process. The processes are read every second in the background; a
// sample after calculations (and the idle one) is, per process and figure, the median of the
// reads of the last --span seconds (the web process's memory limit is looked at every 30 s, so
// its memory saws up and down within that period) and of --reads reads taken at the sample.
// Beside its Pss each process's anonymous memory (Pss_Anon) and private memory (USS:
// Private_Clean + Private_Dirty) are given. Pss moves with whatever else on the machine maps
// the same libraries, and so does USS (a library's page that only this process maps counts as
// private); anonymous memory does not.
//
//   TALLORA_PAGE_TEST_LIMIT=3600 bench/pages/run.sh memory-bench.ts [-- OPTIONS]
//
//   --calcs N          calculations committed with Return (default 5000)
//   --every N          a sample after every N calculations (default 500)
//   --line-edits N     after the calculations: N edits of a Line-mode line (default 0)
//   --summons N        after those: N shows and hides of the widget by its shortcut (default 0)
//   --summon-text T    typed into the widget at each show (default "2*3"; empty: none)
//   --settings         after those: opens Settings (F1) and samples with the three windows up
//   --idle S           a last sample after S seconds without input (default 30)
//   --sound on|off     key sounds, with a sound card of its own when on (default off)
//   --history-limit N  the History's length (default: the preferences' default)
//   --preferences JSON laid over the seeded preferences (snake_case keys)
//   --smaps DIR        also writes each process's /proc/PID/smaps into DIR at every sample
//   --key-delay MS     between two keys (default 8)
//   --span S           a sample's median takes the reads of the last S seconds (default 30;
//                      0: only its own reads)
//   --reads N          reads taken at the sample itself (default 5)
//   --read-gap MS      between two reads of one sample (default 500)
//   --env NAME=VALUE   added to the application's environment (repeatable; JSC_logGC=1 logs
//                      each collection of the JavaScript heap)
//   --log FILE         what the application writes on standard error, whole
//
// The figure of merit: the application's Pss after all calculations over its Pss after the
// first sample ("growth"), given beside the same ratios of anonymous memory and USS. Each
// calculation is typed with xdotool at 8 ms a key, ten to a batch; a batch ends when
// workspace.json holds its last result, so keys never pile up ahead. Each sample after
// calculations also gives the batches' median and 95th percentile times, a coarse view of speed
// (most of a batch is the typing itself).
import { execFile } from "node:child_process";
import {
  createWriteStream,
  mkdirSync,
  readFileSync,
  writeFileSync,
} from "node:fs";
import { cpus, loadavg } from "node:os";
import { setTimeout as sleep } from "node:timers/promises";
import { parseArgs, promisify } from "node:util";
import { currentTermsVersion } from "../../src/tallora-app/ui/src/shared/terms";
import { NullSink } from "../../src/tallora-app/ui/page-tests/support/audio";
import {
  focusWindow,
  windowManagerRunning,
  windowsTitled,
} from "../../src/tallora-app/ui/page-tests/support/display";
import { Home } from "../../src/tallora-app/ui/page-tests/support/home";
import {
  commandLine,
  ProcessGroup,
} from "../../src/tallora-app/ui/page-tests/support/processes";
import { programs } from "../../src/tallora-app/ui/page-tests/support/programs";
import { waitFor } from "../../src/tallora-app/ui/page-tests/support/wait";

const run = promisify(execFile);

const { values } = parseArgs({
  args: process.argv.slice(2).filter((arg) => arg !== "--"),
  options: {
    calcs: { type: "string", default: "5000" },
    every: { type: "string", default: "500" },
    "line-edits": { type: "string", default: "0" },
    summons: { type: "string", default: "0" },
    "summon-text": { type: "string", default: "2*3" },
    settings: { type: "boolean", default: false },
    idle: { type: "string", default: "30" },
    sound: { type: "string", default: "off" },
    "history-limit": { type: "string" },
    preferences: { type: "string", default: "{}" },
    smaps: { type: "string" },
    "key-delay": { type: "string", default: "8" },
    span: { type: "string", default: "30" },
    reads: { type: "string", default: "5" },
    "read-gap": { type: "string", default: "500" },
    env: { type: "string", multiple: true, default: [] },
    log: { type: "string" },
  },
});
const calculations = Number(values.calcs);
const every = Number(values.every);
const lineEdits = Number(values["line-edits"]);
const summons = Number(values.summons);
const sound = values.sound === "on";
const keyDelay = Number(values["key-delay"]);
const span = Number(values.span);
const reads = Math.max(1, Number(values.reads));
const readGap = Number(values["read-gap"]);

// ---- Memory of the application's processes ----

interface ProcessMemory {
  pid: number;
  name: string;
  pssKiB: number;
  anonKiB: number;
  /** Pages of this process alone (Private_Clean + Private_Dirty). */
  ussKiB: number;
}

/** The role of a process of the group, or undefined for what is not the application (openbox, the bus, PulseAudio). */
function roleOf(pid: number, application: string): string | undefined {
  const argv0 = commandLine(pid).split(" ")[0] ?? "";
  if (argv0 === application) return "tallora";
  const base = argv0.split("/").pop() ?? "";
  if (base.startsWith("WebKit") && base !== "WebKitWebDriver")
    return base.replace(/^WebKit/, "").replace(/Process$/, "");
  return undefined;
}

function rollup(
  pid: number,
): { pss: number; anon: number; uss: number } | undefined {
  try {
    const text = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    const field = (name: string) =>
      Number(new RegExp(`^${name}:\\s+(\\d+) kB`, "m").exec(text)?.[1] ?? 0);
    return {
      pss: field("Pss"),
      anon: field("Pss_Anon"),
      uss: field("Private_Clean") + field("Private_Dirty"),
    };
  } catch {
    return undefined; // ended meanwhile
  }
}

function sampleMemory(
  group: ProcessGroup,
  application: string,
): ProcessMemory[] {
  const found: ProcessMemory[] = [];
  for (const pid of group.processes()) {
    const name = roleOf(pid, application);
    if (name === undefined) continue;
    const memory = rollup(pid);
    if (memory)
      found.push({
        pid,
        name,
        pssKiB: memory.pss,
        anonKiB: memory.anon,
        ussKiB: memory.uss,
      });
  }
  return found.sort((a, b) => a.name.localeCompare(b.name) || a.pid - b.pid);
}

function median(values: readonly number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1
    ? sorted[middle]!
    : (sorted[middle - 1]! + sorted[middle]!) / 2;
}

/** The background reads: when (ms, performance.now()) and what. */
const readings: { at: number; processes: ProcessMemory[] }[] = [];

function readNow(group: ProcessGroup, application: string): void {
  readings.push({
    at: performance.now(),
    processes: sampleMemory(group, application),
  });
  // Only the last span is ever looked at.
  while (
    readings.length > 0 &&
    readings[0]!.at < performance.now() - Math.max(span, 1) * 2000
  )
    readings.shift();
}

/**
 * Each process's median figures over the reads of the last `span` seconds and `reads` reads
 * taken now, `readGap` ms apart: one read lands on a moment (a trim just done or just due, a
 * collection half done, another program loading a shared library), the median on the level.
 * A process seen in fewer than half the reads is left out.
 */
async function sampleMemoryMedian(
  group: ProcessGroup,
  application: string,
  spanned: boolean,
): Promise<{ processes: ProcessMemory[]; count: number }> {
  const from = spanned ? performance.now() - span * 1000 : Infinity;
  const taken = readings
    .filter((reading) => reading.at >= from)
    .map((reading) => reading.processes);
  for (let index = 0; index < reads; index += 1) {
    if (index > 0) await sleep(readGap);
    taken.push(sampleMemory(group, application));
  }
  const byPid = new Map<number, ProcessMemory[]>();
  for (const read of taken)
    for (const entry of read)
      byPid.set(entry.pid, [...(byPid.get(entry.pid) ?? []), entry]);
  const found: ProcessMemory[] = [];
  for (const [pid, entries] of byPid) {
    if (entries.length * 2 < taken.length) continue;
    found.push({
      pid,
      name: entries[0]!.name,
      pssKiB: median(entries.map((entry) => entry.pssKiB)),
      anonKiB: median(entries.map((entry) => entry.anonKiB)),
      ussKiB: median(entries.map((entry) => entry.ussKiB)),
    });
  }
  return {
    processes: found.sort(
      (a, b) => a.name.localeCompare(b.name) || a.pid - b.pid,
    ),
    count: taken.length,
  };
}

interface Sample {
  label: string;
  seconds: number;
  processes: ProcessMemory[];
  /** How many reads its medians took. */
  reads: number;
}

const mib = (kib: number) => (kib / 1024).toFixed(1);
const total = (
  sample: Sample,
  field: "pssKiB" | "anonKiB" | "ussKiB" = "pssKiB",
) => sample.processes.reduce((sum, entry) => sum + entry[field], 0);

function printSample(sample: Sample): void {
  const parts = sample.processes.map(
    (entry) =>
      `${entry.name} ${mib(entry.pssKiB)} (anon ${mib(entry.anonKiB)}, uss ${mib(entry.ussKiB)})`,
  );
  console.log(
    `${sample.label.padEnd(22)} ${sample.seconds.toFixed(0).padStart(5)} s ${String(sample.reads).padStart(3)} reads  all ${mib(total(sample)).padStart(6)} MiB (anon ${mib(total(sample, "anonKiB"))}, uss ${mib(total(sample, "ussKiB"))})  ${parts.join(", ")}`,
  );
}

// ---- Driving the window ----

/** The keys (xdotool names) that type `text`. */
function keysOf(text: string): string[] {
  const names: Record<string, string> = {
    "*": "asterisk",
    "+": "plus",
    "-": "minus",
    "/": "slash",
    "(": "parenleft",
    ")": "parenright",
    " ": "space",
    "=": "equal",
    ".": "period",
  };
  return [...text].map((character) => names[character] ?? character);
}

async function pressKeys(
  keys: readonly string[],
  delayMs = keyDelay,
): Promise<void> {
  await run("xdotool", ["key", "--delay", String(delayMs), ...keys]);
}

/** The i-th calculation and the canonical text of its result, each distinct. */
function calculation(index: number): { text: string; canonical: string } {
  const a = 1000 + (index % 9000);
  const b = 2 + (index % 97);
  return { text: `${a}*${b}+${index}`, canonical: String(a * b + index) };
}

function newestCanonical(home: Home): string | undefined {
  try {
    const tape = home.readWorkspace()?.tape as
      | { canonical?: string }[]
      | undefined;
    return tape?.[0]?.canonical;
  } catch {
    return undefined; // caught between the rename and the read, or mid-write
  }
}

async function focusMain(): Promise<void> {
  const [id] = await waitFor(
    async () => {
      const found = await windowsTitled("Tallora");
      return found.length === 1 ? found : undefined;
    },
    { timeout: 60_000, message: "the main window" },
  );
  await focusWindow(id!);
}

/** How long each batch took, from its first key to its last result saved, in milliseconds. */
let batchTimes: number[] = [];

function quantile(sorted: readonly number[], fraction: number): number {
  return (
    sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * fraction))] ??
    0
  );
}

/** The batches' times since the last call: a coarse view of what keeping memory down costs. */
function takeBatchTimes(): string {
  const sorted = [...batchTimes].sort((a, b) => a - b);
  batchTimes = [];
  if (sorted.length === 0) return "";
  return `batch of 10: median ${quantile(sorted, 0.5).toFixed(0)} ms, p95 ${quantile(sorted, 0.95).toFixed(0)} ms`;
}

async function commitCalculations(
  home: Home,
  from: number,
  to: number,
): Promise<void> {
  for (let start = from; start < to; start += 10) {
    const began = performance.now();
    const end = Math.min(to, start + 10);
    const keys: string[] = [];
    for (let index = start; index < end; index += 1)
      keys.push(...keysOf(calculation(index).text), "Return");
    await pressKeys(keys);
    const wanted = calculation(end - 1).canonical;
    await waitFor(() => newestCanonical(home) === wanted, {
      timeout: 30_000,
      interval: 10,
      message: `calculation ${end - 1} saved`,
    });
    batchTimes.push(performance.now() - began);
  }
}

// ---- The run ----

const preferences: Record<string, unknown> = {
  accepted_terms_version: currentTermsVersion,
  mode: "basic",
  key_sound: sound,
  ...(values["history-limit"] !== undefined
    ? { history_limit: Number(values["history-limit"]) }
    : {}),
  ...(JSON.parse(values.preferences) as Record<string, unknown>),
};
const home = new Home({ preferences });
const group = new ProcessGroup("memory-bench");
const application = programs.tallora();
const samples: Sample[] = [];
let reader: ReturnType<typeof setInterval> | undefined;
const started = performance.now();
/** A sample; `spanned`: over the reads of the last span too (after calculations, and idle). */
const sample = async (label: string, spanned = false) => {
  const seconds = (performance.now() - started) / 1000;
  const { processes, count } = await sampleMemoryMedian(
    group,
    application,
    spanned,
  );
  const taken = { label, seconds, processes, reads: count };
  samples.push(taken);
  printSample(taken);
  if (values.smaps !== undefined) {
    mkdirSync(values.smaps, { recursive: true });
    for (const entry of taken.processes) {
      try {
        writeFileSync(
          `${values.smaps}/${samples.length - 1}-${entry.name}-${entry.pid}.smaps`,
          readFileSync(`/proc/${entry.pid}/smaps`),
        );
      } catch {
        // ended meanwhile
      }
    }
  }
};

console.log(
  `memory-bench: ${calculations} calculations, a sample every ${every}; ${lineEdits} Line-mode edits, ` +
    `${summons} widget summons typing ${JSON.stringify(values["summon-text"])}; key sounds ${sound ? "on" : "off"}; preferences ${JSON.stringify(preferences)}`,
);
console.log(
  `machine: ${cpus().length} CPUs, load ${loadavg()
    .map((load) => load.toFixed(1))
    .join(" ")}`,
);
try {
  let environment: Record<string, string> = {
    ...home.environment(),
    PULSE_SERVER: "unix:/nonexistent",
  };
  if (sound) {
    const sink = await NullSink.start(group, home.path, environment);
    environment = { ...environment, ...sink.environment() };
  }
  group.start("/usr/bin/openbox", ["--sm-disable"], { env: environment });
  await waitFor(windowManagerRunning, { message: "openbox" });
  for (const assignment of values.env) {
    const at = assignment.indexOf("=");
    environment[assignment.slice(0, at)] = assignment.slice(at + 1);
  }
  const child = group.start(application, [], { env: environment });
  if (values.log !== undefined) {
    const log = createWriteStream(values.log);
    child.stderr?.pipe(log);
  }
  await focusMain();
  reader = setInterval(() => readNow(group, application), 1000);
  // The page may still be booting: a first calculation, typed again until it lands.
  await waitFor(
    async () => {
      await pressKeys(["Escape", ...keysOf("1+1"), "Return"]);
      await sleep(300);
      return newestCanonical(home) === "2";
    },
    { timeout: 60_000, message: "the first calculation" },
  );
  await sleep(2000);
  await sample("started");

  for (let done = 0; done < calculations; ) {
    const next = Math.min(calculations, done + every);
    await commitCalculations(home, done, next);
    done = next;
    await sample(`${done} calculations`, true);
    console.log(`  ${takeBatchTimes()}`);
  }

  if (lineEdits > 0) {
    await pressKeys(["ctrl+3"], 50);
    await sleep(500);
    for (let index = 0; index < lineEdits; index += 1) {
      await pressKeys([...keysOf(`x = ${index} * 3`), "Return"]);
    }
    await sleep(1000);
    await sample(`${lineEdits} Line-mode edits`);
    await pressKeys(["ctrl+1"], 50);
  }

  if (summons > 0) {
    for (let index = 0; index < summons; index += 1) {
      await pressKeys(["ctrl+shift+space"], 50);
      await waitFor(
        async () => (await windowsTitled("Tallora Widget")).length === 1,
        { timeout: 10_000, message: "the widget" },
      );
      await pressKeys([...keysOf(values["summon-text"]), "Escape"], 8);
      await waitFor(
        async () => (await windowsTitled("Tallora Widget")).length === 0,
        { timeout: 10_000, message: "the widget to hide" },
      );
    }
    await focusMain();
    await sample(`${summons} widget summons`);
  }

  if (values.settings) {
    await pressKeys(["F1"], 50);
    await waitFor(
      async () => (await windowsTitled("Tallora Settings")).length === 1,
      { timeout: 10_000, message: "the Settings window" },
    );
    await sleep(3000);
    await sample("Settings open");
  }

  if (Number(values.idle) > 0) {
    await sleep(Number(values.idle) * 1000);
    await sample(`idle ${values.idle} s`, true);
  }

  const first = samples.find((entry) => entry.label.endsWith(" calculations"));
  const last = samples
    .filter((entry) => entry.label.endsWith(" calculations"))
    .at(-1);
  if (first && last && first !== last) {
    const growth = total(last) / total(first) - 1;
    const growthOf = (field: "anonKiB" | "ussKiB") =>
      `${field === "anonKiB" ? "anon" : "uss"} ${mib(total(first, field))} → ${mib(total(last, field))} MiB ` +
      `(${((total(last, field) / total(first, field) - 1) * 100).toFixed(1)} %)`;
    console.log(
      `growth from ${first.label} to ${last.label}: ${mib(total(first))} → ${mib(total(last))} MiB ` +
        `(${(growth * 100).toFixed(1)} %); ${growthOf("anonKiB")}; ${growthOf("ussKiB")}`,
    );
    // Anonymous memory is the process's own: the Pss of shared libraries moves with whatever
    // else on the machine maps them.
    for (const name of new Set(last.processes.map((entry) => entry.name))) {
      const of = (taken: Sample, field: "pssKiB" | "anonKiB" | "ussKiB") =>
        taken.processes
          .filter((entry) => entry.name === name)
          .reduce((sum, entry) => sum + entry[field], 0);
      console.log(
        `  ${name}: ${mib(of(first, "pssKiB"))} → ${mib(of(last, "pssKiB"))} MiB (anon ${mib(of(first, "anonKiB"))} → ${mib(of(last, "anonKiB"))}, ` +
          `uss ${mib(of(first, "ussKiB"))} → ${mib(of(last, "ussKiB"))})`,
      );
    }
    const steps = samples.filter((entry) =>
      entry.label.endsWith(" calculations"),
    );
    const perStep = steps
      .slice(1)
      .map((entry, index) => mib(total(entry) - total(steps[index]!)));
    console.log(`growth per ${every} calculations (MiB): ${perStep.join(" ")}`);
    console.log(
      `machine at the end: load ${loadavg()
        .map((load) => load.toFixed(1))
        .join(" ")}`,
    );
  }
} catch (error) {
  console.error(String(error));
  console.error(group.log());
  process.exitCode = 1;
} finally {
  clearInterval(reader);
  await group.end(3000);
  home.remove();
}
