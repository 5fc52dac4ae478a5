// The light and dark palettes: which one a page shows, the window colour behind it, and
// whether the page may animate.
import { setWindowBackground } from './native/ipc';
import { currentCapabilities } from './platform';
import { pageSignal } from './page-signal';

/** The `theme` preference. */
export type ThemePreference = 'system' | 'light' | 'dark';
/** The palette in force. */
export type ResolvedTheme = 'light' | 'dark';

/** The page background of each palette, also the title bar's and the native window's colour. */
export const THEME_BACKGROUNDS: Readonly<Record<ResolvedTheme, string>> = {
  light: '#f7f4ed',
  dark: '#222720',
};

const DARK_SCHEME = '(prefers-color-scheme: dark)';
const REDUCED_MOTION = '(prefers-reduced-motion: reduce)';

const THEME_CYCLE: readonly ThemePreference[] = ['system', 'light', 'dark'];

/** The theme after this one, cyclically; "system" after an unknown one. */
export function nextTheme(theme: string): ThemePreference {
  const index = THEME_CYCLE.indexOf(theme as ThemePreference);
  return index === -1 ? 'system' : THEME_CYCLE[(index + 1) % THEME_CYCLE.length]!;
}

/** The palette for a preference; "system" follows the system colour scheme. */
export function resolveTheme(preference: ThemePreference, systemDark: boolean): ResolvedTheme {
  if (preference === 'system') return systemDark ? 'dark' : 'light';
  return preference;
}

/** Whether the system colour scheme is dark right now. */
export function systemPrefersDark(view: Window = window): boolean {
  return view.matchMedia?.(DARK_SCHEME).matches ?? false;
}

// The colour last asked of the native window, forgotten when the request fails so the next
// call asks again.
let requestedBackground: string | undefined;

/**
 * Shows the palette of a theme preference: the root's data-theme, both theme-color metas, and
 * the native window's background when the platform draws its own frame.
 */
export function applyTheme(preference: ThemePreference, root: HTMLElement = document.documentElement): ResolvedTheme {
  const page = root.ownerDocument;
  const resolved = resolveTheme(preference, systemPrefersDark(page.defaultView ?? window));
  const background = THEME_BACKGROUNDS[resolved];
  root.dataset.theme = resolved;
  for (const meta of page.querySelectorAll<HTMLMetaElement>('meta[name="theme-color"]')) meta.content = background;
  if (currentCapabilities().nativeFrame && background !== requestedBackground) {
    requestedBackground = background;
    setWindowBackground(background).catch(() => {
      if (requestedBackground === background) requestedBackground = undefined;
    });
  }
  return resolved;
}

/**
 * Calls `redraw` whenever the system colour scheme changes while the preference follows it;
 * answers the remover.
 */
export function followSystemColorScheme(
  preference: () => ThemePreference,
  redraw: () => void,
  view: Window = window,
): () => void {
  const query = view.matchMedia?.(DARK_SCHEME);
  if (!query) return () => undefined;
  const onChange = (): void => {
    if (preference() === 'system') redraw();
  };
  query.addEventListener('change', onChange, { signal: pageSignal() });
  return () => query.removeEventListener('change', onChange);
}

/** Whether the page should keep still: its data-motion, else the system's wish. */
export function motionIsReduced(root: HTMLElement = document.documentElement): boolean {
  const motion = root.dataset.motion;
  if (motion === 'reduce') return true;
  if (motion === 'full') return false;
  return root.ownerDocument.defaultView?.matchMedia?.(REDUCED_MOTION).matches ?? false;
}
