// Which links the pages open in the user's browser: plain https addresses on four hosts, read
// exactly as the native `open_external` reads them.
import { ALLOWED_LINK_HOSTS } from 'virtual:allowed-link-hosts';
import { openExternal } from './native/ipc';
import { pageSignal } from './page-signal';

/** The maker's site and the three credit sites. */
export const allowedLinkHosts: readonly string[] = ALLOWED_LINK_HOSTS;

export const LINK_REFUSED = 'Tallora only opens Marrowgate and credit links.';

// Characters a browser drops or reinterprets inside an address (blanks, controls, "\"), and
// halves of characters that are no text at all.
const AMBIGUOUS = /[\u0000-\u0020\u007f\\]|\p{Cs}/u;
const NON_ASCII = /[^\u0000-\u007f]/;

// A port the parser drops: none written, or 443 with any leading zeros.
function isDefaultPort(port: string): boolean {
  return port === '' || /^0*443$/.test(port);
}

/**
 * The normalised address when it may be opened: an absolute https address without user
 * information or a port of its own, on one of the allowed hosts exactly. Undefined otherwise.
 */
export function allowedLink(address: string): string | undefined {
  if (AMBIGUOUS.test(address)) return undefined;
  const scheme = /^https:\/\//i.exec(address);
  if (!scheme) return undefined;
  const rest = address.slice(scheme[0].length);
  const authority = rest.slice(0, rest.search(/[/?#]|$/));
  if (authority.includes('@') || NON_ASCII.test(authority)) return undefined;
  const colon = authority.lastIndexOf(':');
  const host = (colon === -1 ? authority : authority.slice(0, colon)).toLowerCase();
  if (colon !== -1 && !isDefaultPort(authority.slice(colon + 1))) return undefined;
  if (!allowedLinkHosts.includes(host)) return undefined;
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return undefined;
  }
  if (url.protocol !== 'https:' || url.hostname !== host || url.username || url.password || url.port) return undefined;
  return url.href;
}

/** Opens an allowed address in the user's browser; fails with a text for any other. */
export function openAllowedLink(address: string): Promise<unknown> {
  const url = allowedLink(address);
  return url === undefined ? Promise.reject(LINK_REFUSED) : openExternal(url);
}

/**
 * Takes every click on a link that would open a new window under `root`: the web view never
 * navigates, and an allowed address opens in the browser. Answers the remover.
 */
export function installLinkPolicy(root: Document | Element): () => void {
  const onClick = (event: Event): void => {
    const target = event.target instanceof Element ? event.target : null;
    const link = target?.closest<HTMLAnchorElement>('a[target="_blank"]');
    if (!link) return;
    event.preventDefault();
    // The written address, not the resolved one: resolving would read "https:host" as "https://host/".
    const address = link.getAttribute('href') ?? '';
    if (allowedLink(address) !== undefined) openAllowedLink(address).catch(() => undefined);
  };
  root.addEventListener('click', onClick, { signal: pageSignal() });
  return () => root.removeEventListener('click', onClick);
}
