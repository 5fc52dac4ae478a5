// Shrinks the expression's and the result's type before their text wraps or overflows.

const EDITING_SCALES = [1, 0.88, 0.76, 0.64, 0.54];
const COMMITTED_SCALES = [0.64, 0.54];
const RESULT_SCALES = [1, 0.86, 0.74, 0.62, 0.52, 0.44, 0.36];
const DEFAULT_MAX_LINES = 3;

function lineHeightOf(element: HTMLElement): number {
  const height = Number.parseFloat(getComputedStyle(element).lineHeight);
  return Number.isFinite(height) && height > 0 ? height : 0;
}

/** How many lines the echo takes now. */
function echoLines(echo: HTMLElement): number {
  const height = lineHeightOf(echo);
  if (height === 0) return 1;
  return Math.max(1, Math.round(echo.scrollHeight / height));
}

/**
 * The first scale at which the echo fits the box's line limit (the last when none fits);
 * the box's height then holds that many lines.
 */
export function fitExpression(box: HTMLElement, echo: HTMLElement, committed: boolean): void {
  const declared = Number.parseInt(getComputedStyle(box).getPropertyValue('--expression-max-lines'), 10);
  const limit = declared > 0 ? declared : DEFAULT_MAX_LINES;
  const scales = committed ? COMMITTED_SCALES : EDITING_SCALES;
  for (const scale of scales) {
    box.style.setProperty('--expression-scale', String(scale));
    if (echoLines(echo) <= limit) break;
  }
  const height = lineHeightOf(echo);
  if (height > 0) box.style.maxHeight = `${limit * height}px`;
}

/**
 * The first scale at which the result takes at most one and a half lines and is not cut off
 * by a card shorter than that.
 */
export function fitResult(result: HTMLElement): void {
  for (const scale of RESULT_SCALES) {
    result.style.setProperty('--result-scale', scale.toFixed(3));
    const height = lineHeightOf(result);
    if (height === 0) return;
    if (result.scrollHeight <= 1.5 * height && result.scrollHeight <= result.clientHeight + 1) return;
  }
}
