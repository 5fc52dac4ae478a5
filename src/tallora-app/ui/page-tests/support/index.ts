// What a page test imports.
export { App, Page, PageElement, PAGES, type InvokeOutcome, type LaunchOptions, type PageName } from './app';
export * as display from './display';
export { DEFAULT_STORED_PREFERENCES, EMPTY_STORED_WORKSPACE, Home, type HomeSeed, type StoredRecord } from './home';
export { chordActions, Key, textActions } from './keys';
export { pageTest } from './page-test';
export { waitFor, type WaitOptions } from './wait';
export { pngSize } from './png';
export { loudness, NullSink, SILENCE_PEAK, type Loudness } from './audio';
