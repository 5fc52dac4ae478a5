// When the pages draw: a store's renders wait for the next animation frame, and what measures
// the drawn page runs before that frame is painted.

/** How long a render waits for a frame that does not come (a window WebKit stopped drawing). */
const FRAME_WAIT_MS = 100;

/** What renders asked to run once the frame they draw in is laid out; absent outside a frame's render. */
let afterFrameRender: (() => void)[] | undefined;

/**
 * Runs `render` in the next animation frame. WebKit runs no frames for a hidden page (the main
 * window starts hidden): there it renders after the current task, so that it is ready when shown.
 */
export function nextFrame(render: () => void): void {
  if (typeof requestAnimationFrame !== 'function' || document.hidden) {
    setTimeout(render, 0);
    return;
  }
  const timer = setTimeout(render, FRAME_WAIT_MS);
  requestAnimationFrame(() => {
    clearTimeout(timer);
    const queued: (() => void)[] = [];
    afterFrameRender = queued;
    try {
      render();
    } finally {
      afterFrameRender = undefined;
    }
    for (const callback of queued) callback();
  });
}

/**
 * Runs `measure` before the next paint, when what it reads is laid out: after the renders of the
 * frame being drawn when a render asks for it (a frame requested then would come one too late),
 * else in the next animation frame. Answers a frame id, or 0 for the frame being drawn.
 */
export function beforePaint(measure: () => void): number {
  if (afterFrameRender) {
    afterFrameRender.push(measure);
    return 0;
  }
  return requestAnimationFrame(() => measure());
}
