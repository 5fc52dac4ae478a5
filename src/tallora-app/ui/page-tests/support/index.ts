// What a page test imports.
export { App, type LaunchOptions } from './app';
export { loudness, NullSink, SILENCE_PEAK, type Loudness } from './audio';
export { eventually, type EventuallyOptions } from './eventually';
export { copyToClipboard, repeatedText, type RepeatedText } from './clipboard';
export * as display from './display';
export { DEFAULT_STORED_PREFERENCES, EMPTY_STORED_WORKSPACE, Home, type HomeSeed, type StoredRecord } from './home';
export { chordActions, Key, textActions } from './keys';
export { Page, PageElement, PAGES, type InvokeOutcome, type PageName } from './page';
export { pageTest } from './page-test';
export { dragKey, keyPoint } from './pointer-gestures';
export { pngSize } from './png';
export { Tray, type TrayEntry } from './tray';
export { waitFor, type WaitOptions } from './wait';
