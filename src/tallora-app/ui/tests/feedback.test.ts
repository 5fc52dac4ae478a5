import { describe, expect, it, vi } from 'vitest';
import { bindKeyActivation, createFeedback, isCommandSound, type Feedback } from '../src/feedback';

describe('isCommandSound', () => {
  it.each([
    ['clear', true],
    ['clear-all', true],
    ['parenthesize', true],
    ['memory-add', true],
    ['memory-', true],
    ['clear-input', false],
    ['calculate', false],
    ['xmemory-add', false],
  ])('%s: %s', (action, sounds) => {
    expect(isCommandSound(action)).toBe(sounds);
  });
});

describe('createFeedback', () => {
  it('reads the preferences at every action', () => {
    let keySound = false;
    const feedback = createFeedback(() => ({ keySound }));
    expect(feedback.action('calculate', 'keyboard')).toBeUndefined();
    keySound = true;
    expect(feedback.action('calculate', 'keyboard')).toBe('equals');
  });
});

describe('bindKeyActivation', () => {
  it('sounds clicks inside keys until removed', () => {
    document.body.innerHTML = '<button data-action="clear"><span id="label">C</span></button><p id="plain">x</p>';
    const action = vi.fn<Feedback['action']>();
    const remove = bindKeyActivation(document, { action });

    document.getElementById('label')!.click();
    document.getElementById('plain')!.click();
    expect(action.mock.calls).toEqual([['clear', 'activation']]);

    remove();
    document.getElementById('label')!.click();
    expect(action).toHaveBeenCalledTimes(1);
  });
});
