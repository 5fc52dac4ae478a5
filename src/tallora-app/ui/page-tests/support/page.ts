// One page of the application (main, settings or widget) as a test drives it: scripts run in
// it, keys pressed to it, its elements, and the native commands it may call.
import { chordActions, textActions } from './keys';
import { waitFor, type WaitOptions } from './wait';
import type { ElementReference, WebDriverSession } from './webdriver';

export type PageName = 'main' | 'settings' | 'widget';

/** Each page's address path and its window's title. */
export const PAGES: Readonly<Record<PageName, { path: string; title: string }>> = {
  main: { path: '/index.html', title: 'Tallora' },
  settings: { path: '/settings.html', title: 'Tallora Settings' },
  widget: { path: '/widget.html', title: 'Tallora Widget' },
};

/** The page an address shows, if it is one of the application's. */
export function pageOfUrl(url: string): PageName | undefined {
  const path = URL.canParse(url) ? new URL(url).pathname : '';
  if (path === '/') return 'main';
  return (Object.keys(PAGES) as PageName[]).find((name) => PAGES[name].path === path);
}

/** What follows the function in `Page.waitFor`: its arguments when it takes any, then the options. */
export type WaitArguments<A extends unknown[]> = A extends []
  ? [options?: WaitOptions]
  : [args: A, options?: WaitOptions];

/** A command's outcome through the page bridge: its answer, or the rejection as it arrived. */
export type InvokeOutcome =
  | { ok: true; value: unknown }
  | { ok: false; error: unknown; /** Whether the rejection was an Error object. */ errorObject: boolean };

/** What a page needs from its application: the session, one command at a time. */
export interface PageHost {
  /** Runs `action` with the session on the window `handle`. */
  inPage<T>(handle: string, action: (session: WebDriverSession) => Promise<T>): Promise<T>;
  /** Ends waits once the test is over. */
  readonly signal: AbortSignal | undefined;
}

/** One page of the application, bound to its window handle. */
export class Page {
  constructor(
    private readonly app: PageHost,
    readonly name: PageName,
    readonly handle: string,
  ) {}

  /** Runs `fn` in the page (its text only: no outside names) and answers its awaited result. */
  evaluate<A extends unknown[], R>(fn: ((...args: A) => R) | string, ...args: A): Promise<Awaited<R>> {
    return this.app.inPage(this.handle, (session) => session.evaluate(fn, ...args));
  }

  /**
   * Polls `fn` in the page until it answers a truthy value; that value. Arguments for `fn`
   * come as an array before the options: `waitFor((text) => ..., ['1/3'], { timeout: 2000 })`.
   */
  waitFor<A extends unknown[], R>(fn: (...args: A) => R, ...rest: WaitArguments<A>): Promise<NonNullable<Awaited<R>>> {
    const [args, options] = (Array.isArray(rest[0]) ? rest : [[], rest[0]]) as [A, WaitOptions | undefined];
    return waitFor(() => this.evaluate(fn, ...args), {
      message: `${this.name} page: ${fn.toString()}`,
      signal: this.app.signal,
      ...options,
    });
  }

  /** Calls a native command through the page's bridge, as the page's own code does. */
  invoke(command: string, args: Record<string, unknown> = {}): Promise<InvokeOutcome> {
    return this.evaluate(
      (name: string, values: Record<string, unknown>) =>
        (window as unknown as { __TALLORA__: { invoke(c: string, a: unknown): Promise<unknown> } }).__TALLORA__
          .invoke(name, values)
          .then(
            (value) => ({ ok: true, value: value === undefined ? null : value }),
            (error: unknown) => ({
              ok: false,
              error: error instanceof Error ? error.message : error,
              errorObject: error instanceof Error,
            }),
          ),
      command,
      args,
    ) as Promise<InvokeOutcome>;
  }

  /** The page root's data attributes (data-theme, data-os, ...), keyed as in `dataset`. */
  rootData(): Promise<Record<string, string>> {
    return this.evaluate(() => ({ ...document.documentElement.dataset }) as Record<string, string>);
  }

  async find(css: string): Promise<PageElement> {
    return new PageElement(this, await this.app.inPage(this.handle, (session) => session.findElement(css)), css);
  }

  async findAll(css: string): Promise<PageElement[]> {
    const found = await this.app.inPage(this.handle, (session) => session.findElements(css));
    return found.map((element) => new PageElement(this, element, css));
  }

  /** The element that has the focus. */
  async focused(): Promise<PageElement> {
    return new PageElement(this, await this.app.inPage(this.handle, (session) => session.activeElement()), ':focus');
  }

  async click(css: string): Promise<void> {
    await (await this.find(css)).click();
  }

  /** Types `text` to whatever has the focus, key by key, through WebDriver. */
  type(text: string): Promise<void> {
    return this.app.inPage(this.handle, (session) => session.performKeys(textActions(text)));
  }

  /** Presses chords one after the other ("Ctrl+Shift+K", "Enter", "Escape"). */
  press(...chords: string[]): Promise<void> {
    return this.app.inPage(this.handle, (session) => session.performKeys(chords.flatMap(chordActions)));
  }

  /** A PNG of the page's viewport, as WebKit draws it. */
  screenshot(): Promise<Buffer> {
    return this.app.inPage(this.handle, (session) => session.screenshot());
  }

  url(): Promise<string> {
    return this.app.inPage(this.handle, (session) => session.url());
  }

  /** Reloads the page and waits for its document to load. */
  reload(): Promise<void> {
    return this.app.inPage(this.handle, (session) => session.refresh());
  }

  /** @internal */
  run<T>(action: (session: WebDriverSession) => Promise<T>): Promise<T> {
    return this.app.inPage(this.handle, action);
  }
}

export class PageElement {
  constructor(
    readonly page: Page,
    readonly reference: ElementReference,
    readonly selector: string,
  ) {}

  click(): Promise<void> {
    return this.page.run((session) => session.clickElement(this.reference));
  }
  /** Focuses the element and types `text` into it (WebDriver's Element Send Keys). */
  sendKeys(text: string): Promise<void> {
    return this.page.run((session) => session.sendKeysToElement(this.reference, text));
  }
  /** Empties an editable element; as WebDriver's Element Clear does, it leaves it without focus. */
  clear(): Promise<void> {
    return this.page.run((session) => session.clearElement(this.reference));
  }
  text(): Promise<string> {
    return this.page.run((session) => session.elementText(this.reference));
  }
  attribute(name: string): Promise<string | null> {
    return this.page.run((session) => session.elementAttribute(this.reference, name));
  }
  property(name: string): Promise<unknown> {
    return this.page.run((session) => session.elementProperty(this.reference, name));
  }
  screenshot(): Promise<Buffer> {
    return this.page.run((session) => session.elementScreenshot(this.reference));
  }
}
