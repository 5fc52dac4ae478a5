// Synthetic pointer events for jsdom, which has no PointerEvent: mouse events that carry a
// pointer id and type.

export interface PointerInit extends MouseEventInit {
  pointerId?: number;
  pointerType?: string;
}

export function pointerEvent(type: string, init: PointerInit = {}): PointerEvent {
  const { pointerId = 1, pointerType = 'mouse', ...mouse } = init;
  const event = new MouseEvent(type, { bubbles: true, cancelable: true, button: 0, ...mouse });
  Object.defineProperties(event, {
    pointerId: { value: pointerId },
    pointerType: { value: pointerType },
  });
  return event as PointerEvent;
}

/** Gives `element` a fixed box, as layout would. */
export function placeBox(element: Element, left: number, top: number, width: number, height: number): void {
  element.getBoundingClientRect = () => ({
    left,
    top,
    width,
    height,
    right: left + width,
    bottom: top + height,
    x: left,
    y: top,
    toJSON: () => ({}),
  });
}
