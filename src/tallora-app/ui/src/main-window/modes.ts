// The main window's three modes: the mode switcher's keys and the status line's name of each.
import type { Mode } from '../shared/preferences-model';

/** The status line's name of a mode. */
export function modeStatusText(mode: string): string {
  if (mode === 'scientific') return 'Scientific mode';
  if (mode === 'line') return 'Line mode';
  return 'Basic mode';
}

const MODE_CYCLE: readonly Mode[] = ['basic', 'scientific', 'line'];

/** The mode a key of the mode switcher moves to, or undefined for any other key. */
export function modeForKey(mode: Mode, key: string): Mode | undefined {
  const index = Math.max(0, MODE_CYCLE.indexOf(mode));
  const step = (by: number): Mode => MODE_CYCLE[(index + by + MODE_CYCLE.length) % MODE_CYCLE.length]!;
  switch (key) {
    case 'ArrowRight':
    case 'ArrowDown':
      return step(1);
    case 'ArrowLeft':
    case 'ArrowUp':
      return step(-1);
    case 'Home':
      return 'basic';
    case 'End':
      return 'line';
    default:
      return undefined;
  }
}
