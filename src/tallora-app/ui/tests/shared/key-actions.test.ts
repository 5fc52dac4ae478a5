import { describe, expect, it } from 'vitest';
import { glyphChordAction, keyGlyph, keypadInsertText, type KeyInput } from '../../src/shared/key-actions';
import { press } from '../support/key-input';

describe('keyGlyph', () => {
  it.each<[KeyInput, string]>([
    [press('7', '', 'Digit7'), '7'],
    [press('¶', 'alt', 'Digit7'), '7'],
    [press('≠', 'alt', 'Equal'), '='],
    [press('¡', 'alt', 'Numpad1'), '1'],
    [press('å', 'alt', 'KeyA'), 'a'],
    [press('≤', 'alt', 'Comma'), ','],
    [press('…', 'alt', 'Semicolon'), '…'],
    [press('¶', 'alt', ''), '¶'],
    [press('é', '', 'Digit2'), 'é'],
    [press('7', 'alt', 'Digit7'), '7'],
  ])('%j gives %s', (event, glyph) => {
    expect(keyGlyph(event)).toBe(glyph);
  });
});

describe('glyphChordAction', () => {
  it.each<[KeyInput, string | undefined]>([
    [press('7', 'alt'), 'sin('],
    [press('¶', 'alt', 'Digit7'), 'sin('],
    [press('7', 'ctrl'), 'asin('],
    [press('4', 'ctrl'), 'exp('],
    [press('0', 'alt'), '00'],
    [press('0', 'meta'), '000'],
    [press('3', 'alt'), 'percent'],
    [press('3', 'ctrl'), undefined],
    [press('1', 'ctrl'), undefined],
    [press('.', 'ctrl'), 'parenthesize'],
    [press('+', 'alt'), undefined],
    [press('7', 'alt shift'), undefined],
    [press('7', 'ctrl alt'), undefined],
    [press('7'), undefined],
  ])('%j gives %s', (event, action) => {
    expect(glyphChordAction(event)).toBe(action);
  });
});

describe('keypadInsertText', () => {
  it.each([
    ['7', '7'],
    ['000', '000'],
    ['*', '×'],
    ['×', '×'],
    ['10^', '10^'],
    ['sqrt(', 'sqrt('],
    ['calculate', undefined],
    ['memory-add', undefined],
    ['7a', undefined],
  ])('%s inserts %s', (action, text) => {
    expect(keypadInsertText(action)).toBe(text);
  });
});
