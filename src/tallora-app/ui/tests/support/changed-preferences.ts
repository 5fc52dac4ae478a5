// A preferences record in which every field differs from its default, with the carried window size.
import type { UiPreferences } from '../../src/shared/preferences-model';

export const changedPreferences: UiPreferences = {
  mode: 'line', theme: 'dark', fontTheme: 'technical-plex', constantsView: 'grid', toolsCollapsed: true,
  historyCollapsed: true, density: 'compact', largeDisplay: true, complexMode: true, precision: 42,
  angleUnit: 'gradians', roundingMode: 'toward-zero', outputFormat: 'engineering', locale: 'de-CH', grouping: false,
  groupingSeparator: 'apostrophe', groupingStyle: 'indian', groupingMinDigits: 5, decimalSeparator: 'comma',
  decimalPlaces: 3, copyDecimalPlaces: 7, trailingZeros: true, copyPolicy: 'displayed', parsingMode: 'strict',
  automaticAns: false, cursorAwareKeypad: false, selectionReplacement: false, swipeGestures: false, autosave: false,
  historyLimit: 250, documentRecovery: false, persistedResultContext: false, motion: 'reduce', closeToTray: true,
  constantsCarryUnits: true, hideDockIcon: true, haptics: false, keySound: false, keySoundStyle: 'typewriter',
  keySoundVolume: 'high', swipePreview: false, instantCalculation: true, widgetEnabled: false,
  widgetShortcut: 'Alt+Shift+K', autostart: true, acceptedTermsVersion: '2026-11-29', mainWindowWidth: 1024,
  mainWindowHeight: 700,
};
