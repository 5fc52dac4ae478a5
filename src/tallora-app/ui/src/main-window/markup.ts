// The main window's page shell: tool rail, History pane, workspace header with the mode
// switcher, the two mode panels, the status line and the dialogs.
import { iconMarkup, type IconName } from '../shared/icons';
import { noticeMarkup } from '../shared/notice';
import { termsDialogMarkup } from '../shared/terms';

/** The markup of the parts other modules draw. */
export interface ShellPanels {
  /** The calculator panel (basic and scientific modes). */
  calculator: string;
  /** The Line-mode panel. */
  lineMode: string;
  /** The unit converter dialog. */
  unitConverter: string;
}

const tools: ReadonlyArray<[tool: string, icon: IconName, label: string]> = [
  ['functions', 'sigma', 'Scientific'],
  ['variables', 'cube', 'Variables'],
  ['constants', 'leaf', 'Constants'],
  ['units', 'ruler', 'Units'],
];

const modes: ReadonlyArray<[mode: string, icon: IconName, label: string]> = [
  ['basic', 'keypad', 'Basic'],
  ['scientific', 'sigma', 'Scientific'],
  ['line', 'document', 'Line'],
];

function toolButton(tool: string, icon: IconName, label: string, extra = ''): string {
  return (
    `<button type="button" class="tool-button${extra}" data-tool="${tool}" data-press>` +
    `${iconMarkup(icon, 'tool-icon')}<span class="tool-label">${label}</span></button>`
  );
}

function toolColumn(): string {
  return `<aside class="tool-column" aria-label="Calculator tools">
  <div class="tool-head">
    <a class="brand" href="#workspace" aria-label="Tallora home">${iconMarkup('stones', 'brand-mark')}<span class="brand-name">Tallora</span></a>
    <button type="button" id="toggle-tools" class="icon-button pane-toggle" title="Collapse tools" aria-label="Collapse tools" aria-expanded="true">${iconMarkup('collapse')}</button>
  </div>
  <nav id="tool-navigation" class="tool-navigation" aria-label="Tool categories">
    ${tools.map(([tool, icon, label]) => toolButton(tool, icon, label)).join('\n    ')}
  </nav>
  <div class="tool-foot">${toolButton('settings', 'gear', 'Settings')}</div>
</aside>`;
}

function historyPane(): string {
  return `<div id="history-scrim" class="history-scrim"></div>
<aside class="history-panel" aria-labelledby="history-title">
  <header class="history-header">
    <div class="history-heading">
      <p class="section-label">Tape</p>
      <h2 id="history-title" class="history-title">History</h2>
    </div>
    <div class="history-actions">
      <button type="button" id="clear-history" class="icon-button" aria-label="Clear history" title="Clear history">${iconMarkup('trash')}</button>
      <button type="button" id="toggle-history" class="icon-button pane-toggle" title="Collapse History" aria-label="Collapse History" aria-expanded="true">${iconMarkup('collapse')}</button>
      <button type="button" id="close-history" class="icon-button" aria-label="Close history tape" title="Close">${iconMarkup('close')}</button>
    </div>
  </header>
  <ol id="history-list" class="history-list"></ol>
</aside>`;
}

function modeSwitcher(): string {
  const radios = modes.map(
    ([mode, icon, label], index) =>
      `<button type="button" id="mode-${mode}" class="switcher-option" role="radio" data-mode="${mode}" ` +
      `aria-checked="${index === 0}" tabindex="${index === 0 ? 0 : -1}" data-press>` +
      `${iconMarkup(icon, 'switcher-icon')}<span class="switcher-label">${label}</span></button>`,
  );
  return `<div id="switcher" class="mode-switcher" role="radiogroup" aria-label="Calculator mode" style="--options: 3; --active: 0">
        <span class="switcher-thumb" aria-hidden="true"></span>
        ${radios.join('\n        ')}
      </div>`;
}

function header(): string {
  return `<header class="workspace-header">
    <h1 class="workspace-title">Tallora</h1>
    <div class="header-controls">
      <button type="button" id="open-history" class="icon-button header-button" aria-label="Show history tape" title="History" aria-expanded="false">${iconMarkup('history')}</button>
      ${modeSwitcher()}
      <div class="header-actions">
        <button type="button" id="open-units-mobile" class="icon-button header-button" data-tool="units" aria-label="Open unit converter" title="Units">${iconMarkup('ruler')}</button>
        <button type="button" id="open-settings-mobile" class="icon-button header-button" data-tool="settings" aria-label="Open settings" title="Settings">${iconMarkup('gear')}</button>
        <button type="button" id="open-info" class="icon-button header-button" aria-label="Calculation settings" title="Calculation settings" aria-expanded="false" aria-controls="info-panel">${iconMarkup('info')}</button>
        <button type="button" id="toggle-sound" class="icon-button header-button" aria-label="Key sound" aria-pressed="false" title="Key sound: off">${iconMarkup('speaker-off')}</button>
        <button type="button" id="theme" class="icon-button header-button" aria-label="Change theme" title="Change theme">${iconMarkup('half-circle')}</button>
      </div>
      <button type="button" id="open-more" class="icon-button header-button" aria-label="More" title="More" aria-haspopup="dialog" aria-expanded="false">${iconMarkup('more-h')}</button>
    </div>
    ${noticeMarkup()}
  </header>`;
}

function moreSheet(): string {
  const action = (more: string, icon: IconName, label: string, value = ''): string =>
    `<button type="button" data-more="${more}" data-press>${iconMarkup(icon)}<span>${label}</span>${value}</button>`;
  return `<dialog id="more-dialog" class="more-sheet" aria-labelledby="more-title">
  <header class="dialog-header">
    <h2 id="more-title" class="dialog-title">More</h2>
    <button type="button" id="close-more" class="icon-button" aria-label="Close More" title="Close">${iconMarkup('close')}</button>
  </header>
  <div class="more-actions">
    ${action('units', 'ruler', 'Units')}
    ${action('settings', 'gear', 'Settings')}
    ${action('information', 'info', 'Calculation information')}
    ${action('theme', 'half-circle', 'Theme', '<span id="more-theme-value">System</span>')}
  </div>
</dialog>`;
}

function infoPanel(): string {
  return `<div id="info-panel" class="info-panel" role="dialog" aria-label="Calculation settings" hidden>
  <header class="info-header">
    <h2 id="info-title">Calculation information</h2>
    <button type="button" id="close-info" class="icon-button" aria-label="Close calculation information" title="Close">${iconMarkup('close')}</button>
  </header>
  <dl id="info-list" class="info-list"></dl>
  <button type="button" id="info-open-settings" class="button">Change in Settings</button>
</div>`;
}

function clearHistoryDialog(): string {
  return `<dialog id="clear-history-dialog" class="confirm-dialog" aria-labelledby="clear-history-title" aria-describedby="clear-history-text">
  <h2 id="clear-history-title">Clear history?</h2>
  <p id="clear-history-text">This permanently removes the calculations shown in History. Memory and <code>ans</code> stay unchanged.</p>
  <div class="dialog-actions">
    <button type="button" value="cancel" class="button">Cancel</button>
    <button type="button" value="confirm" class="button button--danger">${iconMarkup('trash')}<span>Clear history</span></button>
  </div>
</dialog>`;
}

/** The whole shell, with the panels of the other modules in their places. */
export function shellMarkup(panels: ShellPanels): string {
  return `<div id="app-shell" class="app-shell" data-mode="basic">
${toolColumn()}
${historyPane()}
<main id="workspace" class="workspace" tabindex="-1">
  ${header()}
  <div class="mode-panels">
${panels.calculator}
${panels.lineMode}
  </div>
</main>
<p id="status" class="visually-hidden" role="status" aria-live="polite" aria-atomic="true"></p>
${moreSheet()}
${infoPanel()}
${panels.unitConverter}
<dialog id="settings-dialog" class="settings-dialog" aria-label="Settings"></dialog>
${clearHistoryDialog()}
${termsDialogMarkup()}
</div>`;
}
