// The light and dark palettes: which one a page shows.

/** The `theme` preference. */
export type ThemePreference = 'system' | 'light' | 'dark';
/** The palette in force. */
export type ResolvedTheme = 'light' | 'dark';

/** The palette for a preference; "system" follows the system colour scheme. */
export function resolveTheme(preference: ThemePreference, systemDark: boolean): ResolvedTheme {
  if (preference === 'system') return systemDark ? 'dark' : 'light';
  return preference;
}

/** Whether the system colour scheme is dark right now. */
export function systemPrefersDark(view: Window = window): boolean {
  return view.matchMedia?.('(prefers-color-scheme: dark)').matches ?? false;
}
