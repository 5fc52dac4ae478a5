// The shell's elements the main window's script works with, looked up once.
import { requireElement } from '../shared/dom';
import type { Mode } from '../shared/preferences-model';

export interface ShellElements {
  shell: HTMLElement;
  workspace: HTMLElement;
  toggleTools: HTMLButtonElement;
  variablesTool: HTMLButtonElement;
  scrim: HTMLElement;
  clearHistory: HTMLButtonElement;
  toggleHistory: HTMLButtonElement;
  closeHistory: HTMLButtonElement;
  historyList: HTMLElement;
  openHistory: HTMLButtonElement;
  switcher: HTMLElement;
  modeRadios: ReadonlyMap<Mode, HTMLButtonElement>;
  openInfo: HTMLButtonElement;
  toggleSound: HTMLButtonElement;
  theme: HTMLButtonElement;
  openMore: HTMLButtonElement;
  status: HTMLElement;
  moreDialog: HTMLDialogElement;
  closeMore: HTMLButtonElement;
  moreThemeValue: HTMLElement;
  infoPanel: HTMLElement;
  closeInfo: HTMLButtonElement;
  infoList: HTMLElement;
  infoOpenSettings: HTMLButtonElement;
  settingsDialog: HTMLDialogElement;
  clearHistoryDialog: HTMLDialogElement;
  termsDialog: HTMLDialogElement;
  termsAgree: HTMLButtonElement;
}

let found: ShellElements | undefined;

/** Looks every element up; a missing one stops the page's script. */
export function findShellElements(page: Document = document): ShellElements {
  const variablesTool = page.querySelector<HTMLButtonElement>('.tool-navigation [data-tool="variables"]');
  if (!variablesTool) throw new Error('Missing Tallora element: variables tool');
  const radio = (mode: Mode): [Mode, HTMLButtonElement] => [
    mode,
    requireElement<HTMLButtonElement>(`mode-${mode}`, page),
  ];
  found = {
    shell: requireElement('app-shell', page),
    workspace: requireElement('workspace', page),
    toggleTools: requireElement('toggle-tools', page),
    variablesTool,
    scrim: requireElement('history-scrim', page),
    clearHistory: requireElement('clear-history', page),
    toggleHistory: requireElement('toggle-history', page),
    closeHistory: requireElement('close-history', page),
    historyList: requireElement('history-list', page),
    openHistory: requireElement('open-history', page),
    switcher: requireElement('switcher', page),
    modeRadios: new Map([radio('basic'), radio('scientific'), radio('line')]),
    openInfo: requireElement('open-info', page),
    toggleSound: requireElement('toggle-sound', page),
    theme: requireElement('theme', page),
    openMore: requireElement('open-more', page),
    status: requireElement('status', page),
    moreDialog: requireElement('more-dialog', page),
    closeMore: requireElement('close-more', page),
    moreThemeValue: requireElement('more-theme-value', page),
    infoPanel: requireElement('info-panel', page),
    closeInfo: requireElement('close-info', page),
    infoList: requireElement('info-list', page),
    infoOpenSettings: requireElement('info-open-settings', page),
    settingsDialog: requireElement('settings-dialog', page),
    clearHistoryDialog: requireElement('clear-history-dialog', page),
    termsDialog: requireElement('terms-dialog', page),
    termsAgree: requireElement('terms-agree', page),
  };
  return found;
}

/** The elements found at start. */
export function shellElements(): ShellElements {
  if (!found) throw new Error('The main window is not initialised.');
  return found;
}
