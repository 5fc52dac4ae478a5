// The in-page settings dialog, used only where the platform has no settings window of its own.
import { shellElements } from './elements';
import {
  initSettingsView,
  isSettingsDetailView,
  renderSettingsView,
  requestSettingsCategory,
  settingsBack,
  showSettingsCategory,
  syncSettingsControls,
  type SettingsHost,
} from '../settings/settings-view';
import { pageSignal } from '../shared/page-signal';
import type { MainView } from './view';

/** The settings view's operations the dialog uses. */
export interface InPageSettingsView {
  syncSettingsControls(): void;
  requestSettingsCategory(category: string): void;
  showSettingsCategory(): void;
  isSettingsDetailView(): boolean;
  settingsBack(): void;
}

/**
 * The settings view for `dialog`, started with `host` the first time the dialog shows it: a
 * platform with a settings window of its own never opens the dialog, and its page then builds
 * no second view. A category asked for before that waits for it.
 */
export function mountSettingsView(dialog: HTMLDialogElement, host: SettingsHost): InPageSettingsView | undefined {
  let mounted = false;
  let requested: string | undefined;
  const mount = (): void => {
    if (mounted) return;
    mounted = true;
    dialog.innerHTML = renderSettingsView();
    initSettingsView(dialog, host);
    if (requested !== undefined) requestSettingsCategory(requested);
    if (dialog.open) dialog.querySelector<HTMLElement>('#close-settings')?.focus();
    syncSettingsControls();
  };
  return {
    syncSettingsControls: () => {
      if (mounted) syncSettingsControls();
    },
    requestSettingsCategory: (category) => {
      if (mounted) requestSettingsCategory(category);
      else requested = category;
    },
    showSettingsCategory: () => {
      mount();
      showSettingsCategory();
    },
    isSettingsDetailView,
    settingsBack,
  };
}

let view: InPageSettingsView | undefined;

/** Starts the dialog's view and binds its closing. */
export function bindInPageSettings(mainView: MainView, previewAfterChange: () => Promise<void>): void {
  const signal = pageSignal();
  const { settingsDialog: dialog } = shellElements();
  view = mountSettingsView(dialog, {
    isVisible: () => dialog.open,
    previewAfterChange,
    close: () => dialog.close(),
  });
  dialog.addEventListener(
    'cancel',
    (event) => {
      if (view?.isSettingsDetailView()) {
        event.preventDefault();
        view.settingsBack();
      }
    },
    { signal },
  );
  dialog.addEventListener(
    'close',
    () => {
      const message = dialog.querySelector('#settings-message');
      if (message) message.textContent = '';
      if (mainView.settingsFocusBefore instanceof HTMLElement) mainView.settingsFocusBefore.focus();
      mainView.settingsFocusBefore = null;
    },
    { signal },
  );
}

/** The redraw of the dialog's controls, run after every state change. */
export function syncInPageSettings(): void {
  view?.syncSettingsControls();
}

export function requestInPageSettingsCategory(category: string): void {
  view?.requestSettingsCategory(category);
}

/** Opens the dialog on the requested category (nothing while no view is mounted). */
export function openInPageSettings(mainView: MainView): void {
  const { settingsDialog: dialog } = shellElements();
  if (!view) return;
  mainView.settingsFocusBefore = document.activeElement;
  if (!dialog.open) dialog.showModal();
  dialog.querySelector<HTMLElement>('#close-settings')?.focus();
  view.syncSettingsControls();
  view.showSettingsCategory();
}
