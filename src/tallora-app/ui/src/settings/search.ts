// The search across every settings row: which rows and panels stay, their marked titles and
// hints, the count, and the way back to where the user was.
import { closeConstantDetail, renderConstants, setSettingsSearch } from './constants-browser/constants-browser';
import { escapeHtml } from '../shared/dom';
import { highlightMatches, matchesEveryTerm, searchForm, searchTerms } from './search-terms';
import { categorySpec, isSettingsCategory } from './categories';
import { setViewMode, settingsPanels, showCurrentPanel } from './navigation';
import { isAvailable, viewState, type ViewState } from './view-state';
import { pageSignal } from '../shared/page-signal';

const FOCUSABLE = 'button:not([hidden]), input:not([hidden]), select, [tabindex]';

function breadcrumbOf(row: HTMLElement, label: string): HTMLElement {
  let crumb = row.firstElementChild;
  if (!(crumb instanceof HTMLElement) || !crumb.classList.contains('settings-breadcrumb')) {
    crumb = row.ownerDocument.createElement('span');
    (crumb as HTMLElement).className = 'settings-breadcrumb';
    row.prepend(crumb);
  }
  crumb.textContent = label;
  return crumb as HTMLElement;
}

/** Writes a row's title and hint, marked while a search is on. */
function markRow(row: HTMLElement, search: string): void {
  const title = row.querySelector<HTMLElement>('.settings-row-title');
  const text = row.dataset.title ?? '';
  if (title) title.innerHTML = search === '' ? escapeHtml(text) : highlightMatches(text, search);
  const hint = row.querySelector<HTMLElement>('[data-hint]');
  const hintText = hint?.dataset.hint ?? '';
  if (hint) hint.innerHTML = search === '' ? escapeHtml(hintText) : highlightMatches(hintText, search);
}

/** Filters every panel by the search; answers the number of matches and the first one. */
function filterPanels(
  view: ViewState,
  terms: readonly string[],
  search: string,
): { count: number; first?: HTMLElement } {
  const active = terms.length > 0;
  let count = 0;
  let first: HTMLElement | undefined;
  for (const panel of settingsPanels(view.root)) {
    const id = panel.dataset.settingsPanel;
    if (!isAvailable(panel) || !isSettingsCategory(id)) {
      panel.hidden = true;
      continue;
    }
    const label = categorySpec(id).label;
    let found = 0;
    for (const row of panel.querySelectorAll<HTMLElement>('.settings-row')) {
      const matches = !active || matchesEveryTerm(searchForm(`${label} ${row.dataset.search ?? ''}`), terms);
      row.hidden = !matches || !isAvailable(row);
      if (row.hidden) continue;
      found += 1;
      first ??= row.querySelector<HTMLElement>(FOCUSABLE) ?? row;
      breadcrumbOf(row, label).hidden = !active;
      markRow(row, search);
    }
    for (const card of panel.querySelectorAll<HTMLElement>('[data-constant-card]')) {
      const matches = !active || matchesEveryTerm(card.dataset.search ?? '', terms);
      card.hidden = !matches;
      if (!matches) continue;
      found += 1;
      first ??= card;
    }
    count += found;
    if (active) panel.hidden = found === 0;
  }
  return first === undefined ? { count } : { count, first };
}

/** Filters the settings by a search text; an empty one ends the search. */
export function searchSettings(text: string): void {
  const view = viewState();
  if (!view) return;
  const terms = searchTerms(text);
  const active = terms.length > 0;
  const search = terms.join(' ');
  const wasActive = view.search !== '';
  view.root.classList.toggle('is-searching', active);
  if (active && !wasActive) {
    view.modeBeforeSearch = view.mode;
    setViewMode(view, 'search');
  }
  if (search !== view.search) closeConstantDetail();
  view.search = search;
  setSettingsSearch(search);
  renderConstants();

  const { count, first } = filterPanels(view, terms, search);
  const noMatches = view.root.querySelector<HTMLElement>('#settings-no-matches');
  if (noMatches) noMatches.hidden = !(active && count === 0);
  const summary = view.root.querySelector<HTMLElement>('#settings-search-summary');
  if (summary) summary.textContent = active ? `${count} match${count === 1 ? '' : 'es'} across Settings` : '';

  if (active) {
    view.firstMatch = first;
    first?.scrollIntoView({ block: 'nearest' });
    return;
  }
  view.firstMatch = undefined;
  if (!wasActive) return;
  setViewMode(view, view.modeBeforeSearch);
  showCurrentPanel(view);
  const before = view.focusBeforeSearch;
  view.focusBeforeSearch = null;
  if (before instanceof HTMLElement && before.isConnected) before.focus({ preventScroll: true });
}

/** Binds the search field: remembering the focus before it, searching on input, Enter and ArrowDown. */
export function bindSettingsSearch(field: HTMLInputElement): () => void {
  const signal = pageSignal();
  const onPointer = (): void => {
    const view = viewState();
    const active = field.ownerDocument.activeElement;
    if (view && active !== field) view.focusBeforeSearch = active;
  };
  const onFocus = (event: FocusEvent): void => {
    const view = viewState();
    if (view && event.relatedTarget instanceof Element) view.focusBeforeSearch = event.relatedTarget;
  };
  const onInput = (): void => searchSettings(field.value.trim().toLowerCase());
  const onKey = (event: KeyboardEvent): void => {
    const first = viewState()?.firstMatch;
    if ((event.key === 'Enter' || event.key === 'ArrowDown') && first) {
      event.preventDefault();
      first.focus({ preventScroll: true });
    }
  };
  field.addEventListener('pointerdown', onPointer, { signal });
  field.addEventListener('focus', onFocus, { signal });
  field.addEventListener('input', onInput, { signal });
  field.addEventListener('keydown', onKey, { signal });
  return () => {
    field.removeEventListener('pointerdown', onPointer);
    field.removeEventListener('focus', onFocus);
    field.removeEventListener('input', onInput);
    field.removeEventListener('keydown', onKey);
  };
}
