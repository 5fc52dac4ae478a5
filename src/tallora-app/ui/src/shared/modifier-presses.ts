// A modifier key pressed alone (Alt, Ctrl, Shift, Super) is taken by the page. WebKitGTK hands
// a key press the page left alone back to GTK once the page has answered it, and sends the
// window's next key press to GTK in its place. When the window was hidden meanwhile, as Alt+F4
// hides a window that closes to the tray, GTK drops the press handed back, and the first key
// typed after the window comes back goes to GTK instead of the page: it is lost.
import { pageSignal } from './page-signal';

const MODIFIER_KEYS: ReadonlySet<string> = new Set([
  'Alt',
  'AltGraph',
  'Control',
  'Shift',
  'Meta',
  'Super',
  'OS',
  'Hyper',
]);

/** Whether `key` names a modifier key itself. */
export const isModifierKey = (key: string): boolean => MODIFIER_KEYS.has(key);

/** Takes every press of a modifier key alone in `view`, ahead of the page's other key handlers. */
export function takeModifierPresses(view: Window = window): void {
  view.addEventListener(
    'keydown',
    (event) => {
      if (isModifierKey(event.key)) event.preventDefault();
    },
    { capture: true, signal: pageSignal() },
  );
}
