// The main window's view: what the window shows beyond the page state (which surfaces are open,
// where the focus goes back to), never saved. The page makes one and hands it to its binders.

export interface MainView {
  /** The History drawer is open; only ever while the window is too narrow for the History pane. */
  historyDrawerOpen: boolean;
  /** The calculation-information panel is open. */
  infoPanelOpen: boolean;
  /** The button that opened the information panel: the focus goes back to it when it closes. */
  infoPanelOpener: HTMLElement | undefined;
  /** Where the focus goes when the More sheet closes: the sheet's own rule, or this element. */
  moreSheetFocus: HTMLElement | undefined;
  /** Key sounds stay off until the boot has loaded the preferences. */
  keySoundsEnabled: boolean;
  /** The keypad key lit for a key press, and the timer that puts it out. */
  flashedKey: { key: HTMLElement; timer: ReturnType<typeof setTimeout> } | undefined;
  /** What held the focus when the in-page settings opened: it takes it back when they close. */
  settingsFocusBefore: Element | null;
}

export function createMainView(): MainView {
  return {
    historyDrawerOpen: false,
    infoPanelOpen: false,
    infoPanelOpener: undefined,
    moreSheetFocus: undefined,
    keySoundsEnabled: false,
    flashedKey: undefined,
    settingsFocusBefore: null,
  };
}
