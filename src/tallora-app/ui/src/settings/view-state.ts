// The settings view's own state: one view per page, started once its markup is in place.
import { currentCapabilities, isUnavailable, type PlatformCapabilities } from '../shared/platform';
import { DEFAULT_CATEGORY, type SettingsCategory } from './categories';

/** What the page hosting the view lends it. */
export interface SettingsHost {
  /** Whether the view is on screen; a hidden view skips its redraws. */
  isVisible(): boolean;
  /** Runs after every accepted change: the main window re-evaluates what it shows. */
  previewAfterChange(): Promise<void>;
  /** Closes the window or dialog that holds the view. */
  close(): void;
  /** The window brings its own close button. */
  nativeChrome?: boolean;
}

/**
 * What the narrow layout shows: "root" the category list, "detail" one category, "search" the
 * results; the wide layout is "split" (or "search") and shows list and panel side by side.
 */
export type ViewMode = 'split' | 'root' | 'detail' | 'search';

export interface ViewState {
  /** The view's container: the settings root, or the main window's dialog. */
  root: HTMLElement;
  host: SettingsHost;
  /** The category whose panel is open. */
  current: SettingsCategory;
  /** A category asked for before the view is shown; taken by showSettingsCategory. */
  requested: SettingsCategory | undefined;
  mode: ViewMode;
  /** The mode to return to when a search ends. */
  modeBeforeSearch: ViewMode;
  /** The search's terms joined by one blank; "" when no search. */
  search: string;
  /** What Enter or ArrowDown in the search field moves to. */
  firstMatch: HTMLElement | undefined;
  /** The element that had the focus before the search field took it. */
  focusBeforeSearch: Element | null;
  /** Numbers the Preview row's evaluations; only the latest answer is shown. */
  previewSequence: number;
  /** The window is 580px wide or narrower. */
  narrow: boolean;
}

let view: ViewState | undefined;

export function startViewState(root: HTMLElement, host: SettingsHost): ViewState {
  view = {
    root,
    host,
    current: DEFAULT_CATEGORY,
    requested: undefined,
    mode: 'split',
    modeBeforeSearch: 'split',
    search: '',
    firstMatch: undefined,
    focusBeforeSearch: null,
    previewSequence: 0,
    narrow: false,
  };
  return view;
}

/** The page's view, once started. */
export function viewState(): ViewState | undefined {
  return view;
}

/** Whether an element may be shown on this platform: not marked unavailable, its capability on. */
export function isAvailable(element: HTMLElement, capabilities: PlatformCapabilities = currentCapabilities()): boolean {
  if (isUnavailable(element)) return false;
  const needed = element.dataset.requires;
  return needed === undefined || capabilities[needed as keyof PlatformCapabilities] === true;
}

/** Writes the footer's message line. */
export function showSettingsMessage(text: string): void {
  const line = view?.root.querySelector<HTMLElement>('#settings-message');
  if (line) line.textContent = text;
}
