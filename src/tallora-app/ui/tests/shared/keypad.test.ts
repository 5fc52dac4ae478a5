import { describe, expect, it } from 'vitest';
import { keypadInsertText } from '../../src/shared/key-actions';
import {
  keyForSwipeAction,
  mainKeys,
  memoryKeys,
  phoneFunctionKeys,
  phoneUtilityKeys,
  scientificKeys,
} from '../../src/shared/keypad';

describe('key tables', () => {
  it('have the rows and sizes the pages draw', () => {
    expect(mainKeys.map((key) => key.area)).toEqual([
      'k7',
      'k8',
      'k9',
      'kdiv',
      'ksqrt',
      'kpi',
      'k4',
      'k5',
      'k6',
      'kmul',
      'ksqr',
      'kpow',
      'k1',
      'k2',
      'k3',
      'ksub',
      'klog',
      'kln',
      'k0',
      'kdot',
      'kadd',
      'keq',
    ]);
    expect([memoryKeys, phoneUtilityKeys, phoneFunctionKeys, scientificKeys].map((row) => row.length)).toEqual([
      10, 6, 6, 9,
    ]);
  });

  it('give every insertion action its text and every named action none', () => {
    for (const key of [...mainKeys, ...memoryKeys, ...phoneUtilityKeys, ...phoneFunctionKeys, ...scientificKeys]) {
      for (const action of [key.action, key.swipeUpAction, key.swipeDownAction]) {
        if (action === undefined) continue;
        const named = /^[a-z]+(-[a-z]+)+$|^(calculate|square|percent|reciprocal|sign|backspace|parenthesize)$/.test(
          action,
        );
        expect(keypadInsertText(action) === undefined, action).toBe(named);
      }
    }
  });

  it('finds the key a chord stands for', () => {
    expect(keyForSwipeAction('asin(')?.action).toBe('7');
    expect(keyForSwipeAction('parenthesize')?.action).toBe('.');
    expect(keyForSwipeAction('clear-result')?.action).toBe('calculate');
    expect(keyForSwipeAction('sin')).toBeUndefined();
  });
});
