import { describe, expect, it } from 'vitest';
import { renderKeys } from '../../../src/main-window/calculator/key-markup';
import { mainKeys, memoryKeys, phoneFunctionKeys } from '../../../src/shared/keypad';

function rendered(markup: string): HTMLButtonElement[] {
  const holder = document.createElement('div');
  holder.innerHTML = markup;
  return [...holder.querySelectorAll('button')];
}

describe('renderKeys', () => {
  it('draws a key with its alternates, classes and names', () => {
    const [seven] = rendered(renderKeys(mainKeys.slice(0, 1), 'key'));
    expect(seven!.outerHTML).toBe(
      '<button type="button" class="key number area-k7" data-action="7" data-swipe-up-action="sin(" ' +
        'data-swipe-down-action="asin(" aria-label="7">' +
        '<span class="swipe-label swipe-up">sin</span><span class="key-label">7</span>' +
        '<span class="swipe-label swipe-down">asin</span><span class="key-echo" aria-hidden="true">7</span></button>',
    );
  });

  it('marks the keys whose Ctrl chord is a shortcut', () => {
    const reserved = rendered(renderKeys(mainKeys, 'key'))
      .filter((button) => button.dataset.chordReserved === 'true')
      .map((button) => button.dataset.action);
    expect(reserved).toEqual(['9', '1', '2', '3']);
  });

  it('names keys without markup, and echoes only keys with alternates', () => {
    const buttons = rendered(renderKeys(memoryKeys, 'pad-key'));
    expect(buttons.map((button) => button.getAttribute('aria-label'))).toEqual([
      'All clear',
      'Memory clear',
      'Memory add',
      'Memory subtract',
      'Memory recall',
      'Percent',
      'Toggle sign',
      '(',
      ')',
      'Backspace',
    ]);
    expect(buttons[0]!.title).toBe('All clear: input, answer and memory. History is kept.');
    expect(buttons[0]!.className).toBe('pad-key');
    expect(buttons.some((button) => button.querySelector('.key-echo'))).toBe(false);
    expect(buttons[9]!.querySelector('.key-label svg.icon')).not.toBeNull();
    const functions = rendered(renderKeys(phoneFunctionKeys, 'pad-key function'));
    expect(functions[1]!.getAttribute('aria-label')).toBe('Square');
    expect(functions[1]!.querySelector('.key-label')!.innerHTML).toBe('x<sup>2</sup>');
    const [log] = rendered(renderKeys([{ label: '<b>log</b>', action: 'log(' }], 'x'));
    expect(log!.getAttribute('aria-label')).toBe('log');
  });
});
