// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { modeForKey, modeStatusText } from '../../src/main-window/modes';
import type { Mode } from '../../src/shared/preferences-model';

describe('modes', () => {
  it('names each mode on the status line', () => {
    expect(['basic', 'scientific', 'line', 'grid'].map(modeStatusText)).toEqual([
      'Basic mode',
      'Scientific mode',
      'Line mode',
      'Basic mode',
    ]);
  });

  it.each<[Mode, string, Mode | undefined]>([
    ['basic', 'ArrowRight', 'scientific'],
    ['line', 'ArrowDown', 'basic'],
    ['basic', 'ArrowLeft', 'line'],
    ['scientific', 'ArrowUp', 'basic'],
    ['line', 'Home', 'basic'],
    ['basic', 'End', 'line'],
    ['basic', 'Enter', undefined],
  ])('%s with %s gives %s', (mode, key, next) => {
    expect(modeForKey(mode, key)).toBe(next);
  });
});
