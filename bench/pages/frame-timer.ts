// What one frame costs the page's main thread: from the frame's callbacks to the first task after
// its rendering. The benchmarks measure inside the page with functions sent as source, which
// cannot import, so `installFrameTimer` is sent first and leaves `timeFrame` on the page's global
// object for them.
export interface FrameTimer {
  /** The next frame's cost in ms. */
  timeFrame(): Promise<number>;
}

export function installFrameTimer(): void {
  (globalThis as unknown as FrameTimer).timeFrame = () =>
    new Promise((resolve) =>
      requestAnimationFrame(() => {
        const start = performance.now();
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve(performance.now() - start);
        channel.port2.postMessage(null);
      }),
    );
}
