// The real application under test: WebKitWebDriver starts the automation build in a home of
// its own, and the test drives its pages (main, settings, widget) through one session.
import type { ChildProcess } from 'node:child_process';
import { createServer } from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';
import { NullSink } from './audio';
import {
  captureWindow,
  clickPointer,
  movePointer,
  resizeWindow,
  windowManagerRunning,
  windowOrigin,
  windowsTitled,
} from './display';
import { Home, type HomeSeed } from './home';
import { Page, PAGES, pageOfUrl, type PageHost, type PageName } from './page';
import { exitOf, ProcessGroup } from './processes';
import { programs, timeScale } from './programs';
import { Tray } from './tray';
import { waitFor, type WaitOptions } from './wait';
import { request, WebDriverSession } from './webdriver';

export interface LaunchOptions {
  /** The home to start in (to start again after a quit); a fresh one seeded with `seed` otherwise. */
  home?: Home;
  seed?: HomeSeed;
  /** Arguments for the application ("--minimized"). */
  args?: string[];
  /** Starts openbox first, for keep-above, activation and focus. */
  windowManager?: boolean;
  /** Gives the application a sound card of its own (`App.audio`) to record what it plays. */
  audio?: boolean;
  /** Starts a tray watcher first (`App.tray`), to read the tray menu and click its entries. */
  tray?: boolean;
  /** Added to the application's environment. */
  env?: Record<string, string>;
  /** Waits for the main page to boot and its window to show; true unless started minimized. */
  waitForMain?: boolean;
  /** Ends waits once the test is over. */
  signal?: AbortSignal | undefined;
}

/** A start of the application to its main page booted: about 1 s alone, 15 s seen on a busy machine. */
const BOOT_WAIT_MS = 60_000;

async function freePort(): Promise<number> {
  const server = createServer();
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const address = server.address();
  await new Promise<void>((resolve) => server.close(() => resolve()));
  if (address === null || typeof address === 'string') throw new Error('no free port');
  return address.port;
}

/**
 * Starts WebKitWebDriver on a free port and answers its address. The port is free when probed,
 * but a test running beside this one may take it before the driver listens; the driver then
 * ends at once, and another port is tried.
 */
async function startWebDriver(
  processes: ProcessGroup,
  environment: Record<string, string>,
  signal: AbortSignal | undefined,
): Promise<string> {
  for (let attempt = 1; ; attempt += 1) {
    const port = await freePort();
    const base = `http://127.0.0.1:${port}`;
    const driver = processes.start(programs.webDriver(), [`--port=${port}`], { env: environment });
    const state = await waitFor(
      async () => {
        if (driver.exitCode !== null) return 'ended';
        return request(base, 'GET', '/status').then(
          () => 'listening',
          () => undefined,
        );
      },
      { timeout: BOOT_WAIT_MS, message: 'WebKitWebDriver to listen', signal },
    );
    if (state === 'listening') return base;
    if (attempt === 5) throw new Error(`WebKitWebDriver ended ${attempt} times:\n${processes.log()}`);
  }
}

export class App implements PageHost {
  /** The main page; the session starts on it. */
  readonly main: Page;
  private current: string;
  private queue: Promise<unknown> = Promise.resolve();
  private ended = false;

  readonly home: Home;
  readonly processes: ProcessGroup;
  readonly session: WebDriverSession;
  readonly signal: AbortSignal | undefined;
  /** The sound card, when launched with `audio`. */
  readonly audio: NullSink | undefined;
  /** The tray watcher, when launched with `tray`. */
  readonly tray: Tray | undefined;

  private constructor(parts: {
    home: Home;
    processes: ProcessGroup;
    session: WebDriverSession;
    signal: AbortSignal | undefined;
    audio: NullSink | undefined;
    tray: Tray | undefined;
    mainHandle: string;
  }) {
    this.home = parts.home;
    this.processes = parts.processes;
    this.session = parts.session;
    this.signal = parts.signal;
    this.audio = parts.audio;
    this.tray = parts.tray;
    this.main = new Page(this, 'main', parts.mainHandle);
    this.current = parts.mainHandle;
  }

  /**
   * Starts the application through WebKitWebDriver and, unless started minimized, waits for
   * the main page to boot and its window to show. A failed start ends what it started.
   */
  static async launch(options: LaunchOptions = {}): Promise<App> {
    const home = options.home ?? new Home(options.seed);
    const processes = new ProcessGroup('application');
    try {
      // Without a sound card of its own the application finds no sound server (and starts none).
      let environment: Record<string, string> = { ...home.environment(), PULSE_SERVER: 'unix:/nonexistent' };
      let audio: NullSink | undefined;
      if (options.audio) {
        audio = await NullSink.start(processes, home.path, environment);
        environment = { ...environment, ...audio.environment() };
      }
      environment = { ...environment, ...options.env };
      const tray = options.tray ? await Tray.start(processes, environment) : undefined;
      if (options.windowManager) {
        processes.start('/usr/bin/openbox', ['--sm-disable'], { env: environment });
        await waitFor(windowManagerRunning, { message: 'openbox', signal: options.signal });
      }
      const base = await startWebDriver(processes, environment, options.signal);
      const browser = { binary: programs.automationHost(), args: options.args ?? [] };
      const session = await WebDriverSession.create(
        base,
        { browserName: 'tallora', 'webkitgtk:browserOptions': browser },
        BOOT_WAIT_MS * timeScale,
      );
      await session.setTimeouts({ script: BOOT_WAIT_MS * timeScale });
      const mainHandle = await session.windowHandle();
      const app = new App({ home, processes, session, signal: options.signal, audio, tray, mainHandle });
      const minimized = options.args?.includes('--minimized') ?? false;
      if (options.waitForMain ?? !minimized) await app.mainShown();
      await audio?.recording();
      await tray?.registered();
      return app;
    } catch (error) {
      const log = processes.log();
      await processes.end(0);
      if (options.home === undefined) home.remove();
      throw new Error(`${String(error)}${log ? `\n--- output ---\n${log}` : ''}`, { cause: error });
    }
  }

  /** Waits until the main page has booted (no data-booting on its root) and its window is shown. */
  async mainShown(timeout = BOOT_WAIT_MS): Promise<void> {
    await this.main.waitFor(
      () => document.readyState === 'complete' && !document.documentElement.hasAttribute('data-booting'),
      { timeout, message: 'the main page to boot' },
    );
    await waitFor(async () => (await windowsTitled(PAGES.main.title)).length === 1, {
      timeout,
      message: 'the main window to show',
      signal: this.signal,
    });
  }

  /**
   * The page `name` once the application has made it (the settings page after
   * show_settings_window, the widget's page after its warm-up or the shortcut).
   */
  async page(name: PageName, options: WaitOptions = {}): Promise<Page> {
    if (name === 'main') return this.main;
    const handle = await waitFor(() => this.handleOf(name), {
      timeout: BOOT_WAIT_MS,
      message: `the ${name} page`,
      signal: this.signal,
      ...options,
    });
    return new Page(this, name, handle);
  }

  /** Whether the application has made the page `name` (a closed window has none). */
  async hasPage(name: PageName): Promise<boolean> {
    return (await this.handleOf(name)) !== undefined;
  }

  /** X11 ids of the shown windows of a page. */
  windowsOf(name: PageName): Promise<string[]> {
    return windowsTitled(PAGES[name].title);
  }

  /** The X11 id of the page's shown window; waits for it to show. */
  async windowOf(name: PageName, options: WaitOptions = {}): Promise<string> {
    const ids = await waitFor(
      async () => {
        const found = await this.windowsOf(name);
        return found.length === 1 ? found : undefined;
      },
      { message: `the ${name} window to show`, signal: this.signal, ...options },
    );
    return ids[0] as string;
  }

  /** Resizes a page's window as a user would; the page sees the new size once this answers. */
  async resize(name: PageName, width: number, height: number): Promise<void> {
    await resizeWindow(await this.windowOf(name), width, height);
    const page = await this.page(name);
    await page.waitFor((w: number, h: number) => window.innerWidth === w && window.innerHeight === h, [width, height], {
      message: `the ${name} page at ${width}x${height}`,
    });
  }

  /**
   * Clicks the centre of the page's element `css` with the X pointer, as a user's hand would:
   * the pointer moves there until the page sees it over the element (which may still be moving
   * into place), then the first button goes down and up, `holdMs` apart.
   */
  async clickWithPointer(name: PageName, css: string, holdMs = 0): Promise<void> {
    const page = await this.page(name);
    const window = await windowOrigin(await this.windowOf(name));
    // An element that is still sliding into place (a pane that has just opened or closed) would
    // let the click land beside it: it must stand still from one probe to the next.
    let last: { x: number; y: number } | undefined;
    await waitFor(
      async () => {
        const centre = await page.evaluate((selector: string) => {
          const element = document.querySelector(selector);
          if (!element) return undefined;
          const box = element.getBoundingClientRect();
          // A transition of the element or of a box around it may move it between two frames.
          const moving = document
            .getAnimations()
            .some(
              (animation) =>
                animation.playState === 'running' &&
                animation.effect instanceof KeyframeEffect &&
                animation.effect.target?.contains(element) === true,
            );
          return { x: box.left + box.width / 2, y: box.top + box.height / 2, moving };
        }, css);
        const still =
          centre !== undefined && !centre.moving && last !== undefined && centre.x === last.x && centre.y === last.y;
        last = centre;
        if (!centre) return false;
        await movePointer(window.x + centre.x, window.y + centre.y);
        const hovered = await page.evaluate(
          (selector: string) => document.querySelector(selector)?.matches(':hover'),
          css,
        );
        return still && hovered;
      },
      { message: `the pointer over ${css}`, interval: 100, signal: this.signal },
    );
    await clickPointer(holdMs);
  }

  /** Writes a PNG of a page's window as the display shows it (ImageMagick's import). */
  async captureWindow(name: PageName, file: string): Promise<void> {
    await captureWindow(file, await this.windowOf(name));
  }

  /** Starts the product's executable in this home (a second launch reaches the running one). */
  startTallora(args: string[] = []): ChildProcess {
    return this.processes.start(programs.tallora(), args, { env: this.home.environment() });
  }

  /** Runs the product's executable in this home to its end; its exit status. */
  runTallora(args: string[] = []): Promise<number> {
    return exitOf(this.startTallora(args));
  }

  /** What the driver and the application wrote last. */
  log(): string {
    return this.processes.log();
  }

  /** Quits through the tray menu's "Quit Tallora" (needs `tray`); resolves once the application has ended. */
  async quitFromTray(): Promise<void> {
    if (this.tray === undefined) throw new Error('launched without a tray watcher');
    await this.tray.click('Quit Tallora');
    const host = programs.automationHost();
    await waitFor(() => this.processes.running(host).length === 0, {
      message: 'the application to end',
      signal: this.signal,
    });
    await this.quit();
  }

  /**
   * Quits: ends the session, which closes the main window as a user's close would (the
   * application ends unless it closes to the tray), then ends every process it started.
   * The home stays, to start again in it.
   */
  async quit(): Promise<void> {
    if (this.ended) return;
    this.ended = true;
    // A command still waiting in the page does not hold the quit up.
    const ending = this.session.end().catch(() => undefined);
    await Promise.race([ending, sleep(5000 * timeScale)]);
    await this.processes.end(2000 * timeScale);
  }

  /** @internal Runs `action` with the session on `handle`; one page command at a time. */
  inPage<T>(handle: string, action: (session: WebDriverSession) => Promise<T>): Promise<T> {
    const next = this.queue.then(async () => {
      if (this.ended) throw new Error('the application has quit');
      if (this.current !== handle) {
        await this.session.switchToWindow(handle);
        this.current = handle;
      }
      return action(this.session);
    });
    this.queue = next.catch(() => undefined);
    return next;
  }

  private async handleOf(name: PageName): Promise<string | undefined> {
    return this.inPage(this.current, async (session) => {
      for (const handle of await session.windowHandles()) {
        await session.switchToWindow(handle);
        this.current = handle;
        if (pageOfUrl(await session.url()) === name) return handle;
      }
      return undefined;
    });
  }
}
