// The pages' web process ending under the application (killed, or out of memory): the windows
// load their pages again from the saved files and say so; a process that dies again at once is
// not restarted until the user asks. And no message from a page can end the process.
// A page crash ends the WebDriver session, so after one the test sees the page only as a user
// does: on the display, through X keys, and in the files it saves.
import { execFile } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';
import { expect } from 'vitest';
import { currentTermsVersion } from '../src/shared/terms';
import { display, pageTest, waitFor, type App } from './support';
import { timeScale } from './support/programs';

const run = promisify(execFile);
const AGREED = { accepted_terms_version: currentTermsVersion, key_sound: false, mode: 'basic' };

/** The application's live web processes. */
function webProcesses(app: App): number[] {
  return app.processes.processes().filter((pid) => {
    try {
      return readFileSync(`/proc/${pid}/comm`, 'utf8').startsWith('WebKitWebProces');
    } catch {
      return false; // ended meanwhile
    }
  });
}

/** Kills the one web process with SIGKILL, as the out-of-memory killer does; its id. */
async function killWebProcess(app: App): Promise<number> {
  const pid = await waitFor(
    () => {
      const found = webProcesses(app);
      return found.length === 1 ? found[0] : undefined;
    },
    { message: 'one web process' },
  );
  process.kill(pid, 'SIGKILL');
  return pid;
}

/** Waits for a web process other than `killed` to run; its id. */
const nextWebProcess = (app: App, killed: number): Promise<number> =>
  waitFor(() => webProcesses(app).find((pid) => pid !== killed), { message: 'a new web process' });

interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

/**
 * Where the main page's notice shows its text: a strip left of its right end (at rest the pill
 * holds no text and is hidden, but its right end and top are where a notice appears).
 */
const noticeStrip = (app: App): Promise<Box> =>
  app.main.evaluate(() => {
    const box = document.getElementById('notice')!.getBoundingClientRect();
    return { x: Math.round(box.right) - 170, y: Math.round(box.top) + 12, width: 150, height: 16 };
  });

/** The RGB bytes the display shows in `box` of the main window. */
async function pixelsIn(app: App, box: Box): Promise<Buffer> {
  const file = join(app.home.path, 'main-window.png');
  await display.captureWindow(file, await app.windowOf('main'));
  const crop = `${box.width}x${box.height}+${box.x}+${box.y}`;
  const { stdout } = await run('convert', [file, '-crop', crop, '+repage', 'rgb:-'], { encoding: 'buffer' });
  return stdout;
}

/** Waits for the notice to show over what the strip showed at rest. */
async function noticeShown(app: App, box: Box, atRest: Buffer): Promise<void> {
  await waitFor(
    async () => {
      const now = await pixelsIn(app, box);
      return now.length === atRest.length && now.some((value, index) => Math.abs(value - atRest[index]!) > 60);
    },
    { message: 'the restart notice on the display', interval: 150 },
  );
}

interface Entry {
  expression: string;
  displayed: string;
}

const savedTape = (app: App): Entry[] => (app.home.readWorkspace()?.tape ?? []) as Entry[];

/**
 * Waits for the display's keyboard focus to be in the main window, and a moment more: WebKit
 * hands the focus to a new web process's page some time after X gives it to the window, and
 * after the crash no session is left to ask the page.
 */
async function keysReachTheWindow(app: App): Promise<void> {
  const main = await app.windowOf('main');
  await waitFor(async () => (await display.focusedWindow()) === main, { message: 'the keyboard in the main window' });
  await sleep(1000 * Math.min(timeScale, 3));
}

/** Types a calculation through X, Return right behind it, and waits for it on the saved tape. */
async function calculate(app: App, keys: string, expression: string): Promise<void> {
  const before = savedTape(app).length;
  await display.typeText(keys);
  await display.pressKeys('Return');
  await waitFor(() => savedTape(app).length === before + 1 && savedTape(app)[0]?.expression === expression, {
    message: `${expression} on the saved tape`,
  });
}

pageTest(
  'a killed web process is replaced: the page comes back with the saved History, says so, and takes keys',
  async ({ launch }) => {
    const app = await launch({ windowManager: true, seed: { preferences: AGREED } });
    await app.main.waitFor(() => document.hasFocus() && document.activeElement?.id === 'expression');
    await calculate(app, '2+3', '2+3');
    const strip = await noticeStrip(app);
    const atRest = await pixelsIn(app, strip);

    const killed = await killWebProcess(app);
    await nextWebProcess(app, killed);
    await noticeShown(app, strip, atRest);
    expect(await app.windowsOf('main')).toHaveLength(1);

    // The page read the saved History again: the next calculation is saved above it.
    await calculate(app, '4*5', '4×5');
    expect(savedTape(app).map((entry) => `${entry.expression} = ${entry.displayed}`)).toEqual(['4×5 = 20', '2+3 = 5']);
    // The notice goes as any other does.
    await waitFor(async () => (await pixelsIn(app, strip)).equals(atRest), {
      message: 'the notice to go',
      interval: 250,
    });
    expect(webProcesses(app)).toHaveLength(1);
  },
);

pageTest(
  'a web process that dies again at once is left stopped, and "Open Tallora" starts it again',
  async ({ launch }) => {
    const app = await launch({ windowManager: true, tray: true, seed: { preferences: AGREED } });
    await app.main.waitFor(() => document.hasFocus() && document.activeElement?.id === 'expression');
    await calculate(app, '6*7', '6×7');
    const size = await app.main.evaluate(() => ({ width: window.innerWidth, height: window.innerHeight }));
    const strip = await noticeStrip(app);
    const atRest = await pixelsIn(app, strip);

    const first = await killWebProcess(app);
    await nextWebProcess(app, first);
    // Dead again as the restarted page loads. Not before the process has started: WebKit itself
    // gives up on a process killed while it launches, and the application with it. WebKit may
    // also have started a spare process and ended it meanwhile: the one left is killed.
    await sleep(1500);
    const second = await killWebProcess(app);
    // No third process comes; the window stays, saying what happened in place of its page.
    await sleep(3000);
    expect(webProcesses(app)).toEqual([]);
    expect(await app.windowsOf('main')).toHaveLength(1);
    const message = await pixelsIn(app, { x: size.width / 2 - 200, y: size.height / 2 - 40, width: 400, height: 80 });
    expect(
      message.some((value) => value < 100),
      'dark text in the middle of the window',
    ).toBe(true);

    await app.tray!.click('Open Tallora');
    await nextWebProcess(app, second);
    await noticeShown(app, strip, atRest);
    await calculate(app, '8*9', '8×9');
    expect(savedTape(app).map((entry) => entry.expression)).toEqual(['8×9', '6×7']);
  },
);

pageTest(
  'a window hidden in the tray when its web process ends shows the notice when "Open Tallora" brings it back',
  async ({ launch }) => {
    const app = await launch({
      windowManager: true,
      tray: true,
      seed: { preferences: { ...AGREED, close_to_tray: true } },
    });
    await app.main.waitFor(() => document.hasFocus() && document.activeElement?.id === 'expression');
    await calculate(app, '9*4', '9×4');
    const strip = await noticeStrip(app);
    const atRest = await pixelsIn(app, strip);
    // The window manager's close: the window goes to the tray.
    await display.focusWindow(await app.windowOf('main'));
    await display.pressKeys('alt+F4');
    await waitFor(async () => (await app.windowsOf('main')).length === 0, { message: 'the main window hidden' });

    const killed = await killWebProcess(app);
    await nextWebProcess(app, killed);
    // Long enough for the hidden page to have booted; a notice would have run out by now.
    await sleep(5000);
    await app.tray!.click('Open Tallora');
    await noticeShown(app, strip, atRest);
    // Alt+F4 hid the window with its Alt perhaps still unanswered: the first key typed goes in all the same.
    await keysReachTheWindow(app);
    await calculate(app, '3*3', '3×3');
    expect(savedTape(app).map((entry) => entry.expression)).toEqual(['3×3', '9×4']);
  },
);

pageTest('a deeply nested message is refused with an answer and the web process lives on', async ({ launch }) => {
  const app = await launch({ seed: { preferences: AGREED } });
  const [web] = webProcesses(app);
  const outcomes = await app.main.evaluate(async () => {
    const nested = (depth: number): unknown => {
      let value: unknown = [];
      for (let level = 1; level < depth; level += 1) value = [value];
      return value;
    };
    const bridge = (window as unknown as { __TALLORA__: { invoke(cmd: string, args: unknown): Promise<unknown> } })
      .__TALLORA__;
    const channel = (
      window as unknown as { webkit: { messageHandlers: { tallora: { postMessage(m: unknown): Promise<string> } } } }
    ).webkit.messageHandlers.tallora;
    const settle = (promise: () => Promise<unknown>): Promise<string> => {
      try {
        return promise().then(
          (value) => `answered ${String(value)}`,
          (error) => `refused ${String(error)}`,
        );
      } catch (error) {
        return Promise.resolve(`thrown ${String(error)}`);
      }
    };
    const results: string[] = [];
    for (const depth of [300, 30_000, 100_000]) {
      // Through the bridge, as the pages call; and past it, straight to the channel.
      results.push(await settle(() => bridge.invoke('save_workspace', { workspace: { tape: nested(depth) } })));
      results.push(
        await settle(() => channel.postMessage({ cmd: 'save_workspace', args: { workspace: nested(depth) } })),
      );
    }
    const cyclic: unknown[] = [];
    cyclic.push(cyclic);
    results.push(await settle(() => bridge.invoke('save_workspace', { workspace: cyclic })));
    // A frame of the page's own has the channel too.
    const frame = document.createElement('iframe');
    document.body.append(frame);
    const frameChannel = (
      frame.contentWindow as unknown as typeof window & { webkit: { messageHandlers: { tallora: typeof channel } } }
    ).webkit.messageHandlers.tallora;
    results.push(
      await settle(() => frameChannel.postMessage({ cmd: 'save_workspace', args: { workspace: nested(30_000) } })),
    );
    frame.remove();
    return results;
  });
  const refusal = 'invalid args `workspace` for command `save_workspace`: nested deeper than 256 levels';
  const malformed = 'Tallora received a malformed command.';
  expect(outcomes).toEqual([
    `refused ${refusal}`,
    `refused ${malformed}`,
    `refused ${refusal}`,
    `refused ${malformed}`,
    `refused ${refusal}`,
    `refused ${malformed}`,
    `refused ${refusal}`,
    `refused ${malformed}`,
  ]);
  // The same process answers a command afterwards, and nothing was saved.
  expect(webProcesses(app)).toEqual([web]);
  expect(await app.main.invoke('plugin:app|version')).toEqual({ ok: true, value: '2.3.0' });
});
