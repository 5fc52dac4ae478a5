// Shrinks the expression's and the result's type before their text wraps or overflows.
// Trying a scale costs the page a layout, so the scale is first predicted: each text's
// one-line width is measured on a canvas and set against the room its element had when last
// measured. The prediction is written at once; the next animation frame, whose layout the
// page needs anyway, checks it and steps down only a text that still does not fit. Sizes are
// measured again when the window or the type changes.
import { beforePaint } from '../../shared/frames';

const EDITING_SCALES = [1, 0.88, 0.76, 0.64, 0.54];
const COMMITTED_SCALES = [0.64, 0.54];
const RESULT_SCALES = [1, 0.86, 0.74, 0.62, 0.52, 0.44, 0.36];
const DEFAULT_MAX_LINES = 3;

let canvas: CanvasRenderingContext2D | null | undefined;

/** The width of `text` in one line in `font` at `size` px, or 0 when it cannot be told. */
function textWidth(text: string, font: string, size: number): number {
  canvas ??= document.createElement('canvas').getContext('2d');
  if (!canvas || text === '' || !(size > 0)) return 0;
  canvas.font = `${size}px ${font}`;
  return canvas.measureText(text).width;
}

/** What a text's element was measured at: its room and its type at scale 1. */
interface Metrics {
  room: number;
  fontSize: number;
  /** Style, weight and family, for the canvas. */
  font: string;
  /** Line height over font size. */
  lineRatio: number;
}

/** One text to fit: where its scale is written, its trial scales and how it is checked. */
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
  /** Runs with each scale written, given the line height it gives (0 when unknown). */
  written?(lineHeight: number): void;
}

const measured = new WeakMap<HTMLElement, Metrics>();

function lineHeightOf(element: HTMLElement): number {
  const height = Number.parseFloat(getComputedStyle(element).lineHeight);
  return Number.isFinite(height) && height > 0 ? height : 0;
}

function currentScale(fitting: Fitting): number {
  return Number.parseFloat(fitting.sizer.style.getPropertyValue(fitting.property)) || 1;
}

/** Measures a text's element as laid out now (a layout when the page has changed). */
function measure(fitting: Fitting): Metrics {
  const style = getComputedStyle(fitting.text);
  const size = Number.parseFloat(style.fontSize);
  const height = Number.parseFloat(style.lineHeight);
  const metrics: Metrics = {
    room: fitting.text.clientWidth,
    fontSize: size / currentScale(fitting),
    font: `${style.fontStyle} ${style.fontWeight} ${style.fontFamily}`,
    lineRatio: size > 0 && height > 0 ? height / size : 0,
  };
  measured.set(fitting.text, metrics);
  return metrics;
}

/** The index of the first scale at which the text's one-line width needs at most its lines. */
function predictedIndex(fitting: Fitting, metrics: Metrics): number {
  const full = textWidth(fitting.text.textContent ?? '', metrics.font, metrics.fontSize);
  if (full === 0 || metrics.room === 0) return 0;
  const index = fitting.scales.findIndex((scale) => Math.ceil((scale * full) / metrics.room) <= fitting.lines);
  return index === -1 ? fitting.scales.length - 1 : index;
}

function write(fitting: Fitting, index: number, metrics: Metrics | undefined): void {
  const scale = fitting.scales[index]!;
  fitting.sizer.style.setProperty(
    fitting.property,
    fitting.property === '--result-scale' ? scale.toFixed(3) : String(scale),
  );
  fitting.written?.(metrics && metrics.lineRatio > 0 ? metrics.lineRatio * metrics.fontSize * scale : 0);
}

/** Steps each text down from its written scale while it does not fit; all are checked per layout. */
function settle(fittings: readonly Fitting[]): void {
  let pending = fittings.map((fitting) => ({
    fitting,
    index: Math.max(0, fitting.scales.indexOf(currentScale(fitting))),
  }));
  while (pending.length > 0) {
    pending = pending
      .filter(({ fitting, index }) => !fitting.fits() && index < fitting.scales.length - 1)
      .map(({ fitting, index }) => ({ fitting, index: index + 1 }));
    for (const { fitting, index } of pending) write(fitting, index, measured.get(fitting.text));
  }
}

/** How many lines the echo takes now. */
function echoLines(echo: HTMLElement): number {
  const height = lineHeightOf(echo);
  if (height === 0) return 1;
  return Math.max(1, Math.round(echo.scrollHeight / height));
}

/** The box's line limit as last read (reading it can cost a layout, so it is read on remeasuring). */
const lineLimits = new WeakMap<HTMLElement, number>();

function lineLimit(box: HTMLElement, remeasure: boolean): number {
  const known = remeasure ? undefined : lineLimits.get(box);
  if (known !== undefined) return known;
  const declared = Number.parseInt(getComputedStyle(box).getPropertyValue('--expression-max-lines'), 10);
  const limit = declared > 0 ? declared : DEFAULT_MAX_LINES;
  lineLimits.set(box, limit);
  return limit;
}

function expressionFitting(box: HTMLElement, echo: HTMLElement, committed: boolean, limit: number): Fitting {
  return {
    sizer: box,
    property: '--expression-scale',
    text: echo,
    scales: committed ? COMMITTED_SCALES : EDITING_SCALES,
    lines: limit,
    fits: () => echoLines(echo) <= limit,
    // The box holds that many lines at the chosen size.
    written: (lineHeight) => {
      if (lineHeight > 0) box.style.maxHeight = `${limit * lineHeight}px`;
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
  /** The window or the type changed since the last fit: measure the elements again. */
  remeasure?: boolean;
}

let checking: Fitting[] = [];
let checkFrame: number | undefined;

/**
 * Fits the echo to its box's line limit (the last scale when none fits) and the result to at
 * most one and a half lines within its card: predicted now, checked in the next frame.
 */
export function fitDisplay(fit: DisplayFit): void {
  const fittings: Fitting[] = [];
  if (fit.expression) {
    const { box, echo, committed } = fit.expression;
    fittings.push(expressionFitting(box, echo, committed, lineLimit(box, fit.remeasure ?? false)));
  }
  if (fit.result) fittings.push(resultFitting(fit.result));
  const metrics = fittings.map(
    (fitting) => (fit.remeasure ? undefined : measured.get(fitting.text)) ?? measure(fitting),
  );
  fittings.forEach((fitting, i) => write(fitting, predictedIndex(fitting, metrics[i]!), metrics[i]));
  checking = [...checking.filter((queued) => !fittings.some((fitting) => fitting.text === queued.text)), ...fittings];
  checkFrame ??= beforePaint(() => {
    checkFrame = undefined;
    const queued = checking;
    checking = [];
    settle(queued);
  });
}
