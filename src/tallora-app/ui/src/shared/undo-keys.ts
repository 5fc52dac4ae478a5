// The keys that step through an editor's undo history: Ctrl (⌘ on a Mac) with Z goes back,
// with Shift and Z or with Y forward again.
import type { KeyInput } from './key-actions';

export type UndoKey = 'undo' | 'redo';

/** The step a key press asks for, or undefined for any other key. */
export function undoKeyAction(event: KeyInput): UndoKey | undefined {
  if (event.altKey || !(event.ctrlKey || event.metaKey)) return undefined;
  // The Latin letter the key types; on a layout without Latin letters, the physical key.
  const key = event.key.toLowerCase();
  const latin = /^[a-z]$/.test(key);
  const z = latin ? key === 'z' : event.code === 'KeyZ';
  const y = latin ? key === 'y' : event.code === 'KeyY';
  if (z) return event.shiftKey ? 'redo' : 'undo';
  if (y && !event.shiftKey) return 'redo';
  return undefined;
}
