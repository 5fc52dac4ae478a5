// The markup of each kind of settings control, drawn from its row of the controls table.
import { escapeHtml } from '../../shared/dom';
import { iconMarkup } from '../../shared/icons';
import type { ChoiceOption, ControlSpec, RowSpec } from './table';

const text = escapeHtml;

function switchMarkup(id: string, label: string): string {
  return (
    `<label class="veloma-switch"><input type="checkbox" role="switch" id="${id}" aria-label="${text(label)}">` +
    `<span class="switch-track"><span class="switch-thumb">${iconMarkup('check')}</span></span></label>`
  );
}

function selectMarkup(id: string, label: string, options: readonly ChoiceOption[]): string {
  const choices = options
    .map(([value, name]) => `<option value="${text(String(value))}">${text(name)}</option>`)
    .join('');
  return (
    `<span class="veloma-select"><select id="${id}" aria-label="${text(label)}">${choices}</select>` +
    `${iconMarkup('chevron')}</span>`
  );
}

export function segmentMarkup(field: string, label: string, options: readonly ChoiceOption[]): string {
  const buttons = options
    .map(
      ([value, name], index) =>
        `<button type="button" class="segment-option" role="radio" data-value="${text(String(value))}" ` +
        `aria-checked="false" tabindex="${index === 0 ? 0 : -1}" data-press>${text(name)}</button>`,
    )
    .join('');
  return (
    `<div class="veloma-segment" role="radiogroup" aria-label="${text(label)}" data-setting-segment="${field}" ` +
    `style="--options: ${options.length}"><span class="segment-thumb"></span>${buttons}</div>`
  );
}

function buttonMarkup(button: Extract<ControlSpec, { kind: 'button' }>): string {
  const style = button.danger ? 'button button--danger' : 'button';
  return (
    `<button type="button" class="${style}" id="${button.id}" data-press>${iconMarkup(button.glyph)}` +
    `<span>${text(button.label)}</span></button>`
  );
}

function shortcutMarkup(): string {
  return (
    '<div class="settings-shortcut">' +
    '<input type="text" class="input" id="settings-widget-shortcut" readonly aria-label="Summon shortcut" ' +
    'aria-describedby="settings-widget-error" autocomplete="off" spellcheck="false">' +
    '<button type="button" class="button" id="settings-widget-apply" data-press>Apply</button></div>'
  );
}

function launcherMarkup(): string {
  return (
    `<button type="button" class="button" id="settings-install-cli" disabled data-press>` +
    `<span data-cli-glyph>${iconMarkup('keyboard')}</span><span data-cli-label>Install</span></button>`
  );
}

/** The details under the command-line row: status, path and the help for the search path. */
export function launcherDetailsMarkup(): string {
  return (
    '<div class="settings-cli">' +
    '<p class="settings-cli-status" id="settings-cli-status" role="status">Checking\u2026</p>' +
    '<code class="settings-cli-path" id="settings-cli-path" aria-label="Command line installation path"></code>' +
    '<p class="settings-cli-help" id="settings-cli-help" hidden></p></div>'
  );
}

function transferMarkup(): string {
  return (
    '<div class="settings-transfer">' +
    `<button type="button" class="button" id="export-settings" data-press>${iconMarkup('copy')}<span>Export settings</span></button>` +
    `<button type="button" class="button" id="import-settings" data-press>${iconMarkup('document')}<span>Import settings</span></button>` +
    '<input type="file" id="import-settings-file" accept="application/json,.json" hidden tabindex="-1"></div>'
  );
}

const LINK = 'target="_blank" rel="noopener noreferrer"';

/** The About card: identity, version, the three facts, and the credits behind their toggle. */
export function aboutMarkup(): string {
  return (
    '<div class="about-card">' +
    '<div class="about-identity">' +
    `<span class="about-mark">${iconMarkup('leaf')}</span>` +
    '<span class="about-names"><strong class="about-name">Tallora</strong>' +
    '<span class="about-credit">Made by Marrowgate, one calculator at a time.</span></span>' +
    '<button type="button" class="about-version" id="about-copy-version" aria-label="Copy version" ' +
    `title="Copy version" data-press>Loading\u2026</button></div>` +
    '<dl class="about-facts">' +
    '<div><dt>Local-first</dt><dd>Calculations, documents, memory, and History stay on this device unless you ' +
    'explicitly export them.</dd></div>' +
    '<div><dt>Fonts</dt><dd>Source Serif 4, Inter, DSEG7, IBM Plex.</dd></div>' +
    '<div><dt>Constants</dt><dd>CODATA 2022 / NIST and the 2019 SI definitions.</dd></div></dl>' +
    '<button type="button" class="about-credits-toggle" id="about-credits-toggle" aria-expanded="false" ' +
    `aria-controls="about-credits" data-press><span>Credits &amp; licenses</span>${iconMarkup('chevron')}</button>` +
    '<div class="about-credits" id="about-credits" hidden>' +
    '<p>Fonts: Source Serif 4 by Adobe, Inter by Rasmus Andersson, DSEG7 by Keshikan and IBM Plex by IBM, ' +
    `each under the <a href="https://openfontlicense.org/" ${LINK}>SIL Open Font License 1.1</a>; ` +
    'Source Serif 4 and Inter are cut down to the characters Tallora shows.</p>' +
    '<p>Constants: CODATA 2022 / NIST, the 2019 SI definitions, and cited standards; catalog vintage ' +
    '<span id="constants-catalog-version">\u2026</span>. ' +
    `Read more at the <a href="https://physics.nist.gov/cuu/Constants/" ${LINK}>NIST reference on constants</a>.</p>` +
    '<p>Key sounds: synthesized for Tallora from short tones and filtered noise, trimmed, normalized and ' +
    'written as mono clips; no recordings are used.</p></div></div>'
  );
}

/** The control of a row. */
export function controlMarkup(row: RowSpec): string {
  const { control } = row;
  switch (control.kind) {
    case 'switch':
      return switchMarkup(control.id, row.title);
    case 'select':
      return selectMarkup(control.id, control.ariaLabel ?? row.title, control.options);
    case 'segment':
      return segmentMarkup(control.field, control.ariaLabel ?? row.title, control.options);
    case 'button':
      return buttonMarkup(control);
    case 'shortcut':
      return shortcutMarkup();
    case 'launcher':
      return launcherMarkup();
    case 'transfer':
      return transferMarkup();
    case 'about':
      return aboutMarkup();
    case 'keys':
      return `<kbd class="settings-keys">${text(control.keys)}</kbd>`;
  }
}
