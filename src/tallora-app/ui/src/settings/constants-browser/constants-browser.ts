// The Constants category: the catalog as cards in a list or grid, narrowed by a text and a
// category, a detail pane with the whole record, and the way into Line mode.
import { ALL_CATEGORIES, constantCategories, constantFoundOffCard, constantsSummary, shownConstants } from './model';
import { constantCardMarkup, constantDetailMarkup } from './markup';
import { catalogVersion, constantsCatalog, type ScientificConstant } from '../../shared/constants-catalog';
import { copyText, escapeHtml } from '../../shared/dom';
import { describeError } from '../../shared/native/failures';
import { insertScientificConstant } from '../../shared/native/ipc';
import { notify } from '../../shared/notice';
import { state, updateState } from '../../shared/store';
import { termsNeeded } from '../../shared/terms';
import { pageSignal } from '../../shared/page-signal';

/** What the host does once a constant has gone to Line mode, and where messages go. */
export interface ConstantsBrowserHost {
  /** Closes the settings: the window, or the main window's dialog. */
  close(): void;
  showMessage(text: string): void;
}

interface BrowserState {
  root: HTMLElement | undefined;
  host: ConstantsBrowserHost | undefined;
  /** The catalog, once it has arrived. */
  list: readonly ScientificConstant[];
  /** The browser's own search field. */
  search: string;
  filter: string;
  /** The identifier whose detail pane is open. */
  open: string | undefined;
  /** The search of the whole settings, handed over while it is on. */
  settingsSearch: string;
}

const browser: BrowserState = {
  root: undefined,
  host: undefined,
  list: [],
  search: '',
  filter: ALL_CATEGORIES,
  open: undefined,
  settingsSearch: '',
};

/** The window width from which the style sheet puts the detail pane beside the cards. */
const PANE_BESIDE_CARDS = '(min-width: 1050px)';

const EMPTY = 'No constant matches every search term. Try a symbol, unit, use, or historical year.';

function element<T extends HTMLElement>(id: string): T | null {
  return browser.root?.querySelector<T>(`#${id}`) ?? null;
}

/** The search of the whole settings; the cards mark and filter by it while it is on. */
export function setSettingsSearch(search: string): void {
  browser.settingsSearch = search;
}

export function closeConstantDetail(): void {
  browser.open = undefined;
}

function syncCategoryOptions(select: HTMLSelectElement): void {
  const wanted = [ALL_CATEGORIES, ...constantCategories(browser.list)];
  const shown = [...select.options].map((option) => option.value);
  if (wanted.join('\n') !== shown.join('\n')) {
    select.innerHTML = wanted
      .map((value) => {
        const label = value === ALL_CATEGORIES ? 'All categories' : value;
        return `<option value="${escapeHtml(value)}">${escapeHtml(label)}</option>`;
      })
      .join('');
  }
  if (!wanted.includes(browser.filter)) browser.filter = ALL_CATEGORIES;
  select.value = browser.filter;
}

/** Rebuilds the filter's options, the cards, the summary and the detail pane. */
export function renderConstants(): void {
  const library = element('constants-library');
  const grid = element('settings-constants-grid');
  const detail = element('settings-constant-detail');
  const select = element<HTMLSelectElement>('settings-constants-category');
  const summary = element('constants-filter-summary');
  if (!library || !grid || !detail || !select || !summary) return;
  const search = browser.settingsSearch !== '' ? browser.settingsSearch : browser.search;
  syncCategoryOptions(select);
  library.dataset.constantsView = state.preferences.constantsView;

  const shown = shownConstants(browser.list, browser.filter, search);
  if (browser.settingsSearch !== '' && browser.open === undefined) {
    browser.open = constantFoundOffCard(shown, browser.settingsSearch)?.identifier;
  }
  const settingsSearch = browser.settingsSearch !== '';
  grid.innerHTML =
    shown.length === 0
      ? `<p class="constants-empty">${EMPTY}</p>`
      : shown.map((constant) => constantCardMarkup(constant, search, settingsSearch)).join('');
  summary.textContent = constantsSummary(shown.length, browser.list.length, browser.filter, search);

  const opened = browser.list.find((constant) => constant.identifier === browser.open);
  detail.hidden = opened === undefined;
  detail.innerHTML = opened ? constantDetailMarkup(opened, browser.list, search) : '';
  detail.tabIndex = -1;
  library.dataset.detailOpen = String(opened !== undefined);
}

/** What the settings say while the main window waits behind its terms gate. */
export const TERMS_FIRST = 'Agree to the Terms in Tallora first.';

async function insertConstant(identifier: string): Promise<void> {
  // The main window takes nothing from other windows until its terms are accepted.
  if (termsNeeded(state.preferences.acceptedTermsVersion)) {
    notify(TERMS_FIRST);
    browser.host?.showMessage(TERMS_FIRST);
    return;
  }
  try {
    await insertScientificConstant(identifier);
    updateState({ status: `Inserted ${identifier}` });
    browser.host?.close();
  } catch (failure) {
    const text = describeError(failure);
    notify(text);
    // The settings window has no notice of its own: its footer says it instead.
    browser.host?.showMessage(text);
  }
}

async function copyIdentifier(identifier: string): Promise<void> {
  const copied = await copyText(identifier, browser.root?.ownerDocument);
  browser.host?.showMessage(copied ? `Copied ${identifier}` : 'Copy unavailable');
}

const ACTIONS = '[data-learn-constant], [data-close-constant-detail], [data-copy-constant], [data-insert-constant]';

function onLibraryClick(event: Event): void {
  const target = event.target instanceof Element ? event.target.closest<HTMLElement>(ACTIONS) : null;
  if (!target) return;
  const { learnConstant, copyConstant, insertConstant: insert } = target.dataset;
  if (learnConstant !== undefined) {
    browser.open = learnConstant;
    renderConstants();
    const detail = element('settings-constant-detail');
    detail?.focus({ preventScroll: true });
    // Beside the cards the pane stays in view by itself; below them it is brought up.
    if (!browser.root?.ownerDocument.defaultView?.matchMedia?.(PANE_BESIDE_CARDS).matches) {
      detail?.scrollIntoView({ block: 'start' });
    }
  } else if (target.dataset.closeConstantDetail !== undefined) {
    const wasOpen = browser.open;
    browser.open = undefined;
    renderConstants();
    if (wasOpen !== undefined) {
      browser.root?.querySelector<HTMLElement>(`[data-constant-card="${CSS.escape(wasOpen)}"]`)?.focus();
    }
  } else if (copyConstant !== undefined) {
    void copyIdentifier(copyConstant);
  } else if (insert !== undefined) {
    void insertConstant(insert);
  }
}

/** Wires the browser inside the settings root and asks for the catalog; answers the remover. */
export function initConstantsBrowser(root: HTMLElement, host: ConstantsBrowserHost): () => void {
  const signal = pageSignal();
  browser.root = root;
  browser.host = host;
  const library = element('constants-library');
  const search = element<HTMLInputElement>('settings-constants-search');
  const select = element<HTMLSelectElement>('settings-constants-category');
  if (!library || !search || !select) return () => undefined;
  const onSearch = (): void => {
    browser.search = search.value;
    browser.open = undefined;
    renderConstants();
  };
  const onFilter = (): void => {
    browser.filter = select.value;
    browser.open = undefined;
    renderConstants();
  };
  search.addEventListener('input', onSearch, { signal });
  select.addEventListener('change', onFilter, { signal });
  library.addEventListener('click', onLibraryClick, { signal });
  void constantsCatalog().then((list) => {
    browser.list = list;
    const version = root.querySelector<HTMLElement>('#constants-catalog-version');
    if (version) version.textContent = catalogVersion() || 'Bundled offline catalog';
    renderConstants();
  });
  return () => {
    search.removeEventListener('input', onSearch);
    select.removeEventListener('change', onFilter);
    library.removeEventListener('click', onLibraryClick);
  };
}
