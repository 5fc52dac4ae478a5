// The settings view's markup: header, sidebar, one panel per category, and footer.
import { constantsLibraryMarkup } from './constants-browser/markup';
import { escapeHtml } from '../shared/dom';
import { iconMarkup } from '../shared/icons';
import { FONT_THEMES, type FontTheme } from '../shared/preferences-model';
import { shortcutHelpRows } from '../shared/shortcut-labels';
import { controlMarkup, launcherDetailsMarkup } from './controls/markup';
import { panelItems, type LocaleNaming, type PanelItem, type RowSpec } from './controls/table';
import { SETTINGS_CATEGORIES, type CategorySpec } from './categories';

const text = escapeHtml;

const requiresAttribute = (capability: string | undefined): string =>
  capability === undefined ? '' : ` data-requires="${capability}"`;

/** The words a row is found by: title, hint and keywords, lower-cased. */
export function rowSearchText(row: Pick<RowSpec, 'title' | 'hint' | 'keywords'>): string {
  return [row.title, row.hint, row.keywords ?? '']
    .filter((part) => part !== '')
    .join(' ')
    .toLowerCase();
}

function rowMarkup(row: RowSpec, category: CategorySpec): string {
  const block = row.control.kind === 'about' ? ' settings-row--block' : '';
  const hint =
    row.hint === '' ? '' : `<span class="settings-row-hint" data-hint="${text(row.hint)}">${text(row.hint)}</span>`;
  const details =
    row.control.kind === 'launcher' ? `<div class="settings-row-details">${launcherDetailsMarkup()}</div>` : '';
  return (
    `<div class="settings-row${block}"${requiresAttribute(row.requires)} data-search="${text(rowSearchText(row))}" ` +
    `data-title="${text(row.title)}">` +
    `<span class="settings-breadcrumb" hidden>${text(category.label)}</span>` +
    `<div class="settings-row-text"><span class="settings-row-title">${text(row.title)}</span>${hint}</div>` +
    `<div class="settings-row-control">${controlMarkup(row)}</div>${details}</div>`
  );
}

/** Each font theme's tile: its class, title and caption. */
const FONT_PREVIEWS: Readonly<Record<FontTheme, readonly [style: string, title: string, caption: string]>> = {
  veloma: ['is-veloma', 'Veloma', 'Calm serif display'],
  'retro-lcd': ['is-retro', 'Retro LCD', 'Seven-segment display'],
  'technical-plex': ['is-technical', 'Technical Plex', 'Monospaced display'],
};

function fontPreviewsMarkup(): string {
  const tiles = FONT_THEMES.map((id) => {
    const [style, title, caption] = FONT_PREVIEWS[id];
    return (
      `<div class="font-preview ${style}" data-font-preview="${id}"><span class="font-preview-title">${title}</span>` +
      `<span class="font-preview-sample">12,345.67</span><span class="font-preview-caption">${caption}</span></div>`
    );
  }).join('');
  return `<div class="font-previews settings-font-previews" aria-label="Font theme previews" role="group">${tiles}</div>`;
}

function numberPreviewMarkup(): string {
  return (
    '<div class="settings-preview"><div class="settings-row-text">' +
    '<span class="settings-row-title">Preview</span>' +
    '<span class="settings-row-hint">The sample 1234567.891 written with these settings.</span></div>' +
    '<output class="settings-preview-value" id="settings-preview" aria-live="polite">1,234,567.891</output></div>'
  );
}

function itemMarkup(item: PanelItem, category: CategorySpec): string {
  if (item.kind === 'font-previews') return fontPreviewsMarkup();
  if (item.kind === 'number-preview') return numberPreviewMarkup();
  return rowMarkup(item, category);
}

function shortcutRows(): RowSpec[] {
  return shortcutHelpRows().map((entry) => ({
    kind: 'row',
    title: entry.description,
    hint: '',
    control: { kind: 'keys', keys: entry.keys },
  }));
}

function panelMarkup(category: CategorySpec, items: readonly PanelItem[]): string {
  const { id } = category;
  const reset =
    category.resets.length === 0
      ? ''
      : `<button type="button" class="button settings-reset" data-reset-category="${id}" data-press>` +
        `${iconMarkup('history')}<span>Reset</span></button>`;
  const body =
    id === 'constants'
      ? constantsLibraryMarkup()
      : (id === 'shortcuts' ? shortcutRows() : items).map((item) => itemMarkup(item, category)).join('');
  const frameless = id === 'constants' ? ' settings-card--bare' : '';
  return (
    `<section class="settings-panel" id="settings-panel-${id}" role="tabpanel" data-settings-panel="${id}"` +
    `${requiresAttribute(category.requires)} aria-labelledby="settings-${id}" tabindex="-1" hidden>` +
    '<header class="settings-panel-heading">' +
    `<span class="settings-glyph">${iconMarkup(category.glyph)}</span>` +
    `<div class="settings-panel-title"><h3 id="settings-${id}">${text(category.label)}</h3>` +
    `<p>${text(category.description)}</p></div>${reset}</header>` +
    `<div class="settings-card${frameless}">${body}</div>` +
    `<p class="settings-error" id="settings-${id}-error" role="status"></p></section>`
  );
}

function sidebarMarkup(): string {
  return SETTINGS_CATEGORIES.map(
    (category, index) =>
      `<button type="button" class="settings-category" role="tab" data-settings-category="${category.id}"` +
      `${requiresAttribute(category.requires)} aria-controls="settings-panel-${category.id}" ` +
      `aria-selected="${index === 0}" tabindex="${index === 0 ? 0 : -1}" data-press>` +
      `<span class="settings-glyph">${iconMarkup(category.glyph)}</span>` +
      `<span class="settings-category-label">${text(category.label)}</span>` +
      `${iconMarkup('chevron', 'settings-chevron')}</button>`,
  ).join('');
}

/** The whole view: header, sidebar beside the panels, and footer. */
export function renderSettingsView(naming?: LocaleNaming): string {
  const items = panelItems(naming);
  const panels = SETTINGS_CATEGORIES.map((category) => panelMarkup(category, items[category.id])).join('');
  return (
    '<header class="settings-header">' +
    '<button type="button" class="icon-button settings-back" id="settings-back" aria-label="Back to categories" ' +
    `title="Back" hidden data-press>${iconMarkup('chevron', 'icon-back')}</button>` +
    '<div class="settings-heading"><p class="settings-kicker">Make Tallora yours</p>' +
    '<h2 class="settings-title" id="settings-title">Settings</h2></div>' +
    '<div class="settings-search">' +
    `<span class="field">${iconMarkup('search')}<input type="search" class="input" id="settings-search" ` +
    'placeholder="Search settings" aria-label="Search settings" autocomplete="off" spellcheck="false" ' +
    'aria-describedby="settings-search-summary"></span>' +
    '<p class="settings-search-summary" id="settings-search-summary" role="status"></p></div>' +
    '<button type="button" class="icon-button settings-close" id="close-settings" aria-label="Close settings" ' +
    `title="Close">${iconMarkup('close')}</button></header>` +
    '<div class="settings-layout">' +
    `<div class="settings-sidebar" role="tablist" aria-label="Settings categories">${sidebarMarkup()}</div>` +
    `<div class="settings-content" id="settings-content">${panels}` +
    '<p class="settings-no-matches" id="settings-no-matches" hidden>No setting matches that search.</p></div></div>' +
    '<footer class="settings-footer"><p class="settings-message" id="settings-message" role="status"></p>' +
    '<button type="button" class="button" id="reset-settings" data-press>Reset all settings</button></footer>'
  );
}
