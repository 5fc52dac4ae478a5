// The constants browser's markup: the library around the cards, one card, and the detail pane.
import { constantSearchText } from './model';
import type { ScientificConstant } from '../../shared/constants-catalog';
import { escapeHtml } from '../../shared/dom';
import { iconMarkup, type IconName } from '../../shared/icons';
import { CONSTANTS_VIEWS } from '../../shared/preferences-model';
import { segmentMarkup } from '../controls/markup';
import { choices } from '../controls/table';
import { highlightMatches } from '../search-terms';

const text = escapeHtml;

/** The library: hero, toolbar, the card container and the detail pane. */
export function constantsLibraryMarkup(): string {
  return (
    '<div class="constants-library" id="constants-library" data-constants-view="list">' +
    '<section class="constants-hero">' +
    '<p class="settings-kicker">Scientific reference</p>' +
    '<h4 class="constants-hero-title">Reliable constants, ready to calculate</h4>' +
    '<p>In Line mode, type <code>_</code> to browse constants, then use a callable identifier such as <code>_c</code>.</p>' +
    '<p class="constants-example"><code>energy = mass \u00d7 _c ^ 2</code><span>Uses the exact speed of light</span></p>' +
    '</section>' +
    '<div class="constants-toolbar">' +
    '<label class="visually-hidden" for="settings-constants-search">Search the constants library</label>' +
    `<span class="field constants-search">${iconMarkup('search')}` +
    '<input type="search" class="input" id="settings-constants-search" ' +
    'placeholder="Search symbol, name, use, history\u2026" autocomplete="off" spellcheck="false"></span>' +
    `<span class="veloma-select"><select id="settings-constants-category" aria-label="Filter by category">` +
    `<option value="all">All categories</option></select>${iconMarkup('chevron')}</span>` +
    segmentMarkup('constantsView', 'Layout', choices(CONSTANTS_VIEWS, { list: 'List', grid: 'Grid' })) +
    '<p class="constants-summary" id="constants-filter-summary" role="status">Loading constants\u2026</p>' +
    '</div>' +
    '<div class="constants-browser">' +
    '<div class="constants-grid" id="settings-constants-grid" aria-live="polite"></div>' +
    '<aside class="constant-detail" id="settings-constant-detail" aria-label="Constant details" tabindex="-1" hidden></aside>' +
    '</div></div>'
  );
}

function unitMarkup(constant: ScientificConstant, search: string): string {
  return constant.unit === '' ? 'dimensionless' : highlightMatches(constant.unit, search);
}

function actionButton(
  glyph: IconName,
  label: string,
  attribute: string,
  identifier: string,
  showLabel = label,
): string {
  return (
    `<button type="button" class="constant-action" ${attribute}="${text(identifier)}" aria-label="${text(label)}" ` +
    `title="${text(label)}" data-press>${iconMarkup(glyph)}<span class="constant-action-label">${text(showLabel)}</span></button>`
  );
}

/** One constant's card; the breadcrumb shows only while a search of the whole settings is on. */
export function constantCardMarkup(constant: ScientificConstant, search: string, settingsSearch: boolean): string {
  const mark = (value: string): string => highlightMatches(value, search);
  const exact = constant.status === 'exact';
  return (
    `<article class="constant-card" data-constant-card="${text(constant.identifier)}" ` +
    `data-search="${text(constantSearchText(constant))}" tabindex="-1">` +
    `<p class="constant-breadcrumb"${settingsSearch ? '' : ' hidden'}>Constants / ${text(constant.category)}</p>` +
    '<div class="constant-identity">' +
    `<span class="constant-symbol" aria-hidden="true">${mark(constant.symbol)}</span>` +
    `<span class="constant-category">${text(constant.category)}</span></div>` +
    '<div class="constant-naming">' +
    `<h4 class="constant-name">${mark(constant.name)}</h4>` +
    `<code class="constant-identifier">${mark(constant.identifier)}</code></div>` +
    `<p class="constant-value"><span>${mark(constant.value)}</span> <span class="constant-unit">${unitMarkup(constant, search)}</span></p>` +
    `<p class="constant-status"><span class="constant-badge is-${text(constant.status)}">${exact ? 'Exact' : 'Measured'}</span></p>` +
    `<p class="constant-explanation">${mark(constant.explanation)}</p>` +
    '<div class="constant-actions">' +
    actionButton('copy', 'Copy identifier', 'data-copy-constant', constant.identifier) +
    actionButton('keypad', 'Insert in Line', 'data-insert-constant', constant.identifier) +
    actionButton('document', 'Learn more', 'data-learn-constant', constant.identifier) +
    '</div></article>'
  );
}

const NO_HISTORY = 'No individual historical note is included; the source record below documents the current standard.';

/** The detail pane of one constant: the full record, its history and its relations. */
export function constantDetailMarkup(
  constant: ScientificConstant,
  list: readonly ScientificConstant[],
  search: string,
): string {
  const mark = (value: string): string => highlightMatches(value, search);
  const exact = constant.status === 'exact';
  const history = constant.history ?? [];
  const timeline =
    history.length === 0
      ? `<p>${NO_HISTORY}</p>`
      : '<ol class="constant-timeline">' +
        history
          .map(
            (entry) =>
              `<li><span class="constant-year">${mark(entry.year)}</span>` +
              `<p><strong>${mark(entry.event)}</strong> ${mark(entry.fact)}</p>` +
              `<p class="constant-credit">${mark(entry.people_or_organization)} \u00b7 ${mark(entry.source)}</p></li>`,
          )
          .join('') +
        '</ol>';
  const related = (constant.related ?? [])
    .map((identifier) => list.find((candidate) => candidate.identifier === identifier))
    .filter((found): found is ScientificConstant => found !== undefined)
    .map(
      (found) =>
        `<button type="button" class="constant-related" data-learn-constant="${text(found.identifier)}" data-press>` +
        `<span class="constant-symbol" aria-hidden="true">${mark(found.symbol)}</span>` +
        `<span>${mark(found.name)}</span><code>${mark(found.identifier)}</code></button>`,
    )
    .join('');
  const uncertainty =
    constant.uncertainty === null || constant.uncertainty === undefined
      ? ''
      : `<p class="constant-uncertainty">Standard uncertainty: ${mark(constant.uncertainty)}</p>`;
  return (
    `<button type="button" class="button constant-back" data-close-constant-detail data-press>` +
    `${iconMarkup('chevron', 'icon-back')}<span>Back to constants</span></button>` +
    '<header class="constant-detail-header">' +
    `<span class="constant-symbol constant-symbol--large" aria-hidden="true">${mark(constant.symbol)}</span>` +
    `<p class="settings-kicker">${mark(constant.category)}</p>` +
    `<h4 class="constant-name">${mark(constant.name)}</h4>` +
    `<code class="constant-identifier">${mark(constant.identifier)}</code></header>` +
    '<div class="constant-measure">' +
    `<p class="constant-value"><span>${mark(constant.value)}</span> <span class="constant-unit">${unitMarkup(constant, search)}</span></p>` +
    `<span class="constant-badge is-${text(constant.status)}">${exact ? 'Exact definition' : 'Measured value'}</span>` +
    `${uncertainty}</div>` +
    `<section><h5>What it means</h5><p>${mark(constant.explanation)}</p></section>` +
    `<section><h5>Why it matters</h5><p>${mark(constant.relevance)}</p></section>` +
    `<section><h5>Historical note</h5>${timeline}</section>` +
    (related === ''
      ? ''
      : `<section><h5>Related constants</h5><div class="constant-related-list">${related}</div></section>`) +
    `<section><h5>Source and vintage</h5><p>${mark(constant.source)} \u00b7 ${mark(constant.source_vintage)}</p></section>` +
    '<div class="constant-actions constant-detail-actions">' +
    actionButton('copy', `Copy ${constant.identifier}`, 'data-copy-constant', constant.identifier) +
    actionButton('keypad', 'Insert in Line', 'data-insert-constant', constant.identifier) +
    '</div>'
  );
}
