import { describe, expect, it } from 'vitest';
import { pastedLine, type PastedLine } from '../../src/shared/pasted-line';

describe('pastedLine', () => {
  it.each<[string, PastedLine]>([
    ['12+3', { kind: 'line', text: '12+3' }],
    ['', { kind: 'line', text: '' }],
    [' 1 234,5 ', { kind: 'line', text: ' 1 234,5 ' }],
    // Blank lines around the one line go, whatever their breaks and blanks.
    ['12\n', { kind: 'line', text: '12' }],
    ['\n12\n\n', { kind: 'line', text: '12' }],
    ['\r\n  \t\r\n 2*3 \r\n \u00a0\r\n', { kind: 'line', text: ' 2*3 ' }],
    ['\u20286\u2029', { kind: 'line', text: '6' }],
    ['\n \n\t\n', { kind: 'line', text: '' }],
    // Lines with text on both sides of a break: refused, never joined.
    ['1+2\n3+4\n', { kind: 'several-lines' }],
    ['1+2\r3+4', { kind: 'several-lines' }],
    ['\n1\n\n2\n', { kind: 'several-lines' }],
    ['Hello, world.\nSecond line, with commas.', { kind: 'several-lines' }],
  ])('%j', (text, expected) => {
    expect(pastedLine(text)).toEqual(expected);
  });
});
