// The constant completion list of the Line-mode editor: opened by a name with "_" at the caret,
// placed under the caret, browsed with the arrow and page keys, inserted with Enter, Tab or a tap.
import {
  completionPageSize,
  completionQuery,
  moveSelection,
  rankConstants,
  type CompletionConstant,
  type CompletionQuery,
} from './completion-model';
import { escapeHtml } from '../../shared/dom';
import { echoSpot } from './echo-rows';
import { replaceFieldText } from './insert';
import { pageSignal } from '../../shared/page-signal';

export const COMPLETION_HINT =
  'Constants — type a symbol or name. Use arrows or scroll to browse; Enter, Tab, or tap to insert.';
export const NO_MATCH_TEXT = 'No matching constant yet. Keep typing to use this as a variable.';

/** What the list needs from the page. */
export interface CompletionOptions<C extends CompletionConstant> {
  field: HTMLTextAreaElement;
  /** The echo whose children are the document's line rows. */
  echo: HTMLElement;
  /** The catalog, fetched on first need. */
  loadCatalog(): Promise<readonly C[]>;
  /** The text a constant matches against. */
  searchText(constant: C): string;
  /** Whether an input-method composition is running. */
  composing(): boolean;
  /** The document line the field's text starts on (it may hold a window of a long document). */
  firstLine?(): number;
}

export interface Completion {
  /** Follows the caret: opens, moves or closes the list; `forced` starts the selection afresh. */
  update(forced: boolean): Promise<void>;
  /** Takes the list's keys; answers whether the key was taken from the editor. */
  handleKey(event: KeyboardEvent): boolean;
  /** Puts the caret marker back into a redrawn echo and places the list at it. */
  placeMarker(): void;
  close(): void;
  isOpen(): boolean;
}

const GAP = 8;
const MARGIN = 12;

export function createCompletion<C extends CompletionConstant>(options: CompletionOptions<C>): Completion {
  const signal = pageSignal();
  const { field, echo } = options;
  const page = field.ownerDocument;
  let query: CompletionQuery | undefined;
  let matches: readonly C[] = [];
  let selected = 0;
  let list: HTMLElement | undefined;
  let scroller: HTMLElement | undefined;
  /** The caret and text of the last insertion: the list stays closed there. */
  let inserted: { caret: number; text: string } | undefined;
  let frame: number | undefined;

  function ensureList(): HTMLElement {
    if (list) return list;
    list = page.createElement('div');
    list.id = 'constant-autocomplete';
    list.className = 'constant-autocomplete';
    list.setAttribute('role', 'listbox');
    list.setAttribute('aria-label', 'Scientific constants');
    const hint = page.createElement('p');
    hint.className = 'constant-autocomplete-hint';
    hint.textContent = COMPLETION_HINT;
    scroller = page.createElement('div');
    scroller.className = 'constant-autocomplete-scroll';
    list.append(hint, scroller);
    // A press on the list keeps the focus in the editor.
    list.addEventListener('pointerdown', (event) => event.preventDefault(), { signal });
    list.addEventListener('mousedown', (event) => event.preventDefault(), { signal });
    list.addEventListener(
      'click',
      (event) => {
        const option =
          event.target instanceof Element ? event.target.closest<HTMLElement>('[data-option-index]') : null;
        const constant = option ? matches[Number(option.dataset.optionIndex)] : undefined;
        if (constant) insert(constant);
      },
      { signal },
    );
    page.body.append(list);
    field.setAttribute('role', 'combobox');
    field.setAttribute('aria-autocomplete', 'list');
    field.setAttribute('aria-controls', list.id);
    return list;
  }

  function optionMarkup(constant: C, index: number): string {
    const value = constant.unit === '' ? constant.value : `${constant.value} ${constant.unit}`;
    return (
      `<div id="constant-option-${index}" class="constant-option" role="option" data-option-index="${index}" ` +
      `aria-selected="${index === selected}"><strong class="constant-option-identifier">${escapeHtml(constant.identifier)}</strong>` +
      `<span class="constant-option-symbol">${escapeHtml(constant.symbol)}</span>` +
      `<span class="constant-option-name">${escapeHtml(constant.name)}</span>` +
      `<span class="constant-option-value">${escapeHtml(value)}</span>` +
      `<span class="constant-option-explanation">${escapeHtml(constant.explanation)}</span></div>`
    );
  }

  function render(): void {
    const element = ensureList();
    selected = Math.min(selected, Math.max(0, matches.length - 1));
    scroller!.innerHTML =
      matches.length === 0
        ? `<p class="constant-autocomplete-empty">${NO_MATCH_TEXT}</p>`
        : matches.map(optionMarkup).join('');
    element.classList.add('is-visible');
    field.setAttribute('aria-expanded', 'true');
    showSelection();
  }

  function showSelection(): void {
    if (!scroller) return;
    for (const option of scroller.querySelectorAll<HTMLElement>('[role="option"]')) {
      option.setAttribute('aria-selected', String(option.id === `constant-option-${selected}`));
    }
    const current = matches.length > 0 ? page.getElementById(`constant-option-${selected}`) : null;
    if (current) {
      field.setAttribute('aria-activedescendant', current.id);
      current.scrollIntoView?.({ block: 'nearest' });
    } else {
      field.removeAttribute('aria-activedescendant');
    }
  }

  function hide(): void {
    list?.classList.remove('is-visible');
    field.setAttribute('aria-expanded', 'false');
    field.removeAttribute('aria-activedescendant');
    echo.querySelector('.completion-caret')?.remove();
  }

  function close(): void {
    query = undefined;
    matches = [];
    hide();
  }

  function placeMarker(): void {
    if (!query || !list?.classList.contains('is-visible')) return;
    echo.querySelector('.completion-caret')?.remove();
    const caret = field.selectionStart;
    const text = field.value;
    const spot = echoSpot(echo, text, caret, options.firstLine?.() ?? 0);
    if (!spot) return;
    const marker = page.createElement('span');
    marker.className = 'completion-caret';
    insertAtOffset(spot.element, spot.offset, marker);
    if (frame !== undefined) cancelAnimationFrame(frame);
    frame = requestAnimationFrame(() => {
      frame = undefined;
      position(marker);
    });
  }

  function position(marker: HTMLElement): void {
    if (!list || !marker.isConnected) return;
    const view = page.defaultView;
    const viewport = view?.visualViewport;
    const width = viewport?.width ?? view?.innerWidth ?? 0;
    const height = viewport?.height ?? view?.innerHeight ?? 0;
    const anchor = marker.getBoundingClientRect();
    const box = list.getBoundingClientRect();
    let top = anchor.bottom + GAP;
    if (top + box.height > height - MARGIN) top = anchor.top - GAP - box.height;
    top = Math.min(Math.max(top, MARGIN), Math.max(MARGIN, height - MARGIN - box.height));
    const left = Math.min(Math.max(anchor.left, MARGIN), Math.max(MARGIN, width - MARGIN - box.width));
    list.style.top = `${Math.round(top)}px`;
    list.style.left = `${Math.round(left)}px`;
  }

  function insert(constant: C): void {
    const span = query;
    if (!span) return;
    replaceFieldText(field, span.start, span.end, constant.identifier, 'insertReplacementText');
    close();
    inserted = { caret: field.selectionStart, text: constant.identifier };
  }

  async function update(forced: boolean): Promise<void> {
    let next = completionQuery({
      text: field.value,
      selectionStart: field.selectionStart,
      selectionEnd: field.selectionEnd,
      composing: options.composing(),
    });
    if (inserted && next && inserted.caret === field.selectionStart && inserted.text === next.text) {
      next = undefined;
    } else {
      inserted = undefined;
    }
    if (forced || !next || !query || next.start !== query.start || next.text !== query.text) selected = 0;
    query = next;
    if (!next) {
      hide();
      return;
    }
    const catalog = await options.loadCatalog();
    if (query !== next) return;
    matches = rankConstants(catalog, next.text, options.searchText);
    render();
    placeMarker();
  }

  function handleKey(event: KeyboardEvent): boolean {
    if (!query || !list?.classList.contains('is-visible')) return false;
    const count = matches.length;
    switch (event.key) {
      case 'Escape':
        inserted = { caret: field.selectionStart, text: query.text };
        close();
        return true;
      case 'ArrowDown':
      case 'ArrowUp':
        selected = moveSelection(selected, event.key === 'ArrowDown' ? 1 : -1, count);
        showSelection();
        return true;
      case 'PageDown':
      case 'PageUp': {
        const page = completionPageSize(list.getBoundingClientRect().height || undefined);
        selected = moveSelection(selected, event.key === 'PageDown' ? page : -page, count);
        showSelection();
        return true;
      }
      case 'Enter':
      case 'Tab': {
        const constant = matches[selected];
        if (!constant || (event.key === 'Tab' && event.shiftKey)) return false;
        insert(constant);
        return true;
      }
      default:
        return false;
    }
  }

  return { update, handleKey, placeMarker, close, isOpen: () => list?.classList.contains('is-visible') ?? false };
}

/** Puts `node` at character `offset` of `row`'s text, or at its end. */
export function insertAtOffset(row: Element, offset: number, node: Node): void {
  const walker = row.ownerDocument.createTreeWalker(row, NodeFilter.SHOW_TEXT);
  let remaining = offset;
  for (let text = walker.nextNode() as Text | null; text; text = walker.nextNode() as Text | null) {
    if (remaining <= text.length) {
      text.parentNode?.insertBefore(node, text.splitText(remaining));
      return;
    }
    remaining -= text.length;
  }
  row.append(node);
}
