// A W3C WebDriver client over fetch: the commands the page tests use, nothing more.
import { timeScale } from './programs';

/**
 * How long a command may go unanswered: above the script timeout the sessions set (60 s), below a
 * test's own bound, so that a command the driver never answers fails naming itself.
 */
const COMMAND_WAIT_MS = 90_000;

/** The key under which WebDriver passes an element reference. */
export const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';

/** An element of the current page, as WebDriver names it. */
export interface ElementReference {
  [ELEMENT_KEY]: string;
}

/** One step of a key input source. */
export type KeyAction = { type: 'keyDown' | 'keyUp'; value: string } | { type: 'pause'; duration: number };

/** A failure answered by the driver: its error code ("no such element", "script timeout", ...). */
export class WebDriverError extends Error {
  constructor(
    readonly code: string,
    message: string,
    readonly command: string,
  ) {
    super(`${command}: ${code}: ${message}`);
    this.name = 'WebDriverError';
  }
}

/** What a function run in the page answers: its value, or the failure it threw. */
type PageOutcome = { ok: true; value: unknown } | { ok: false; error: string };

/**
 * The script that runs `fn` in the page with the arguments before the callback, waits for
 * its promise and hands the outcome to the callback. `fn` must not use anything from this
 * module's scope: only its own text travels.
 */
function asyncScriptOf(fn: string | ((...args: never[]) => unknown)): string {
  const body = typeof fn === 'string' ? `(function () { ${fn} })` : `(${fn.toString()})`;
  return `
    const done = arguments[arguments.length - 1];
    const args = Array.prototype.slice.call(arguments, 0, -1);
    new Promise((resolve) => resolve(${body}.apply(null, args))).then(
      (value) => done({ ok: true, value: value === undefined ? null : value }),
      (error) => done({ ok: false, error: error instanceof Error ? String(error) : JSON.stringify(error) }));`;
}

export class WebDriverSession {
  private constructor(
    private readonly base: string,
    readonly id: string,
  ) {}

  /** Asks the driver at `base` ("http://127.0.0.1:PORT") for a new session. */
  static async create(
    base: string,
    capabilities: Record<string, unknown>,
    timeoutMs: number,
  ): Promise<WebDriverSession> {
    // The driver waits for the browser to connect, without end if it never does.
    const answer = await request<{ sessionId: string }>(
      base,
      'POST',
      '/session',
      { capabilities: { alwaysMatch: capabilities } },
      AbortSignal.timeout(timeoutMs),
    ).catch((error: unknown) => {
      if (error instanceof Error && error.name === 'TimeoutError') {
        throw new WebDriverError('session not created', `no browser connected within ${timeoutMs} ms`, 'POST /session');
      }
      throw error;
    });
    return new WebDriverSession(base, answer.sessionId);
  }

  /** One command of this session; its value. */
  command<T>(method: 'GET' | 'POST' | 'DELETE', path: string, body?: unknown): Promise<T> {
    const timeout = COMMAND_WAIT_MS * timeScale;
    return request<T>(this.base, method, `/session/${this.id}${path}`, body, AbortSignal.timeout(timeout)).catch(
      (error: unknown) => {
        if (error instanceof Error && error.name === 'TimeoutError') {
          throw new WebDriverError('no answer', `no answer within ${timeout} ms`, `${method} ${path}`);
        }
        throw error;
      },
    );
  }

  /** Ends the session; the driver closes the browser's pages. */
  async end(): Promise<void> {
    await this.command('DELETE', '');
  }

  setTimeouts(timeouts: { script?: number; pageLoad?: number; implicit?: number }): Promise<void> {
    return this.command('POST', '/timeouts', timeouts);
  }

  /** Runs `script` (a function body) in the current page; its return value. */
  execute<T = unknown>(script: string, args: readonly unknown[] = []): Promise<T> {
    return this.command<T>('POST', '/execute/sync', { script, args });
  }

  /** Runs `script` (a function body) with a callback as its last argument; the value given to it. */
  executeAsync<T = unknown>(script: string, args: readonly unknown[] = []): Promise<T> {
    return this.command<T>('POST', '/execute/async', { script, args });
  }

  /**
   * Runs `fn` in the current page and answers what it returns, after its promise settles.
   * A failure in the page becomes an Error here naming the page's error (WebKit gives
   * evaluated scripts no useful stack).
   */
  async evaluate<A extends unknown[], R>(fn: ((...args: A) => R) | string, ...args: A): Promise<Awaited<R>> {
    const outcome = await this.executeAsync<PageOutcome>(asyncScriptOf(fn as (...args: never[]) => unknown), args);
    if (!outcome.ok) throw new Error(`in the page: ${outcome.error}`);
    return outcome.value as Awaited<R>;
  }

  async findElement(css: string): Promise<ElementReference> {
    return this.command<ElementReference>('POST', '/element', { using: 'css selector', value: css });
  }

  async findElements(css: string): Promise<ElementReference[]> {
    return this.command<ElementReference[]>('POST', '/elements', { using: 'css selector', value: css });
  }

  activeElement(): Promise<ElementReference> {
    return this.command<ElementReference>('GET', '/element/active');
  }

  clickElement(element: ElementReference): Promise<void> {
    return this.command('POST', `/element/${element[ELEMENT_KEY]}/click`, {});
  }

  /** Types `text` into the element, focusing it first (WebDriver's Element Send Keys). */
  sendKeysToElement(element: ElementReference, text: string): Promise<void> {
    return this.command('POST', `/element/${element[ELEMENT_KEY]}/value`, { text });
  }

  clearElement(element: ElementReference): Promise<void> {
    return this.command('POST', `/element/${element[ELEMENT_KEY]}/clear`, {});
  }

  elementText(element: ElementReference): Promise<string> {
    return this.command<string>('GET', `/element/${element[ELEMENT_KEY]}/text`);
  }

  elementAttribute(element: ElementReference, name: string): Promise<string | null> {
    return this.command<string | null>('GET', `/element/${element[ELEMENT_KEY]}/attribute/${encodeURIComponent(name)}`);
  }

  elementProperty(element: ElementReference, name: string): Promise<unknown> {
    return this.command<unknown>('GET', `/element/${element[ELEMENT_KEY]}/property/${encodeURIComponent(name)}`);
  }

  /** Presses keys through WebDriver's key input source, to whatever has the focus. */
  async performKeys(actions: readonly KeyAction[]): Promise<void> {
    await this.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
    // Releasing leaves no key held down for the next command.
    await this.command('DELETE', '/actions');
  }

  windowHandles(): Promise<string[]> {
    return this.command<string[]>('GET', '/window/handles');
  }

  windowHandle(): Promise<string> {
    return this.command<string>('GET', '/window');
  }

  switchToWindow(handle: string): Promise<void> {
    return this.command('POST', '/window', { handle });
  }

  url(): Promise<string> {
    return this.command<string>('GET', '/url');
  }

  title(): Promise<string> {
    return this.command<string>('GET', '/title');
  }

  navigate(url: string): Promise<void> {
    return this.command('POST', '/url', { url });
  }

  refresh(): Promise<void> {
    return this.command('POST', '/refresh', {});
  }

  /** A PNG of the current page's viewport. */
  async screenshot(): Promise<Buffer> {
    return Buffer.from(await this.command<string>('GET', '/screenshot'), 'base64');
  }

  /** A PNG of one element. */
  async elementScreenshot(element: ElementReference): Promise<Buffer> {
    return Buffer.from(await this.command<string>('GET', `/element/${element[ELEMENT_KEY]}/screenshot`), 'base64');
  }
}

/** One WebDriver exchange; the answer's value, or a WebDriverError. */
export async function request<T>(
  base: string,
  method: string,
  path: string,
  body?: unknown,
  signal?: AbortSignal,
): Promise<T> {
  const command = `${method} ${path.replace(/^\/session\/[^/]+/, '') || '/session'}`;
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { 'content-type': 'application/json; charset=utf-8' },
    ...(body === undefined ? {} : { body: JSON.stringify(body) }),
    ...(signal === undefined ? {} : { signal }),
  });
  const text = await response.text();
  let answer: { value?: unknown };
  try {
    answer = JSON.parse(text) as { value?: unknown };
  } catch {
    throw new WebDriverError('invalid answer', `HTTP ${response.status}: ${text.slice(0, 200)}`, command);
  }
  const value = answer.value as { error?: unknown; message?: unknown } | null | undefined;
  // A page's own value may well hold an "error" key: only the status tells a failure.
  if (!response.ok) {
    const code = typeof value?.error === 'string' ? value.error : `HTTP ${response.status}`;
    throw new WebDriverError(code, typeof value?.message === 'string' ? value.message : text.slice(0, 200), command);
  }
  return (value ?? null) as T;
}
