// The shell's redraw after every state change: attributes for the style sheet, the header's
// buttons, the switcher, the pane toggles, the History list and the status line.
import { renderHistoryList } from './history';
import { iconMarkup, type IconName } from '../shared/icons';
import { lineResultCopyText, lineStatusText } from './line-mode/line-mode';
import { shellElements } from './elements';
import { titleCase } from './info';
import { isMedium, isWide, renderInfoRows } from './panes';
import { MODES } from '../shared/preferences-model';
import { state } from '../shared/store';
import { syncTermsGate } from '../shared/terms';
import { applyTheme, resolveTheme, systemPrefersDark } from '../shared/theme';
import type { KeyGestures } from './swipe';
import type { MainView } from './view';

const THEME_ICONS = { system: 'half-circle', light: 'sun', dark: 'moon' } as const;

let announced = '';

/** Writes a data attribute only when it changes: every write makes the page restyle. */
function setData(element: HTMLElement, key: string, value: string): void {
  if (element.dataset[key] !== value) element.dataset[key] = value;
}

function setAttribute(element: HTMLElement, name: string, value: string): void {
  if (element.getAttribute(name) !== value) element.setAttribute(name, value);
}
let shownThemeIcon = '';
let shownSoundIcon = '';

function setIcon(button: HTMLElement, name: IconName, shown: string): string {
  if (shown !== name) button.innerHTML = iconMarkup(name);
  return name;
}

function renderLineResultBar(page: Document): void {
  const text = page.getElementById('line-result-text');
  const copy = page.getElementById('line-status-copy');
  if (!text || !copy) return;
  const inLine = state.preferences.mode === 'line';
  const status = inLine ? lineStatusText() : '';
  if (text.textContent !== status) text.textContent = status;
  const copyText = inLine ? lineResultCopyText() : undefined;
  if (copy.hidden !== (copyText === undefined)) copy.hidden = copyText === undefined;
  if (copyText !== undefined) setAttribute(copy, 'aria-label', `Copy line result ${copyText}`);
}

function renderPaneToggle(button: HTMLElement, collapsed: boolean, name: string, shown: boolean): void {
  const label = `${collapsed ? 'Expand' : 'Collapse'} ${name}`;
  setAttribute(button, 'aria-expanded', String(!collapsed));
  setAttribute(button, 'aria-label', label);
  setAttribute(button, 'title', label);
  if (button.hidden !== !shown) button.hidden = !shown;
}

/** Redraws the shell; the gestures follow their two preferences on every redraw. */
export function renderShell(
  view: MainView,
  gestures: Pick<KeyGestures, 'applyGesturePreferences'>,
  page: Document = document,
): void {
  const elements = shellElements();
  const preferences = state.preferences;
  const root = page.documentElement;

  syncTermsGate(elements.termsDialog, preferences.acceptedTermsVersion);

  const shell = elements.shell;
  setData(shell, 'mode', preferences.mode);
  setData(shell, 'historyCollapsed', String(preferences.historyCollapsed));
  setData(shell, 'toolsCollapsed', String(preferences.toolsCollapsed));
  setData(shell, 'busy', String(state.busy));
  setData(shell, 'density', preferences.density);
  setData(shell, 'largeDisplay', String(preferences.largeDisplay));
  setData(shell, 'swipeGestures', String(preferences.swipeGestures));
  gestures.applyGesturePreferences();

  setData(root, 'fontTheme', preferences.fontTheme);
  setData(root, 'motion', preferences.motion);
  applyTheme(preferences.theme, root);

  renderHistoryList(elements.historyList);
  if (state.status !== announced) {
    announced = state.status;
    elements.status.textContent = state.status;
  }
  if (view.infoPanelOpen) renderInfoRows();

  renderLineResultBar(page);

  const theme = preferences.theme;
  const themeName = theme === 'system' ? `system (${resolveTheme('system', systemPrefersDark())})` : theme;
  shownThemeIcon = setIcon(elements.theme, THEME_ICONS[theme], shownThemeIcon);
  setAttribute(elements.theme, 'aria-label', `Theme: ${themeName}. Activate to change.`);
  setAttribute(elements.theme, 'title', `Theme: ${themeName}`);
  if (elements.moreThemeValue.textContent !== titleCase(theme)) elements.moreThemeValue.textContent = titleCase(theme);

  const sound = preferences.keySound;
  shownSoundIcon = setIcon(elements.toggleSound, sound ? 'speaker' : 'speaker-off', shownSoundIcon);
  setAttribute(elements.toggleSound, 'aria-pressed', String(sound));
  setAttribute(elements.toggleSound, 'title', `Key sound: ${sound ? 'on' : 'off'}`);

  for (const [mode, radio] of elements.modeRadios) {
    const current = mode === preferences.mode;
    setAttribute(radio, 'aria-checked', String(current));
    setAttribute(radio, 'tabindex', current ? '0' : '-1');
  }
  const active = String(MODES.indexOf(preferences.mode));
  if (elements.switcher.style.getPropertyValue('--active') !== active)
    elements.switcher.style.setProperty('--active', active);

  if (preferences.mode === 'line') setAttribute(elements.variablesTool, 'aria-current', 'true');
  else if (elements.variablesTool.hasAttribute('aria-current')) elements.variablesTool.removeAttribute('aria-current');

  renderPaneToggle(elements.toggleTools, preferences.toolsCollapsed, 'tools', isMedium());
  renderPaneToggle(elements.toggleHistory, preferences.historyCollapsed, 'History', isWide());
}
