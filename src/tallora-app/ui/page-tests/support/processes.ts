// Processes started by a page test. Each carries a mark in its environment, which every program
// it starts inherits (the driver's browser, WebKit's helper processes), so that all of them can
// be found and ended even after their parent has died.
import { spawn, type ChildProcess, type StdioOptions } from 'node:child_process';
import { randomUUID } from 'node:crypto';
import { readdirSync, readFileSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';

/** The environment variable that holds a group's mark. */
export const MARK_VARIABLE = 'TALLORA_PAGE_MARK';

/** Ids of the live processes whose environment holds `name=value`. Zombies have none. */
export function processesWithEnvironment(name: string, value: string): number[] {
  const entry = `${name}=${value}`;
  const found: number[] = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name) || Number(name) === process.pid) continue;
    let environment: string;
    try {
      environment = readFileSync(`/proc/${name}/environ`, 'latin1');
    } catch {
      continue; // ended meanwhile, or not ours
    }
    if (environment.split('\0').includes(entry)) found.push(Number(name));
  }
  return found;
}

/** The command line of a process, for reports. */
export function commandLine(pid: number): string {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0').join(' ').trim();
  } catch {
    return '(ended)';
  }
}

/** The last lines a group's programs wrote, kept to show with a failure. */
class OutputTail {
  private text = '';
  constructor(private readonly limit: number) {}
  add(prefix: string, chunk: Buffer): void {
    const lines = chunk.toString('utf8').replace(/\n$/, '').split('\n');
    this.text += lines.map((line) => `${prefix}: ${line}\n`).join('');
    if (this.text.length > this.limit) this.text = this.text.slice(this.text.length - this.limit);
  }
  toString(): string {
    return this.text;
  }
}

export interface StartOptions {
  /** Added to this process's environment (after the mark, which cannot be replaced). */
  env?: Record<string, string>;
  /** Whether standard input is a pipe (for programs that take lines). */
  input?: boolean;
  /** Whether standard output goes to the group's log (not for data the caller reads). */
  logOutput?: boolean;
}

const liveGroups = new Set<ProcessGroup>();

// A worker that ends while a group is alive (a crash, a hard time-out) still takes its processes along.
process.once('exit', () => {
  for (const group of liveGroups) group.killNow();
});

/** Programs started together and ended together. */
export class ProcessGroup {
  readonly mark = randomUUID();
  private readonly output = new OutputTail(64 * 1024);
  private readonly children: ChildProcess[] = [];

  constructor(readonly name: string) {
    liveGroups.add(this);
  }

  /** Starts `command`; its output goes to the group's tail under the program's name. */
  start(command: string, args: readonly string[], options: StartOptions = {}): ChildProcess {
    const stdio: StdioOptions = [options.input ? 'pipe' : 'ignore', 'pipe', 'pipe'];
    const child = spawn(command, args, {
      env: { ...process.env, ...options.env, [MARK_VARIABLE]: this.mark },
      stdio,
    });
    const label = command.split('/').pop() ?? command;
    if (options.logOutput !== false) child.stdout?.on('data', (chunk: Buffer) => this.output.add(label, chunk));
    child.stderr?.on('data', (chunk: Buffer) => this.output.add(label, chunk));
    // A program that cannot be started is reported by the step that waits for it.
    child.on('error', (error) => this.output.add(label, Buffer.from(String(error))));
    this.children.push(child);
    return child;
  }

  /** Runs `command` to its end; its standard output. Fails on a non-zero status. */
  async run(command: string, args: readonly string[], options: StartOptions = {}): Promise<string> {
    const child = this.start(command, args, { ...options, logOutput: false });
    let stdout = '';
    child.stdout?.on('data', (chunk: Buffer) => (stdout += chunk.toString('utf8')));
    const status = await exitOf(child);
    if (status !== 0) throw new Error(`${command} ${args.join(' ')} ended with ${status}`);
    return stdout;
  }

  /** Ids of the group's live processes. */
  processes(): number[] {
    return processesWithEnvironment(MARK_VARIABLE, this.mark);
  }

  /** Ids of the group's live processes running `program` (its path as started). */
  running(program: string): number[] {
    return this.processes().filter((pid) => commandLine(pid).split(' ')[0] === program);
  }

  /** What the group's programs wrote last. */
  log(): string {
    return this.output.toString();
  }

  /** Kills every process of the group at once, without waiting. */
  killNow(): void {
    for (const pid of this.processes()) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        // ended meanwhile
      }
    }
  }

  /**
   * Ends the group: SIGTERM, then SIGKILL for what is left after `graceMs`; resolves once no
   * process of the group is alive, or fails naming the survivors.
   */
  async end(graceMs = 1000): Promise<void> {
    const signal = (name: NodeJS.Signals): void => {
      for (const pid of this.processes()) {
        try {
          process.kill(pid, name);
        } catch {
          // ended meanwhile
        }
      }
    };
    signal('SIGTERM');
    if (!(await waitUntilGone(this, graceMs))) {
      signal('SIGKILL');
      if (!(await waitUntilGone(this, 5000))) {
        const survivors = this.processes().map((pid) => `${pid} ${commandLine(pid)}`);
        throw new Error(`${this.name}: processes survive SIGKILL: ${survivors.join('; ')}`);
      }
    }
    for (const child of this.children) child.stdin?.destroy();
    liveGroups.delete(this);
  }
}

async function waitUntilGone(group: ProcessGroup, timeoutMs: number): Promise<boolean> {
  const deadline = Date.now() + timeoutMs;
  while (group.processes().length > 0) {
    if (Date.now() >= deadline) return false;
    await sleep(25);
  }
  return true;
}

/** The exit status of `child` (or -1 when a signal ended it, or it could not start). */
export function exitOf(child: ChildProcess): Promise<number> {
  if (child.exitCode !== null) return Promise.resolve(child.exitCode);
  if (child.signalCode !== null) return Promise.resolve(-1);
  return new Promise((resolve) => {
    child.once('exit', (code) => resolve(code ?? -1));
    child.once('error', () => resolve(-1));
  });
}
