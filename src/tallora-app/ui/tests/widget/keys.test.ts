// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { KeyInput } from '../../src/shared/key-actions';
import { widgetCommandForKey } from '../../src/widget/keys';

/** A key press written as "Ctrl+Shift+a"; a trailing "@Code" gives the physical key. */
function press(chord: string): KeyInput {
  const [keys, code = ''] = chord.split('@');
  const parts = keys!.split(/\+(?=.)/);
  const key = parts.pop()!;
  const held = new Set(parts);
  return {
    key,
    code,
    ctrlKey: held.has('Ctrl'),
    metaKey: held.has('Meta'),
    altKey: held.has('Alt'),
    shiftKey: held.has('Shift'),
  };
}

describe('widgetCommandForKey', () => {
  it.each([
    ['F1', { kind: 'help' }],
    ['Ctrl+/', { kind: 'help' }],
    ['Ctrl+9', { kind: 'parenthesize' }],
    ['Meta+.', { kind: 'parenthesize' }],
    ['Ctrl+l', { kind: 'clear' }],
    ['Ctrl+L', { kind: 'clear' }],
    ['Ctrl+Backspace', { kind: 'clear' }],
    ['Ctrl+Enter', { kind: 'calculate-copy' }],
    ['Meta+Enter', { kind: 'calculate-copy' }],
    ['Ctrl+c', { kind: 'copy-result' }],
    ['Ctrl+Shift+A', { kind: 'insert-ans' }],
    ['Meta+Shift+a', { kind: 'insert-ans' }],
    // The keypad's chords: Alt the glyph above a key, Mod the one below.
    ['Alt+7', { kind: 'insert', text: 'sin(' }],
    ['Ctrl+7', { kind: 'insert', text: 'asin(' }],
    ['Alt+1', { kind: 'insert', text: '(' }],
    ['Alt+2', { kind: 'insert', text: ')' }],
    ['Alt+0', { kind: 'insert', text: '00' }],
    ['Ctrl+0', { kind: 'insert', text: '000' }],
    ['Ctrl+4', { kind: 'insert', text: 'exp(' }],
    ['Alt+3', { kind: 'percent' }],
    // A Mac keyboard's Option layer types another character; the physical key decides.
    ['Alt+¶@Digit7', { kind: 'insert', text: 'sin(' }],
  ])('%s gives %j', (chord, command) => {
    expect(widgetCommandForKey(press(chord), false)).toEqual(command);
  });

  it.each([
    'F1+Shift',
    'Shift+F1',
    'Ctrl+F1',
    'Enter',
    'Escape',
    'ArrowUp',
    '7',
    'Ctrl+1', // its lower glyph belongs to the main window's shortcuts
    'Ctrl+Shift+9',
    'Ctrl+Alt+7',
    'Ctrl+Alt+l',
    'Ctrl+Shift+l',
    'Alt+Shift+a',
    'Ctrl+a',
    'Ctrl+v',
    'Alt+=', // "=" is the keypad's calculate key, no glyph
  ])('%s keeps its default', (chord) => {
    expect(widgetCommandForKey(press(chord), false)).toBeUndefined();
  });

  it('leaves Mod+C to copy a selection in the field', () => {
    expect(widgetCommandForKey(press('Ctrl+c'), true)).toBeUndefined();
    expect(widgetCommandForKey(press('Ctrl+9'), true)).toEqual({ kind: 'parenthesize' });
  });
});
