// Fits the key rows of each pad stack to its height: when the rows at the style sheet's size
// and their gaps do not fit, the rows shrink (never below 24 px) so that the keypad does not
// scroll while there is room to shrink. Also tells the style sheet how tall the keys came out.
import { pageSignal } from '../shared/page-signal';

/** The smallest row the fitting sets. */
export const MIN_ROW = 24;
/** Keys lower than this are compact. */
const COMPACT_KEY = 38;
/** How many passes in a row may follow one request while a stack still overflows. */
const MAX_RERUNS = 3;

/** One displayed child of a pad stack, as measured. */
export interface PadRow {
  /** The number of tracks of its grid rows, or null when it has none. */
  gridRows: number | null;
  height: number;
  rowGap: number;
}

export interface RowCount {
  rows: number;
  /** The room all gaps between the rows take, in px. */
  gaps: number;
}

/**
 * Rows and gaps of a stack's children, a child without grid rows counted as its height (plus
 * one gap) over `estimate` (plus one gap); the stack's own gap lies between counted children.
 */
export function countRows(children: readonly PadRow[], stackGap: number, estimate: number): RowCount {
  let rows = 0;
  let gaps = 0;
  let counted = 0;
  for (const child of children) {
    const own = child.gridRows ?? Math.round((child.height + child.rowGap) / (estimate + child.rowGap));
    if (own <= 0) continue;
    rows += own;
    gaps += (own - 1) * child.rowGap;
    counted++;
  }
  return { rows, gaps: gaps + Math.max(0, counted - 1) * stackGap };
}

/**
 * The row size that fits `count` into `available` px, within 24 px and `preferred`; null when
 * rows of `preferred` fit already (1 px of rounding allowed).
 */
export function fittedSize(available: number, count: RowCount, preferred: number): number | null {
  if (count.rows === 0 || count.rows * preferred + count.gaps <= available + 1) return null;
  return Math.min(preferred, Math.max(MIN_ROW, Math.floor((available - count.gaps) / count.rows)));
}

/** A pad stack as the fitting sees it; every call measures afresh, since each size set moves the layout. */
export interface PadStackLayout {
  /** Removes the size set before and answers the style sheet's own, or null when it has none. */
  preferredSize(): number | null;
  /** The content height: client height less the vertical padding. */
  availableHeight(): number;
  rowGap(): number;
  /** The displayed children. */
  rows(): PadRow[];
  /** The content is more than 1 px taller than the stack. */
  overflows(): boolean;
  setSize(size: number): void;
}

/** Fits one stack; answers the size set, or null when the style sheet's own fits. */
export function fitStack(stack: PadStackLayout): number | null {
  const preferred = stack.preferredSize();
  if (preferred === null) return null;
  const available = stack.availableHeight();
  const gap = stack.rowGap();
  let size = fittedSize(available, countRows(stack.rows(), gap, preferred), preferred);
  if (size !== null) stack.setSize(size);
  // The rows were counted at the preferred size; counted again at the size now set, they
  // may come out different (a wrapped row), so look twice more while the stack overflows.
  for (let again = 0; again < 2 && stack.overflows(); again++) {
    const current = size ?? preferred;
    const next = fittedSize(available, countRows(stack.rows(), gap, current), current);
    if (next === null || next >= current) break;
    size = next;
    stack.setSize(size);
  }
  return size;
}

const px = (value: string): number => Number.parseFloat(value) || 0;

/** The number of tracks in a computed grid-template-rows value ("none" has none). */
export function trackCount(template: string): number | null {
  if (!template || template === 'none') return null;
  const tracks = template
    .replace(/\[[^\]]*\]/g, ' ')
    .trim()
    .split(/\s+/)
    .filter(Boolean);
  return tracks.length > 0 ? tracks.length : null;
}

function domLayout(stack: HTMLElement, view: Window): PadStackLayout {
  const style = (element: Element): CSSStyleDeclaration => view.getComputedStyle(element);
  return {
    preferredSize() {
      stack.style.removeProperty('--control-min');
      const size = Number.parseFloat(style(stack).getPropertyValue('--control-min'));
      return Number.isFinite(size) && size > 0 ? size : null;
    },
    availableHeight() {
      const own = style(stack);
      return stack.clientHeight - px(own.paddingTop) - px(own.paddingBottom);
    },
    rowGap: () => px(style(stack).rowGap),
    rows() {
      return [...stack.children].flatMap((child) => {
        const own = style(child);
        const height = child.getBoundingClientRect().height;
        // A collapsed row (the scientific drawer outside its mode) takes no room.
        if (own.display === 'none' || height <= 0) return [];
        return [{ gridRows: trackCount(own.gridTemplateRows), height, rowGap: px(own.rowGap) }];
      });
    },
    overflows: () => stack.scrollHeight > stack.clientHeight + 1,
    setSize: (size) => stack.style.setProperty('--control-min', `${size}px`),
  };
}

/** Writes the height of the stack's first key and whether the stack still overflows. */
function markKeys(stack: HTMLElement): void {
  const key = stack.querySelector('.key');
  const height = key ? key.getBoundingClientRect().height : 0;
  if (height > 0) stack.style.setProperty('--key-h', `${Math.round(height)}px`);
  if (height > 0 && height < COMPACT_KEY) stack.dataset.compact = 'true';
  else stack.removeAttribute('data-compact');
  if (stack.scrollHeight > stack.clientHeight + 1) stack.dataset.padOverflows = 'true';
  else stack.removeAttribute('data-pad-overflows');
}

export interface PadFitting {
  /** Asks for a fitting pass in the next animation frame: on every state change. */
  fitPadStacks(): void;
  remove(): void;
}

/**
 * Fits the stacks under `root` matching `selector` whenever one of them or a child resizes, a
 * stack's max-height transition ends, or `fitPadStacks` is called; `afterPass` runs after each
 * pass. On a coarse pointer the rows keep the style sheet's size and only the keys are measured.
 */
export function installPadFitting(
  root: ParentNode,
  selector: string,
  afterPass: () => void,
  view: Window = window,
): PadFitting {
  const stacks = [...root.querySelectorAll<HTMLElement>(selector)];
  const sizing = !(view.matchMedia?.('(pointer: coarse)').matches ?? false);
  let frame: number | null = null;
  let running = false;
  let reruns = 0;

  const request = (): void => {
    if (running || frame !== null) return;
    frame = view.requestAnimationFrame(pass);
  };

  const pass = (): void => {
    frame = null;
    running = true;
    let again = false;
    try {
      for (const stack of stacks) {
        const layout = domLayout(stack, view);
        const size = sizing ? fitStack(layout) : null;
        markKeys(stack);
        if (sizing && layout.overflows() && (size === null || size > MIN_ROW)) again = true;
      }
      afterPass();
    } finally {
      running = false;
    }
    if (again && reruns < MAX_RERUNS) {
      reruns++;
      request();
    } else {
      reruns = 0;
    }
  };

  const onTransitionEnd = (event: TransitionEvent): void => {
    if (event.propertyName === 'max-height' && stacks.includes(event.target as HTMLElement)) request();
  };
  const resizes = typeof ResizeObserver === 'function' ? new ResizeObserver(request) : null;
  for (const stack of stacks) {
    resizes?.observe(stack);
    for (const child of stack.children) resizes?.observe(child);
    stack.addEventListener('transitionend', onTransitionEnd, { signal: pageSignal() });
  }

  return {
    fitPadStacks() {
      reruns = 0;
      request();
    },
    remove() {
      resizes?.disconnect();
      for (const stack of stacks) stack.removeEventListener('transitionend', onTransitionEnd);
      if (frame !== null) view.cancelAnimationFrame(frame);
      frame = null;
    },
  };
}
