// Fade marks for scrollable areas: the style sheet fades an edge where more content lies beyond it.
import { pageSignal } from '../shared/page-signal';

/** What an area's scroll position says about its two edges. */
export interface FadeMarks {
  top: boolean;
  bottom: boolean;
}

/** More than 2 px hidden above, below; both false when the area fits. */
export function fadeMarks(area: Pick<Element, 'scrollHeight' | 'clientHeight' | 'scrollTop'>): FadeMarks {
  const hidden = area.scrollHeight - area.clientHeight;
  const canScroll = hidden > 2;
  return { top: canScroll && area.scrollTop > 2, bottom: canScroll && hidden - area.scrollTop > 2 };
}

function markFades(area: HTMLElement): void {
  const marks = fadeMarks(area);
  area.dataset.fadeTop = String(marks.top);
  area.dataset.fadeBottom = String(marks.bottom);
}

export interface ScrollFades {
  /** Updates every area: after each fitting pass and every state change. */
  updateScrollFades(): void;
  remove(): void;
}

/** Marks every element under `root` matching one of `selectors`, now and as each scrolls or resizes. */
export function installScrollFades(root: ParentNode, selectors: readonly string[]): ScrollFades {
  const areas = [...new Set(selectors.flatMap((selector) => [...root.querySelectorAll<HTMLElement>(selector)]))];
  const onScroll = (event: Event): void => markFades(event.currentTarget as HTMLElement);
  const resizes =
    typeof ResizeObserver === 'function'
      ? new ResizeObserver((entries) => entries.forEach((entry) => markFades(entry.target as HTMLElement)))
      : null;
  for (const area of areas) {
    area.classList.add('scroll-fade');
    area.addEventListener('scroll', onScroll, { passive: true, signal: pageSignal() });
    resizes?.observe(area);
    markFades(area);
  }
  return {
    updateScrollFades: () => areas.forEach(markFades),
    remove() {
      resizes?.disconnect();
      for (const area of areas) area.removeEventListener('scroll', onScroll);
    },
  };
}
