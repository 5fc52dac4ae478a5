// The main window's panes and transient surfaces: the tool rail and History pane, the
// History drawer of narrower windows, the calculation-information panel and the More sheet.
import { BUILD_ID } from '../shared/build-id';
import { isBackdropClick } from './history';
import { escapeHtml } from '../shared/dom';
import { infoRows } from './info';
import { shellElements } from './elements';
import { notify } from '../shared/notice';
import { setPreferences, state, updateState } from '../shared/store';
import { pageSignal } from '../shared/page-signal';
import type { MainView } from './view';

const WIDE = '(min-width: 881px)';
const MEDIUM = '(min-width: 581px)';
const wideQuery = window.matchMedia(WIDE);
const mediumQuery = window.matchMedia(MEDIUM);
const moreQuery = window.matchMedia('(max-width: 580px), (pointer: coarse) and (max-width: 880px)');

// Asked afresh each time: a kept query list answers as of the last rendering update, which
// can come well after a resize, while the style sheet already lays the page out at the new width.
/** The History pane can show inline. */
export const isWide = (): boolean => window.matchMedia(WIDE).matches;
/** The tool rail can show. */
export const isMedium = (): boolean => window.matchMedia(MEDIUM).matches;

/** Whether a modal dialog of the page is open. */
export function anyDialogOpen(page: Document = document): boolean {
  return page.querySelector('dialog[open]') !== null;
}

/** Opens or closes the History drawer; it opens only while the window is not wide. */
export function setHistoryDrawer(view: MainView, open: boolean, moveFocus = true): void {
  const { shell, openHistory, closeHistory } = shellElements();
  const next = open && !isWide();
  const changed = next !== view.historyDrawerOpen;
  view.historyDrawerOpen = next;
  shell.dataset.historyDrawer = String(next);
  openHistory.setAttribute('aria-expanded', String(next));
  if (changed && moveFocus) (next ? closeHistory : openHistory).focus();
}

/** Collapses or expands a pane, or toggles the drawer where History cannot show inline. */
export function togglePane(view: MainView, pane: 'tools' | 'history'): void {
  if (pane === 'history' && !isWide()) {
    setHistoryDrawer(view, !view.historyDrawerOpen);
    updateState({ status: `History ${view.historyDrawerOpen ? 'opened' : 'closed'}` });
    return;
  }
  if (pane === 'tools' && !isMedium()) {
    notify('Window too narrow');
    return;
  }
  const field = pane === 'tools' ? 'toolsCollapsed' : 'historyCollapsed';
  const collapsed = !state.preferences[field];
  setPreferences({ ...state.preferences, [field]: collapsed });
  updateState({ status: `${pane === 'tools' ? 'Tools' : 'History'} ${collapsed ? 'hidden' : 'shown'}` });
}

let shownInfo = '';

/** Rewrites the information rows when they changed. */
export function renderInfoRows(): void {
  const { infoList } = shellElements();
  const markup = infoRows(state.preferences, BUILD_ID)
    // The build id may break after its "+" and "." but never inside its parts.
    .map(
      ([term, definition]) =>
        `<dt>${escapeHtml(term)}</dt><dd>${escapeHtml(definition).replace(/[+.]/g, '$&<wbr>')}</dd>`,
    )
    .join('');
  if (markup !== shownInfo) {
    infoList.innerHTML = markup;
    shownInfo = markup;
  }
}

/** Opens the information panel under its opener, or closes it. */
export function setInfoPanel(view: MainView, open: boolean, moveFocus = true, opener?: HTMLElement): void {
  const { infoPanel, openInfo, infoOpenSettings } = shellElements();
  if (open) {
    const anchoredTo = opener ?? openInfo;
    view.infoPanelOpener = anchoredTo;
    renderInfoRows();
    const anchor = anchoredTo.getBoundingClientRect();
    infoPanel.style.setProperty('--info-top', `${Math.round(anchor.bottom + 8)}px`);
    infoPanel.style.setProperty('--info-right', `${Math.max(8, Math.round(window.innerWidth - anchor.right))}px`);
    infoPanel.hidden = false;
    view.infoPanelOpen = true;
    if (moveFocus) infoOpenSettings.focus();
  } else {
    const wasOpen = view.infoPanelOpen;
    infoPanel.hidden = true;
    view.infoPanelOpen = false;
    if (wasOpen && moveFocus) view.infoPanelOpener?.focus();
  }
  openInfo.setAttribute('aria-expanded', String(view.infoPanelOpen));
}

/** Closes the More sheet; the focus follows the sheet's rule unless `focus` names a target. */
export function closeMoreSheet(view: MainView, focus?: HTMLElement): void {
  const { moreDialog } = shellElements();
  if (!moreDialog.open) return;
  view.moreSheetFocus = focus;
  moreDialog.close();
}

function openMoreSheet(view: MainView): void {
  const { moreDialog, openMore, closeMore } = shellElements();
  setInfoPanel(view, false, false);
  setHistoryDrawer(view, false, false);
  if (!moreDialog.open) moreDialog.showModal();
  openMore.setAttribute('aria-expanded', 'true');
  closeMore.focus();
}

/** What the More sheet's actions and the panel's buttons lead to. */
export interface PaneActions {
  openUnits(): void;
  openSettings(): void;
  cycleTheme(): void;
  /** The radio of the current mode, focused when the sheet goes away with its layout. */
  currentModeRadio(): HTMLElement;
  /** Redraws after a change of width class. */
  redraw(): void;
}

export function bindPanes(view: MainView, actions: PaneActions): void {
  const signal = pageSignal();
  const elements = shellElements();
  const { openHistory, closeHistory, scrim, toggleTools, toggleHistory, openInfo, closeInfo } = elements;
  const { infoPanel, infoOpenSettings, moreDialog, openMore, closeMore } = elements;

  toggleTools.addEventListener('click', () => togglePane(view, 'tools'), { signal });
  toggleHistory.addEventListener('click', () => togglePane(view, 'history'), { signal });
  openHistory.addEventListener('click', () => setHistoryDrawer(view, !view.historyDrawerOpen), { signal });
  closeHistory.addEventListener('click', () => setHistoryDrawer(view, false), { signal });
  scrim.addEventListener('click', () => setHistoryDrawer(view, false), { signal });

  openInfo.addEventListener('click', (event) => setInfoPanel(view, !view.infoPanelOpen, event.detail === 0), {
    signal,
  });
  closeInfo.addEventListener('click', () => setInfoPanel(view, false), { signal });
  infoOpenSettings.addEventListener(
    'click',
    () => {
      setInfoPanel(view, false);
      actions.openSettings();
    },
    { signal },
  );
  document.addEventListener(
    'pointerdown',
    (event) => {
      const target = event.target as Node | null;
      if (!view.infoPanelOpen || !target || infoPanel.contains(target) || view.infoPanelOpener?.contains(target))
        return;
      setInfoPanel(view, false, false);
    },
    { capture: true, signal },
  );
  window.addEventListener('resize', () => setInfoPanel(view, false, false), { signal });

  openMore.addEventListener('click', () => openMoreSheet(view), { signal });
  closeMore.addEventListener('click', () => closeMoreSheet(view), { signal });
  moreDialog.addEventListener(
    'cancel',
    (event) => {
      event.preventDefault();
      closeMoreSheet(view);
    },
    { signal },
  );
  moreDialog.addEventListener(
    'click',
    (event) => {
      if (isBackdropClick(moreDialog, event)) {
        closeMoreSheet(view);
        return;
      }
      const action = (event.target as Element).closest<HTMLElement>('[data-more]')?.dataset.more;
      if (!action) return;
      closeMoreSheet(view);
      if (action === 'units') actions.openUnits();
      else if (action === 'settings') actions.openSettings();
      else if (action === 'information') setInfoPanel(view, true, true, openMore);
      else if (action === 'theme') actions.cycleTheme();
    },
    { signal },
  );
  moreDialog.addEventListener(
    'close',
    () => {
      openMore.setAttribute('aria-expanded', 'false');
      const target = view.moreSheetFocus;
      view.moreSheetFocus = undefined;
      if (target) target.focus();
      else if (!view.infoPanelOpen && !anyDialogOpen()) openMore.focus();
    },
    { signal },
  );

  wideQuery.addEventListener(
    'change',
    () => {
      if (isWide()) setHistoryDrawer(view, false, false);
      actions.redraw();
    },
    { signal },
  );
  mediumQuery.addEventListener('change', () => actions.redraw(), { signal });
  moreQuery.addEventListener(
    'change',
    () => {
      if (!moreQuery.matches && moreDialog.open) closeMoreSheet(view, actions.currentModeRadio());
    },
    { signal },
  );
}
