import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  countRows,
  fitStack,
  fittedSize,
  installPadFitting,
  trackCount,
  type PadRow,
  type PadStackLayout,
} from '../../src/main-window/pad-fitting';

describe('countRows', () => {
  const grid = (gridRows: number, rowGap: number, height = 0): PadRow => ({ gridRows, height, rowGap });
  const flow = (height: number, rowGap: number): PadRow => ({ gridRows: null, height, rowGap });

  it.each<[string, PadRow[], number, number, { rows: number; gaps: number }]>([
    ['the keypad alone: 4 rows, 3 gaps', [grid(4, 8)], 8, 44, { rows: 4, gaps: 24 }],
    ['memory row over keypad: one stack gap between', [grid(1, 6), grid(4, 6)], 10, 36, { rows: 5, gaps: 28 }],
    ['a row without grid rows, one row high', [flow(44, 8)], 8, 44, { rows: 1, gaps: 0 }],
    ['a wrapped row without grid rows', [flow(96, 8)], 8, 44, { rows: 2, gaps: 8 }],
    ['a row measured at a smaller estimate', [flow(96, 8)], 8, 30, { rows: 3, gaps: 16 }],
    [
      'an empty row counts for nothing, and gets no gap',
      [grid(4, 8), flow(0, 8), grid(2, 4)],
      8,
      44,
      { rows: 6, gaps: 24 + 4 + 8 },
    ],
  ])('%s', (_, children, stackGap, estimate, expected) => {
    expect(countRows(children, stackGap, estimate)).toEqual(expected);
  });
});

describe('fittedSize', () => {
  it.each<[string, number, { rows: number; gaps: number }, number, number | null]>([
    ['4 rows of 44 and 3 gaps of 8 in 180 px', 180, { rows: 4, gaps: 24 }, 44, 39],
    ['the same in 200 px: fits exactly', 200, { rows: 4, gaps: 24 }, 44, null],
    ['1 px over still fits', 199, { rows: 4, gaps: 24 }, 44, null],
    ['2 px over shrinks', 198, { rows: 4, gaps: 24 }, 44, 43],
    ['never below 24 px', 100, { rows: 4, gaps: 24 }, 44, 24],
    ['five rows under a 36 px sheet size', 150, { rows: 5, gaps: 28 }, 36, 24],
    ['nothing to count', 10, { rows: 0, gaps: 0 }, 44, null],
  ])('%s', (_, available, count, preferred, expected) => {
    expect(fittedSize(available, count, preferred)).toBe(expected);
  });
});

/**
 * A stack laid out the way the browser would: grid children of a fixed number of tracks at the
 * current size, and flow children whose height the model computes from the current size.
 */
class ModelStack implements PadStackLayout {
  size: number | null = null;
  readonly sizes: number[] = [];
  constructor(
    private readonly sheet: number,
    private readonly available: number,
    private readonly gap: number,
    private readonly children: ((size: number) => PadRow)[],
  ) {}
  private current(): number {
    return this.size ?? this.sheet;
  }
  private content(): number {
    const rows = this.children.map((child) => child(this.current()));
    return rows.reduce((sum, row) => sum + row.height, 0) + this.gap * Math.max(0, rows.length - 1);
  }
  preferredSize(): number {
    this.size = null;
    return this.sheet;
  }
  availableHeight(): number {
    return this.available;
  }
  rowGap(): number {
    return this.gap;
  }
  rows(): PadRow[] {
    return this.children.map((child) => child(this.current()));
  }
  overflows(): boolean {
    return this.content() > this.available + 1;
  }
  setSize(size: number): void {
    this.size = size;
    this.sizes.push(size);
  }
}

const gridRow =
  (tracks: number, rowGap: number) =>
  (size: number): PadRow => ({ gridRows: tracks, height: tracks * size + (tracks - 1) * rowGap, rowGap });
/** A row of flowing keys that wraps onto a second line once keys are smaller than `wrapBelow`. */
const wrappingRow =
  (wrapBelow: number, rowGap: number) =>
  (size: number): PadRow => ({ gridRows: null, height: size < wrapBelow ? 2 * size + rowGap : size, rowGap });

describe('fitStack', () => {
  it('leaves the sheet size when the rows fit', () => {
    const stack = new ModelStack(36, 314, 6, [gridRow(1, 6), gridRow(4, 6)]);
    expect(fitStack(stack)).toBeNull();
    expect(stack.sizes).toEqual([]);
  });

  it('shrinks the keypad rows into a short window', () => {
    // 4 × 44 + 3 × 8 = 200 px do not fit in 180: (180 − 24) / 4 = 39.
    const stack = new ModelStack(44, 180, 8, [gridRow(4, 8)]);
    expect(fitStack(stack)).toBe(39);
    expect(stack.overflows()).toBe(false);
  });

  it('shrinks memory row and keypad together, with the stack gap between them', () => {
    // 5 rows, gaps 3 × 6 + 6 = 24: (230 − 24) / 5 = 41.2, rounded down.
    const stack = new ModelStack(44, 230, 6, [gridRow(1, 6), gridRow(4, 6)]);
    expect(fitStack(stack)).toBe(41);
  });

  it('counts again when the smaller keys wrap a row, and shrinks once more', () => {
    // At 44 px: 5 rows, gaps 24 + 8 = 32, (200 − 32) / 5 = 33. At 33 px the flowing row wraps
    // into two lines, the stack overflows, and a recount at 33 gives 6 rows: (200 − 40) / 6 = 26.
    const stack = new ModelStack(44, 200, 8, [gridRow(4, 8), wrappingRow(40, 8)]);
    expect(fitStack(stack)).toBe(26);
    expect(stack.sizes).toEqual([33, 26]);
    expect(stack.overflows()).toBe(false);
  });

  it('stays at 24 px when even that overflows, and looks again at most twice', () => {
    const stack = new ModelStack(44, 100, 8, [gridRow(4, 8), wrappingRow(40, 8)]);
    expect(fitStack(stack)).toBe(24);
    expect(stack.overflows()).toBe(true);
    expect(stack.sizes.length).toBeLessThanOrEqual(3);

    const growing = new ModelStack(44, 150, 8, [(size) => ({ gridRows: null, height: 1000 - size, rowGap: 0 })]);
    fitStack(growing);
    expect(growing.sizes.length).toBeLessThanOrEqual(3);
  });
});

describe('trackCount', () => {
  it.each([
    ['none', null],
    ['', null],
    ['44px 44px 44px 44px', 4],
    ['[top] 40px [mid] 40px [end]', 2],
    ['0px', 1],
  ])('%j: %s', (template, count) => {
    expect(trackCount(template)).toBe(count);
  });
});

describe('installPadFitting', () => {
  afterEach(() => {
    document.body.innerHTML = '';
  });

  /**
   * A page whose layout the test describes: one pad stack of `clientHeight` px (8 px padding
   * top and bottom, 6 px gap) holding a keypad of four 6-px-gap grid rows at the current
   * `--control-min`, which the sheet sets to `sheet` px.
   */
  function page(options: { clientHeight: number; sheet: number; coarse?: boolean; unfitted?: number }) {
    document.body.innerHTML =
      '<div class="pad-stack" id="stack"><div id="keypad"><button class="key" id="first">7</button></div></div>';
    const stack = document.getElementById('stack')!;
    const keypad = document.getElementById('keypad')!;
    const size = (): number => Number.parseFloat(stack.style.getPropertyValue('--control-min')) || options.sheet;
    const keypadHeight = (): number => 4 * size() + 18;
    Object.defineProperty(stack, 'clientHeight', { get: () => options.clientHeight });
    // `unfitted` is content the rows do not account for.
    Object.defineProperty(stack, 'scrollHeight', {
      get: () => Math.max(options.clientHeight, keypadHeight() + 16 + (options.unfitted ?? 0)),
    });
    keypad.getBoundingClientRect = () => ({ height: keypadHeight() }) as DOMRect;
    document.getElementById('first')!.getBoundingClientRect = () => ({ height: size() }) as DOMRect;
    const frames: FrameRequestCallback[] = [];
    const styles = new Map<Element, Partial<CSSStyleDeclaration>>([
      [
        stack,
        {
          paddingTop: '8px',
          paddingBottom: '8px',
          rowGap: '6px',
          display: 'flex',
          gridTemplateRows: 'none',
          getPropertyValue: (name: string) => (name === '--control-min' ? ` ${options.sheet}px` : ''),
        },
      ],
      [
        keypad,
        {
          display: 'grid',
          rowGap: '6px',
          get gridTemplateRows() {
            return `${size()}px ${size()}px ${size()}px ${size()}px`;
          },
        },
      ],
    ]);
    const view = {
      getComputedStyle: (element: Element) => styles.get(element) as CSSStyleDeclaration,
      requestAnimationFrame: (callback: FrameRequestCallback) => frames.push(callback),
      cancelAnimationFrame: vi.fn(),
      matchMedia: (query: string) => ({ matches: query === '(pointer: coarse)' && !!options.coarse }),
    } as unknown as Window;
    const afterPass = vi.fn();
    const fitting = installPadFitting(document, '.pad-stack', afterPass, view);
    /** Runs the animation frames asked for so far; answers how many ran. */
    const runFrames = (): number => {
      const due = frames.splice(0);
      due.forEach((callback) => callback(0));
      return due.length;
    };
    return { stack, fitting, afterPass, runFrames };
  }

  it('coalesces requests into one pass in the next frame, then runs the callback', () => {
    const { stack, fitting, afterPass, runFrames } = page({ clientHeight: 166, sheet: 44 });
    fitting.fitPadStacks();
    fitting.fitPadStacks();
    expect(runFrames()).toBe(1);
    // (150 − 18) / 4 = 33.
    expect(stack.style.getPropertyValue('--control-min')).toBe('33px');
    expect([stack.style.getPropertyValue('--key-h'), stack.dataset.compact, stack.dataset.padOverflows]).toEqual([
      '33px',
      'true',
      undefined,
    ]);
    expect(afterPass).toHaveBeenCalledTimes(1);
    expect(runFrames()).toBe(0);
  });

  it('removes its size once the window grows again', () => {
    const height = { value: 166 };
    const { stack, fitting, runFrames } = page({
      get clientHeight() {
        return height.value;
      },
      sheet: 44,
    } as { clientHeight: number; sheet: number });
    fitting.fitPadStacks();
    runFrames();
    height.value = 400;
    fitting.fitPadStacks();
    runFrames();
    expect(stack.style.getPropertyValue('--control-min')).toBe('');
    expect([stack.style.getPropertyValue('--key-h'), stack.dataset.compact]).toEqual(['44px', undefined]);
  });

  it('marks a stack that overflows even at 24 px, and then stops', () => {
    const { stack, fitting, afterPass, runFrames } = page({ clientHeight: 60, sheet: 44 });
    fitting.fitPadStacks();
    runFrames();
    expect(stack.style.getPropertyValue('--control-min')).toBe('24px');
    expect(stack.dataset.padOverflows).toBe('true');
    // At 24 px nothing is left to shrink: no further frame.
    expect(runFrames()).toBe(0);
    expect(afterPass).toHaveBeenCalledTimes(1);
  });

  it('tries again while a stack overflows above 24 px, at most three frames in a row', () => {
    const { fitting, afterPass, runFrames } = page({ clientHeight: 166, sheet: 44, unfitted: 50 });
    fitting.fitPadStacks();
    const frames = [runFrames(), runFrames(), runFrames(), runFrames(), runFrames()];
    expect(frames).toEqual([1, 1, 1, 1, 0]);
    expect(afterPass).toHaveBeenCalledTimes(4);
    fitting.fitPadStacks();
    expect(runFrames()).toBe(1);
  });

  it('never sizes the rows for a coarse pointer, but still measures the keys', () => {
    const { stack, fitting, runFrames } = page({ clientHeight: 166, sheet: 36, coarse: true });
    fitting.fitPadStacks();
    runFrames();
    expect(stack.style.getPropertyValue('--control-min')).toBe('');
    expect([stack.style.getPropertyValue('--key-h'), stack.dataset.compact, stack.dataset.padOverflows]).toEqual([
      '36px',
      'true',
      'true',
    ]);
  });

  it('asks for a pass when a stack ends a max-height transition, not for other transitions', () => {
    const { stack, runFrames } = page({ clientHeight: 400, sheet: 44 });
    const transition = (propertyName: string): void => {
      const event = new Event('transitionend');
      Object.defineProperty(event, 'propertyName', { value: propertyName });
      stack.dispatchEvent(event);
    };
    transition('opacity');
    expect(runFrames()).toBe(0);
    transition('max-height');
    expect(runFrames()).toBe(1);
  });
});
