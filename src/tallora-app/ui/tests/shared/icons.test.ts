import { describe, expect, it } from 'vitest';
import { iconMarkup, type IconName } from '../../src/shared/icons';

describe('iconMarkup', () => {
  // The names the pages use; a name missing from the icon table fails to compile here.
  const ICON_NAMES: readonly IconName[] = [
    'stones',
    'leaf',
    'sigma',
    'cube',
    'search',
    'keyboard',
    'ruler',
    'gear',
    'collapse',
    'close',
    'history',
    'chevron',
    'copy',
    'check',
    'trash',
    'backspace',
    'sun',
    'moon',
    'half-circle',
    'alert',
    'info',
    'lock',
    'keypad',
    'wave',
    'document',
    'speaker',
    'speaker-off',
    'more-h',
    'more-v',
  ];
  it('draws 29 hidden icons on a 24 by 24 grid', () => {
    expect(ICON_NAMES).toHaveLength(29);
    for (const name of ICON_NAMES) {
      const holder = document.createElement('div');
      holder.innerHTML = iconMarkup(name);
      const svg = holder.firstElementChild!;
      expect(svg.tagName.toLowerCase(), name).toBe('svg');
      expect(svg.getAttribute('class')).toBe('icon');
      expect(svg.getAttribute('viewBox')).toBe('0 0 24 24');
      expect(svg.getAttribute('aria-hidden')).toBe('true');
      expect(svg.getAttribute('focusable')).toBe('false');
      expect(svg.children.length, name).toBeGreaterThan(0);
    }
    expect(iconMarkup('copy', 'small')).toMatch(/^<svg class="icon small" /);
  });
});
