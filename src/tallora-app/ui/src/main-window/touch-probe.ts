// A console log of the pointer, touch and click events that reach the keys, for reports from
// touch screens: armed only when the page's address carries the query flag "touchprobe".
import { pageSignal } from '../shared/page-signal';

const PROBED = [
  'pointerdown',
  'pointermove',
  'pointerup',
  'pointercancel',
  'gotpointercapture',
  'lostpointercapture',
  'touchend',
  'click',
] as const;

/** The fields of an event that the probe writes. */
export interface ProbedEvent {
  type: string;
  pointerId?: number;
  pointerType?: string;
  clientX?: number;
  clientY?: number;
  detail?: number;
  defaultPrevented?: boolean;
}

/** One log line for an event on the key whose action is `action`, `elapsed` ms after arming. */
export function probeLine(elapsed: number, event: ProbedEvent, action: string): string {
  const parts = [`t=${Math.round(elapsed).toString().padStart(6)}ms`, event.type, `action=${action}`];
  if (event.pointerId !== undefined) {
    parts.push(
      `id=${event.pointerId}`,
      `type=${event.pointerType}`,
      `x=${Math.round(event.clientX ?? 0)}`,
      `y=${Math.round(event.clientY ?? 0)}`,
    );
  }
  if (event.type === 'click') parts.push(`detail=${event.detail ?? 0}`);
  if (event.type === 'touchend') parts.push(`defaultPrevented=${event.defaultPrevented}`);
  return `[touchprobe] ${parts.join(' ')}`;
}

export interface TouchProbeOptions {
  /** The page address's query. */
  search?: string;
  log?: (line: string) => void;
  now?: () => number;
}

/** Logs the events under `root` that reach a key, when the flag is set; answers the remover. */
export function installTouchProbe(root: HTMLElement, options: TouchProbeOptions = {}): () => void {
  const search = options.search ?? root.ownerDocument.defaultView?.location.search ?? '';
  if (!new URLSearchParams(search).has('touchprobe')) return () => undefined;
  const log = options.log ?? ((line: string) => console.log(line));
  const now = options.now ?? (() => performance.now());
  const armed = now();
  const onEvent = (event: Event): void => {
    const key = event.target instanceof Element ? event.target.closest<HTMLElement>('[data-action]') : null;
    if (!key) return;
    const probed: ProbedEvent = { type: event.type, defaultPrevented: event.defaultPrevented };
    if ('pointerId' in event) {
      const pointer = event as PointerEvent;
      Object.assign(probed, {
        pointerId: pointer.pointerId,
        pointerType: pointer.pointerType,
        clientX: pointer.clientX,
        clientY: pointer.clientY,
      });
    }
    if (event instanceof MouseEvent) probed.detail = event.detail;
    log(probeLine(now() - armed, probed, key.dataset.action ?? ''));
  };
  for (const type of PROBED) root.addEventListener(type, onEvent, { passive: true, signal: pageSignal() });
  log('[touchprobe] armed — tap, slide, swipe, then copy this log');
  return () => {
    for (const type of PROBED) root.removeEventListener(type, onEvent);
  };
}
