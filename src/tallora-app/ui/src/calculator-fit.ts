// Shrinks the expression's and the result's type before their text wraps or overflows.
// Each trial scale costs the page a layout, so the first trial is the scale at which the text,
// measured once on a canvas, would just fit, and both texts are measured and tried together;
// the trials go on from there only for a text that does not fit.

const EDITING_SCALES = [1, 0.88, 0.76, 0.64, 0.54];
const COMMITTED_SCALES = [0.64, 0.54];
const RESULT_SCALES = [1, 0.86, 0.74, 0.62, 0.52, 0.44, 0.36];
const DEFAULT_MAX_LINES = 3;

let canvas: CanvasRenderingContext2D | null | undefined;

/** The width of `text` in one line at a font size of `size` px, or 0 when it cannot be told. */
function textWidth(text: string, style: CSSStyleDeclaration, size: number): number {
  canvas ??= document.createElement('canvas').getContext('2d');
  if (!canvas || text === '' || !(size > 0)) return 0;
  canvas.font = `${style.fontStyle} ${style.fontWeight} ${size}px ${style.fontFamily}`;
  return canvas.measureText(text).width;
}

function lineHeightOf(element: HTMLElement): number {
  const height = Number.parseFloat(getComputedStyle(element).lineHeight);
  return Number.isFinite(height) && height > 0 ? height : 0;
}

/** One text to fit: where its scale is written, its trial scales and when a trial fits. */
interface Fitting {
  /** The element that carries the scale property. */
  sizer: HTMLElement;
  property: '--expression-scale' | '--result-scale';
  /** The element holding the text. */
  text: HTMLElement;
  scales: readonly number[];
  /** The most lines the text may take. */
  lines: number;
  fits(): boolean;
  /** Runs once a scale is chosen. */
  done?(): void;
}

function scaleText(scale: number, fitting: Fitting): string {
  return fitting.property === '--result-scale' ? scale.toFixed(3) : String(scale);
}

/** The index of the first scale at which the text's one-line width needs at most its lines. */
function estimatedStart(fitting: Fitting): number {
  const style = getComputedStyle(fitting.text);
  const current = Number.parseFloat(fitting.sizer.style.getPropertyValue(fitting.property)) || 1;
  const full = textWidth(fitting.text.textContent ?? '', style, Number.parseFloat(style.fontSize) / current);
  const room = fitting.text.clientWidth;
  if (full === 0 || room === 0) return 0;
  const index = fitting.scales.findIndex((scale) => Math.ceil((scale * full) / room) <= fitting.lines);
  return index === -1 ? fitting.scales.length - 1 : index;
}

/** Fits every text: all are measured, then all tried, in one layout each while they fit. */
function fitAll(fittings: readonly Fitting[]): void {
  const starts = fittings.map(estimatedStart);
  let pending = fittings.map((fitting, i) => ({ fitting, index: starts[i]! }));
  while (pending.length > 0) {
    for (const { fitting, index } of pending) {
      fitting.sizer.style.setProperty(fitting.property, scaleText(fitting.scales[index]!, fitting));
    }
    // Every text is measured before any is touched again, so the trials share one layout.
    const tried = pending.map((trial) => ({ ...trial, settled: trial.fitting.fits() || trial.index === trial.fitting.scales.length - 1 }));
    for (const { fitting, settled } of tried) if (settled) fitting.done?.();
    pending = tried.filter(({ settled }) => !settled).map(({ fitting, index }) => ({ fitting, index: index + 1 }));
  }
}

/** How many lines the echo takes now. */
function echoLines(echo: HTMLElement): number {
  const height = lineHeightOf(echo);
  if (height === 0) return 1;
  return Math.max(1, Math.round(echo.scrollHeight / height));
}

function expressionFitting(box: HTMLElement, echo: HTMLElement, committed: boolean): Fitting {
  const declared = Number.parseInt(getComputedStyle(box).getPropertyValue('--expression-max-lines'), 10);
  const limit = declared > 0 ? declared : DEFAULT_MAX_LINES;
  return {
    sizer: box,
    property: '--expression-scale',
    text: echo,
    scales: committed ? COMMITTED_SCALES : EDITING_SCALES,
    lines: limit,
    fits: () => echoLines(echo) <= limit,
    // The box holds that many lines at the chosen size.
    done: () => {
      const height = lineHeightOf(echo);
      if (height > 0) box.style.maxHeight = `${limit * height}px`;
    },
  };
}

function resultFitting(result: HTMLElement): Fitting {
  return {
    sizer: result,
    property: '--result-scale',
    text: result,
    scales: RESULT_SCALES,
    lines: 1,
    // At most one and a half lines, and not cut off by a card shorter than that.
    fits: () => {
      const height = lineHeightOf(result);
      return height === 0 || (result.scrollHeight <= 1.5 * height && result.scrollHeight <= result.clientHeight + 1);
    },
  };
}

/** The texts to fit now: the expression's echo in its box, the result, or both. */
export interface DisplayFit {
  expression?: { box: HTMLElement; echo: HTMLElement; committed: boolean };
  result?: HTMLElement;
}

/**
 * The first scale at which the echo fits the box's line limit (the last when none fits), and
 * the first at which the result takes at most one and a half lines within its card.
 */
export function fitDisplay(fit: DisplayFit): void {
  const fittings: Fitting[] = [];
  if (fit.expression) fittings.push(expressionFitting(fit.expression.box, fit.expression.echo, fit.expression.committed));
  if (fit.result) fittings.push(resultFitting(fit.result));
  fitAll(fittings);
}
