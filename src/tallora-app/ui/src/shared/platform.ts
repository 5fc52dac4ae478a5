// What the platform running the page can do, and the hiding of controls it cannot serve.
import { invoke } from './native/ipc';

/** The native side's capability record. */
export interface PlatformCapabilities {
  /** "desktop" in the application; "browser" outside it. */
  family: string;
  /** "macos", "linux", ...; "browser" outside the application. */
  os: string;
  multiWindow: boolean;
  tray: boolean;
  globalShortcuts: boolean;
  autostart: boolean;
  dockIcon: boolean;
  commandLine: boolean;
  widget: boolean;
  settingsWindow: boolean;
  windowSizeMemory: boolean;
  deferredReveal: boolean;
  nativeFrame: boolean;
  keyboardShortcuts: boolean;
  collapsiblePanes: boolean;
  haptics: boolean;
  swipePreview: boolean;
}

export type Capability = Exclude<keyof PlatformCapabilities, 'family' | 'os'>;

/** Whether a user agent is a phone's or a tablet's. */
export function isMobileUserAgent(userAgent: string): boolean {
  return /mobi|android|iphone|ipad/i.test(userAgent);
}

/** The record used until the native side answers, and for good when it cannot. */
export function fallbackCapabilities(userAgent: string): PlatformCapabilities {
  const mobile = isMobileUserAgent(userAgent);
  return {
    family: 'browser',
    os: 'browser',
    multiWindow: false,
    tray: false,
    globalShortcuts: false,
    autostart: false,
    dockIcon: false,
    commandLine: false,
    widget: false,
    settingsWindow: false,
    windowSizeMemory: false,
    deferredReveal: false,
    nativeFrame: false,
    keyboardShortcuts: !mobile,
    collapsiblePanes: true,
    haptics: mobile,
    swipePreview: mobile,
  };
}

const userAgent = (): string => (typeof navigator === 'undefined' ? '' : navigator.userAgent);

let capabilities: PlatformCapabilities = fallbackCapabilities(userAgent());

/** The page's capability record. */
export function currentCapabilities(): PlatformCapabilities {
  return capabilities;
}

/**
 * Asks the native side for its record (a failure keeps the fallback) and marks the page root
 * with its family and os for the style sheet.
 */
export async function loadPlatformCapabilities(
  root: HTMLElement = document.documentElement,
): Promise<PlatformCapabilities> {
  try {
    const answer = await invoke('platform_capabilities');
    if (typeof answer === 'object' && answer !== null && !Array.isArray(answer)) {
      capabilities = { ...fallbackCapabilities(userAgent()), ...(answer as Partial<PlatformCapabilities>) };
    }
  } catch {
    // Outside the application, or the native side failed: the fallback stands.
  }
  root.dataset.platform = capabilities.family;
  root.dataset.os = capabilities.os;
  return capabilities;
}

/**
 * Marks every element under `root` whose data-requires names a capability that is not on:
 * an option of a select is removed, anything else hidden.
 */
export function applyCapabilityRequirements(root: ParentNode, record: PlatformCapabilities = capabilities): void {
  for (const element of root.querySelectorAll<HTMLElement>('[data-requires]')) {
    const capability = element.dataset.requires ?? '';
    const available = Object.hasOwn(record, capability) && record[capability as keyof PlatformCapabilities] === true;
    if (available) continue;
    element.dataset.unavailable = 'true';
    if (element instanceof HTMLOptionElement && element.closest('select')) element.remove();
    else element.hidden = true;
  }
}

/** Whether an element was marked as needing a capability the platform lacks. */
export function isUnavailable(element: Element): boolean {
  return element instanceof HTMLElement && element.dataset.unavailable === 'true';
}
