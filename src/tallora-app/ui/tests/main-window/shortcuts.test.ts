import { describe, expect, it } from 'vitest';
import { plainKeyAction, shortcutAction } from '../../src/main-window/shortcuts';
import type { KeyInput } from '../../src/shared/key-actions';
import { press } from '../support/key-input';

describe('shortcutAction', () => {
  it.each<[KeyInput, string | undefined]>([
    [press('F1'), 'show-shortcuts'],
    [press('F1', 'shift'), undefined],
    [press('9', 'ctrl'), 'parenthesize'],
    [press('.', 'meta'), 'parenthesize'],
    [press(',', 'ctrl'), 'show-settings'],
    [press('l', 'ctrl'), 'clear'],
    [press('L', 'ctrl shift'), 'clear-all'],
    [press('1', 'ctrl'), 'mode-basic'],
    [press('3', 'meta'), 'mode-line'],
    [press('4', 'ctrl'), undefined],
    [press('(', 'ctrl shift', 'Digit9'), undefined],
    [press('Y', 'ctrl shift'), 'copy-line'],
    [press('T', 'ctrl shift'), 'toggle-theme'],
    [press('=', 'ctrl alt'), 'memory-add'],
    [press('≠', 'meta alt', 'Equal'), 'memory-add'],
    [press('+', 'ctrl alt shift', 'Equal'), 'memory-add'],
    [press('=', 'ctrl alt shift', 'Equal'), undefined],
    [press('-', 'ctrl alt'), 'memory-subtract'],
    [press('t', 'ctrl alt'), 'toggle-tools'],
    [press('b', 'ctrl'), 'toggle-tools'],
    [press('c', 'ctrl meta'), 'copy-result'],
    [press('c', 'meta'), undefined],
    [press('c', 'ctrl meta shift'), undefined],
    [press('s', 'ctrl alt shift'), undefined],
    [press('l'), undefined],
  ])('%j gives %s', (event, action) => {
    expect(shortcutAction(event)).toBe(action);
  });
});

describe('plainKeyAction', () => {
  it.each([
    ['Enter', 'calculate'],
    ['=', 'calculate'],
    ['Escape', 'clear'],
    ['Backspace', 'backspace'],
    ['Delete', undefined],
  ])('plain key %s gives %s', (key, action) => {
    expect(plainKeyAction(key)).toBe(action);
  });
});
