// The shell's redraw after every state change: attributes for the style sheet, the header's
// buttons, the switcher, the pane toggles, the History list and the status line.
import { renderHistoryList } from './history';
import { iconMarkup, type IconName } from './icons';
import { lineResultCopyText, lineStatusText } from './line-mode';
import { shellElements } from './main-window-elements';
import { titleCase } from './main-window-info';
import { infoPanelOpen, isMedium, isWide, renderInfoRows } from './main-window-panes';
import { MODES } from './preferences-model';
import { state } from './store';
import { syncTermsGate } from './terms';
import { applyTheme, resolveTheme, systemPrefersDark } from './theme';
import type { KeyGestures } from './swipe';

const THEME_ICONS = { system: 'half-circle', light: 'sun', dark: 'moon' } as const;

let announced = '';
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
  text.textContent = inLine ? lineStatusText() : '';
  const copyText = inLine ? lineResultCopyText() : undefined;
  copy.hidden = copyText === undefined;
  if (copyText !== undefined) copy.setAttribute('aria-label', `Copy line result ${copyText}`);
}

function renderPaneToggle(button: HTMLElement, collapsed: boolean, name: string, shown: boolean): void {
  const label = `${collapsed ? 'Expand' : 'Collapse'} ${name}`;
  button.setAttribute('aria-expanded', String(!collapsed));
  button.setAttribute('aria-label', label);
  button.title = label;
  button.hidden = !shown;
}

/** Redraws the shell; the gestures follow their two preferences on every redraw. */
export function renderShell(gestures: Pick<KeyGestures, 'applyGesturePreferences'>, page: Document = document): void {
  const elements = shellElements();
  const preferences = state.preferences;
  const root = page.documentElement;

  syncTermsGate(elements.termsDialog, preferences.acceptedTermsVersion);

  const shell = elements.shell.dataset;
  shell.mode = preferences.mode;
  shell.historyCollapsed = String(preferences.historyCollapsed);
  shell.toolsCollapsed = String(preferences.toolsCollapsed);
  shell.busy = String(state.busy);
  shell.density = preferences.density;
  shell.largeDisplay = String(preferences.largeDisplay);
  shell.swipeGestures = String(preferences.swipeGestures);
  gestures.applyGesturePreferences();

  root.dataset.fontTheme = preferences.fontTheme;
  root.dataset.motion = preferences.motion;
  applyTheme(preferences.theme, root);

  renderHistoryList(elements.historyList);
  if (state.status !== announced) {
    announced = state.status;
    elements.status.textContent = state.status;
  }
  if (infoPanelOpen()) renderInfoRows();

  renderLineResultBar(page);

  const theme = preferences.theme;
  const themeName = theme === 'system' ? `system (${resolveTheme('system', systemPrefersDark())})` : theme;
  shownThemeIcon = setIcon(elements.theme, THEME_ICONS[theme], shownThemeIcon);
  elements.theme.setAttribute('aria-label', `Theme: ${themeName}. Activate to change.`);
  elements.theme.title = `Theme: ${themeName}`;
  elements.moreThemeValue.textContent = titleCase(theme);

  const sound = preferences.keySound;
  shownSoundIcon = setIcon(elements.toggleSound, sound ? 'speaker' : 'speaker-off', shownSoundIcon);
  elements.toggleSound.setAttribute('aria-pressed', String(sound));
  elements.toggleSound.title = `Key sound: ${sound ? 'on' : 'off'}`;

  for (const [mode, radio] of elements.modeRadios) {
    const current = mode === preferences.mode;
    radio.setAttribute('aria-checked', String(current));
    radio.tabIndex = current ? 0 : -1;
  }
  elements.switcher.style.setProperty('--active', String(MODES.indexOf(preferences.mode)));

  if (preferences.mode === 'line') elements.variablesTool.setAttribute('aria-current', 'true');
  else elements.variablesTool.removeAttribute('aria-current');

  renderPaneToggle(elements.toggleTools, preferences.toolsCollapsed, 'tools', isMedium());
  renderPaneToggle(elements.toggleHistory, preferences.historyCollapsed, 'History', isWide());
}
