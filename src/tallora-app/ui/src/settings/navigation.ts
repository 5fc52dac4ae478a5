// Moving between the settings categories: the sidebar's roles and keys, the open panel, and
// the narrow layout's modes (category list, one category, search results).
import { currentCapabilities } from '../shared/platform';
import {
  DEFAULT_CATEGORY,
  categorySpec,
  isSettingsCategory,
  visibleCategories,
  type SettingsCategory,
} from './categories';
import { viewState, type ViewMode, type ViewState } from './view-state';

/** The narrow layout's media query. */
export const NARROW_LAYOUT = '(max-width: 580px)';

function sidebarButtons(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>('[data-settings-category]')];
}

export function settingsPanels(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>('[data-settings-panel]')];
}

function sidebarButton(root: HTMLElement, id: SettingsCategory): HTMLElement | null {
  return root.querySelector<HTMLElement>(`[data-settings-category="${id}"]`);
}

function isVisibleCategory(id: unknown): id is SettingsCategory {
  return isSettingsCategory(id) && visibleCategories(currentCapabilities()).includes(id);
}

function scrollContentToTop(root: HTMLElement): void {
  const content = root.querySelector<HTMLElement>('.settings-content');
  if (content) content.scrollTop = 0;
}

/** Writes the mode on the container; the back button and title follow it. */
export function setViewMode(view: ViewState, mode: ViewMode): void {
  view.mode = mode;
  view.root.dataset.settingsView = mode;
  const back = view.root.querySelector<HTMLElement>('#settings-back');
  if (back) back.hidden = mode !== 'detail';
  const title = view.root.querySelector<HTMLElement>('#settings-title');
  if (title) title.textContent = mode === 'detail' ? categorySpec(view.current).label : 'Settings';
}

/** A tablist beside the panels in the wide layout; a plain list of regions in the narrow one. */
export function assignRoles(view: ViewState): void {
  const { root, narrow, current } = view;
  const sidebar = root.querySelector<HTMLElement>('.settings-sidebar');
  if (narrow) sidebar?.removeAttribute('role');
  else sidebar?.setAttribute('role', 'tablist');
  for (const button of sidebarButtons(root)) {
    const selected = button.dataset.settingsCategory === current;
    if (narrow) {
      button.removeAttribute('role');
      button.removeAttribute('aria-selected');
      button.tabIndex = 0;
    } else {
      button.setAttribute('role', 'tab');
      button.setAttribute('aria-selected', String(selected));
      button.tabIndex = selected ? 0 : -1;
    }
    button.classList.toggle('is-current', selected);
  }
  for (const panel of settingsPanels(root)) {
    panel.setAttribute('role', narrow ? 'region' : 'tabpanel');
    panel.tabIndex = -1;
  }
}

/** Shows the current category's panel alone. */
export function showCurrentPanel(view: ViewState): void {
  for (const panel of settingsPanels(view.root)) panel.hidden = panel.dataset.settingsPanel !== view.current;
}

/** Re-derives roles and mode when the window crosses the narrow layout's edge. */
export function onLayoutChange(view: ViewState, narrow: boolean): void {
  view.narrow = narrow;
  assignRoles(view);
  if (!narrow) setViewMode(view, view.mode === 'search' ? 'search' : 'split');
  else if (view.mode !== 'root' && view.mode !== 'search') setViewMode(view, 'detail');
  else setViewMode(view, view.mode);
  // A search that began in one layout returns to a mode that exists in the other.
  if (narrow && view.modeBeforeSearch === 'split') view.modeBeforeSearch = 'detail';
  if (!narrow) view.modeBeforeSearch = 'split';
}

export function requestSettingsCategory(id: SettingsCategory | string): void {
  const view = viewState();
  if (!view || !isVisibleCategory(id)) return;
  view.current = id;
  view.requested = id;
}

export function showSettingsCategory(): void {
  const view = viewState();
  if (!view) return;
  const visible = visibleCategories(currentCapabilities());
  const opened = visible.includes(view.current) ? view.current : (visible[0] ?? DEFAULT_CATEGORY);
  const wasRequested = view.requested === opened;
  view.current = opened;
  showCurrentPanel(view);
  assignRoles(view);
  if (view.narrow) setViewMode(view, wasRequested ? 'detail' : 'root');
  else setViewMode(view, 'split');
  view.requested = undefined;
  scrollContentToTop(view.root);
}

export function selectSettingsCategory(id: SettingsCategory | string, focusButton = false): void {
  const view = viewState();
  if (!view || !isVisibleCategory(id)) return;
  view.current = id;
  showCurrentPanel(view);
  assignRoles(view);
  if (view.narrow) {
    if (view.mode !== 'search') {
      setViewMode(view, 'detail');
      view.root.querySelector<HTMLElement>(`#settings-panel-${id}`)?.focus({ preventScroll: true });
    }
  } else {
    if (view.mode !== 'search') setViewMode(view, 'split');
    if (focusButton) sidebarButton(view.root, id)?.focus();
  }
  scrollContentToTop(view.root);
}

export function settingsBack(): void {
  const view = viewState();
  if (!view || !view.narrow) return;
  setViewMode(view, 'root');
  sidebarButton(view.root, view.current)?.focus();
}

export function isSettingsDetailView(): boolean {
  return viewState()?.mode === 'detail';
}

const SIDEBAR_KEYS: ReadonlySet<string> = new Set(['ArrowDown', 'ArrowRight', 'ArrowUp', 'ArrowLeft', 'Home', 'End']);

/** The sidebar's arrow, Home and End keys, in the wide layout only. */
export function onSidebarKey(event: KeyboardEvent): void {
  const view = viewState();
  if (!view || view.narrow || !SIDEBAR_KEYS.has(event.key)) return;
  const visible = visibleCategories(currentCapabilities());
  if (visible.length === 0) return;
  const at = Math.max(0, visible.indexOf(view.current));
  const last = visible.length - 1;
  const index =
    event.key === 'Home'
      ? 0
      : event.key === 'End'
        ? last
        : event.key === 'ArrowDown' || event.key === 'ArrowRight'
          ? (at + 1) % visible.length
          : (at + last) % visible.length;
  event.preventDefault();
  selectSettingsCategory(visible[index]!, true);
}
