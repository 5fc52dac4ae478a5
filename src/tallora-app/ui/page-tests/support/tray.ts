// The tray without a panel: the window tests' StatusNotifier watcher on the test's session bus
// (tests/window/tray_watcher.py), which reads the application's tray menu and clicks its entries.
import type { ChildProcess } from 'node:child_process';
import { createInterface } from 'node:readline';
import type { ProcessGroup } from './processes';
import { programs, timeScale } from './programs';
import { DEFAULT_WAIT_MS } from './wait';

export interface TrayEntry {
  id: number;
  label: string;
  type: string;
  /** "checkmark" for a check item, else empty. */
  toggle: string;
  checked: boolean;
  enabled: boolean;
}

export class Tray {
  private readonly lines: string[] = [];
  private waiting: (() => void) | undefined;

  private constructor(private readonly watcher: ChildProcess) {
    createInterface({ input: watcher.stdout! }).on('line', (line) => {
      this.lines.push(line);
      this.waiting?.();
    });
  }

  /** Starts the watcher; the application started after it registers its item with it. */
  static async start(processes: ProcessGroup, env: Record<string, string>): Promise<Tray> {
    const tray = new Tray(
      processes.start('/usr/bin/python3', [programs.trayWatcher()], { env, input: true, logOutput: false }),
    );
    await tray.expect('watching', 'the tray watcher to own its name');
    return tray;
  }

  /** Waits for the application's tray item: its id and title. */
  async registered(): Promise<{ id: string; title: string }> {
    return (await this.expect('registered', "the application's tray item")) as { id: string; title: string };
  }

  /** The tray menu's entries in order, separators included. */
  async menu(): Promise<TrayEntry[]> {
    return (await this.ask('menu', 'menu')) as TrayEntry[];
  }

  /** Clicks the entry labelled `label` ("Quit Tallora", "Keep running in the tray", ...). */
  async click(label: string): Promise<void> {
    await this.ask(`click ${label}`, 'clicked');
  }

  private async ask(command: string, key: string): Promise<unknown> {
    this.watcher.stdin?.write(`${command}\n`);
    return this.expect(key, `the tray watcher's answer to "${command}"`);
  }

  /**
   * The value under `key` of the watcher's next line. The item registers again whenever the
   * application rebuilds its menu (a page's tray toggle does): such lines are not answers.
   */
  private async expect(key: string, what: string): Promise<unknown> {
    for (;;) {
      const line = await this.nextLine(DEFAULT_WAIT_MS * timeScale, what);
      const answer = JSON.parse(line) as Record<string, unknown>;
      if (key in answer) return answer[key];
      if (!('registered' in answer)) throw new Error(`waiting for ${what}, the tray watcher said ${line}`);
    }
  }

  private async nextLine(timeoutMs: number, what: string): Promise<string> {
    const deadline = Date.now() + timeoutMs;
    while (this.lines.length === 0) {
      if (this.watcher.exitCode !== null) throw new Error(`the tray watcher ended while waiting for ${what}`);
      const left = deadline - Date.now();
      if (left <= 0) throw new Error(`waited ${timeoutMs} ms for ${what}`);
      await new Promise<void>((done) => {
        const timer = setTimeout(done, Math.min(left, 100));
        this.waiting = () => {
          clearTimeout(timer);
          done();
        };
      });
      this.waiting = undefined;
    }
    return this.lines.shift() as string;
  }
}
