// Gestures of the X server's own pointer on the main window's keys: a press, a move while the
// button is down and a release, each a moment apart, as a hand makes them.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import type { App } from './app';
import { windowGeometry } from './display';

const run = promisify(execFile);

/** The screen point of the centre of the keypad key that sends `action`, moved by (dx, dy). */
export async function keyPoint(app: App, action: string, dx = 0, dy = 0): Promise<[number, number]> {
  const window = await windowGeometry(await app.windowOf('main'));
  const box = await app.main.evaluate((wanted: string) => {
    const r = document.querySelector(`.keypad [data-action="${wanted}"]`)!.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, action);
  return [Math.round(window.x + box.x + dx), Math.round(window.y + box.y + dy)];
}

/**
 * Presses the keypad key that sends `action` with the pointer, moves it by (dx, dy) in two
 * steps while the button is down, and lets go there; `modifier` (xdotool's name, "alt") is
 * held throughout. (0, 0) is a tap; (0, 30) a swipe down.
 */
export async function dragKey(app: App, action: string, dx: number, dy: number, modifier?: string): Promise<void> {
  const [x, y] = await keyPoint(app, action);
  const [toX, toY] = await keyPoint(app, action, dx, dy);
  await run('xdotool', [
    ...(modifier ? ['keydown', modifier] : []),
    'mousemove',
    String(x),
    String(y),
    'sleep',
    '0.05',
    'mousedown',
    '1',
    'sleep',
    '0.05',
    'mousemove',
    String(Math.round((x + toX) / 2)),
    String(Math.round((y + toY) / 2)),
    'sleep',
    '0.05',
    'mousemove',
    String(toX),
    String(toY),
    'sleep',
    '0.05',
    'mouseup',
    '1',
    ...(modifier ? ['keyup', modifier] : []),
  ]);
}
