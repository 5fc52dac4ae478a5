import { describe, expect, it } from 'vitest';
import { fadeMarks, installScrollFades } from '../../src/main-window/scroll-fades';

describe('fadeMarks', () => {
  it.each([
    ['fits', 200, 200, 0, false, false],
    ['overflows by only 2 px', 202, 200, 0, false, false],
    ['at the top', 500, 200, 0, false, true],
    ['scrolled 2 px', 500, 200, 2, false, true],
    ['in the middle', 500, 200, 150, true, true],
    ['2 px from the bottom', 500, 200, 298, true, false],
    ['at the bottom', 500, 200, 300, true, false],
  ])('%s', (_, scrollHeight, clientHeight, scrollTop, top, bottom) => {
    expect(fadeMarks({ scrollHeight, clientHeight, scrollTop })).toEqual({ top, bottom });
  });
});

describe('installScrollFades', () => {
  function area(element: HTMLElement, scrollHeight: number, clientHeight: number): void {
    Object.defineProperty(element, 'scrollHeight', { configurable: true, value: scrollHeight });
    Object.defineProperty(element, 'clientHeight', { configurable: true, value: clientHeight });
  }

  it('marks every matching area at once and again on its own scroll', () => {
    document.body.innerHTML = '<ol id="list"></ol><div class="pad-stack" id="pad"></div><div id="other"></div>';
    const list = document.getElementById('list')!;
    const pad = document.getElementById('pad')!;
    area(list, 600, 200);
    area(pad, 100, 100);
    const fades = installScrollFades(document, ['#list', '.pad-stack']);
    expect([list.className, list.dataset.fadeTop, list.dataset.fadeBottom]).toEqual(['scroll-fade', 'false', 'true']);
    expect([pad.dataset.fadeTop, pad.dataset.fadeBottom]).toEqual(['false', 'false']);
    expect(document.getElementById('other')!.dataset.fadeTop).toBeUndefined();

    list.scrollTop = 400;
    list.dispatchEvent(new Event('scroll'));
    expect([list.dataset.fadeTop, list.dataset.fadeBottom]).toEqual(['true', 'false']);

    area(pad, 300, 100);
    fades.updateScrollFades();
    expect(pad.dataset.fadeBottom).toBe('true');

    fades.remove();
    list.scrollTop = 0;
    list.dispatchEvent(new Event('scroll'));
    expect(list.dataset.fadeTop).toBe('true');
  });
});
