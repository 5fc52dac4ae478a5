// The X display a page test runs on: its windows, keys pressed for the whole display, and
// pictures of it. Every call goes through xdotool, xprop or ImageMagick's import.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);

async function tool(command: string, args: readonly string[]): Promise<string> {
  const { stdout } = await run(command, args, { encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 });
  return stdout;
}

/** xdotool's search, which fails with status 1 when nothing matches. */
async function search(args: readonly string[]): Promise<string[]> {
  try {
    return (await tool('xdotool', ['search', ...args])).split('\n').filter((line) => line !== '');
  } catch (error) {
    if ((error as { code?: unknown }).code === 1) return [];
    throw error;
  }
}

export interface WindowGeometry {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** X11 ids of the windows titled exactly `title` (only the mapped ones unless said). */
export function windowsTitled(title: string, options: { visibleOnly?: boolean } = {}): Promise<string[]> {
  const pattern = `^${title.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`;
  return search([...(options.visibleOnly === false ? [] : ['--onlyvisible']), '--name', pattern]);
}

/** Presses a key combination for the whole display, as a user would ("ctrl+shift+space"). */
export async function pressKeys(keys: string): Promise<void> {
  await tool('xdotool', ['key', keys]);
}

/** Types text through the X server into the window that has the keyboard focus. */
export async function typeText(text: string): Promise<void> {
  await tool('xdotool', ['type', '--delay', '20', '--', text]);
}

/** Types text through the X server with `delayMs` between the keys (a burst of typing). */
export async function typeTextWithDelay(text: string, delayMs: number): Promise<void> {
  await tool('xdotool', ['type', '--delay', String(delayMs), '--', text]);
}

/** Moves the X pointer to (x, y) on the display. */
export async function movePointer(x: number, y: number): Promise<void> {
  await tool('xdotool', ['mousemove', String(Math.round(x)), String(Math.round(y))]);
}

/** Presses and releases the pointer's first button where the pointer is, as a user's click. */
export async function clickPointer(holdMs = 0): Promise<void> {
  if (holdMs <= 0) {
    await tool('xdotool', ['click', '1']);
    return;
  }
  // A hand holds the button down for a moment: the page may work between the press and the release.
  await tool('xdotool', ['mousedown', '1']);
  await new Promise((resolve) => setTimeout(resolve, holdMs));
  await tool('xdotool', ['mouseup', '1']);
}

/** Gives `window` the keyboard focus (without a window manager, as the X server's own focus). */
export async function focusWindow(window: string): Promise<void> {
  await tool('xdotool', ['windowfocus', '--sync', window]);
}

/** The window that has the keyboard focus, or null. */
export async function focusedWindow(): Promise<string | null> {
  const id = (await tool('xdotool', ['getwindowfocus'])).trim();
  return id === '' ? null : id;
}

/** The window the window manager has activated, or null (needs a window manager). */
export async function activeWindow(): Promise<string | null> {
  const id = (await tool('xdotool', ['getactivewindow']).catch(() => '')).trim();
  return id === '' ? null : id;
}

/** Resizes a window as a user's drag would. */
export async function resizeWindow(window: string, width: number, height: number): Promise<void> {
  await tool('xdotool', ['windowsize', window, String(width), String(height)]);
}

/** Turns the mouse wheel over a point of a window (x, y inside it): down for positive steps. */
export async function scrollWheel(window: string, x: number, y: number, steps: number): Promise<void> {
  const button = steps > 0 ? '5' : '4';
  await tool('xdotool', ['mousemove', '--window', window, '--sync', String(Math.round(x)), String(Math.round(y))]);
  await tool('xdotool', ['click', '--repeat', String(Math.abs(steps)), '--delay', '30', button]);
}

export async function windowGeometry(window: string): Promise<WindowGeometry> {
  const text = await tool('xdotool', ['getwindowgeometry', '--shell', window]);
  const value = (name: string): number => Number(new RegExp(`^${name}=(-?\\d+)$`, 'm').exec(text)?.[1] ?? NaN);
  return { x: value('X'), y: value('Y'), width: value('WIDTH'), height: value('HEIGHT') };
}

/**
 * Where a window's own area starts on the display. Under a window manager that frames the
 * window, xdotool's geometry counts the frame's offset twice; xwininfo's absolute corner does not.
 */
export async function windowOrigin(window: string): Promise<{ x: number; y: number }> {
  const text = await tool('xwininfo', ['-id', window]);
  const value = (name: string): number =>
    Number(new RegExp(`Absolute upper-left ${name}:\\s+(-?\\d+)`).exec(text)?.[1] ?? NaN);
  return { x: value('X'), y: value('Y') };
}

/** The values of a window property as xprop prints them ("_NET_WM_STATE(ATOM) = ..."). */
export function windowProperty(window: string, property: string): Promise<string> {
  return tool('xprop', ['-id', window, property]);
}

/** Whether a window manager has announced itself on the root window. */
export async function windowManagerRunning(): Promise<boolean> {
  const text = await tool('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK']).catch(() => '');
  return text.includes('window id');
}

/** A PNG of one window (its id) or of the whole display ("root"), written to `file`. */
export async function captureWindow(file: string, window = 'root'): Promise<void> {
  await tool('import', ['-window', window, `png:${file}`]);
}
