import { describe, expect, it } from 'vitest';
import { installTouchProbe, probeLine } from '../../src/main-window/touch-probe';
import { pointerEvent } from '../support/pointer';

describe('probeLine', () => {
  it.each([
    [
      'a pointer event',
      12.6,
      { type: 'pointerdown', pointerId: 3, pointerType: 'touch', clientX: 10.4, clientY: 20.6 },
      '[touchprobe] t=    13ms pointerdown action=7 id=3 type=touch x=10 y=21',
    ],
    ['a click', 1234567, { type: 'click', detail: 1 }, '[touchprobe] t=1234567ms click action=7 detail=1'],
    [
      'a touch end',
      0,
      { type: 'touchend', defaultPrevented: true },
      '[touchprobe] t=     0ms touchend action=7 defaultPrevented=true',
    ],
  ])('%s', (_, elapsed, event, line) => {
    expect(probeLine(elapsed, event, '7')).toBe(line);
  });
});

describe('installTouchProbe', () => {
  it('logs nothing without the flag', () => {
    const lines: string[] = [];
    document.body.innerHTML = '<div id="app"><button data-action="7">7</button></div>';
    installTouchProbe(document.getElementById('app')!, { search: '?soundDebug', log: (line) => lines.push(line) });
    document.querySelector('button')!.click();
    expect(lines).toEqual([]);
  });

  it('logs the events that reach a key once armed by the flag, until removed', () => {
    const lines: string[] = [];
    let clock = 100;
    document.body.innerHTML =
      '<div id="app"><button data-action="7"><span id="label">7</span></button><p id="p">x</p></div>';
    const remove = installTouchProbe(document.getElementById('app')!, {
      search: '?touchprobe',
      log: (line) => lines.push(line),
      now: () => clock,
    });
    clock = 142;
    document
      .getElementById('label')!
      .dispatchEvent(pointerEvent('pointerup', { pointerId: 2, clientX: 5, clientY: 6 }));
    document.getElementById('p')!.click();
    document.getElementById('label')!.click();
    remove();
    document.getElementById('label')!.click();
    expect(lines).toEqual([
      '[touchprobe] armed — tap, slide, swipe, then copy this log',
      '[touchprobe] t=    42ms pointerup action=7 id=2 type=mouse x=5 y=6',
      '[touchprobe] t=    42ms click action=7 detail=0',
    ]);
  });
});
