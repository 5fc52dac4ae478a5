// The hosts whose links the pages may open, read at build time from the native header that
// `open_external` checks against, so the two can never disagree.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Plugin } from 'vite';

/** The header holding the list. */
export const ALLOWED_LINK_HOSTS_HEADER = resolve(__dirname, '../../native/context/allowed_link_hosts.hpp');

const MODULE_ID = 'virtual:allowed-link-hosts';
const RESOLVED_ID = `\0${MODULE_ID}`;

/** The host names of the header's ALLOWED_LINK_HOSTS array. */
export function parseAllowedLinkHosts(header: string): string[] {
  const list = /ALLOWED_LINK_HOSTS\s*=\s*\{([^}]*)\}/.exec(header)?.[1];
  const hosts = list ? [...list.matchAll(/"([^"]*)"/g)].map((match) => match[1]!) : [];
  if (hosts.length === 0) throw new Error('allowed_link_hosts.hpp: no ALLOWED_LINK_HOSTS list found');
  for (const host of hosts) {
    if (!/^[a-z0-9-]+(\.[a-z0-9-]+)+$/.test(host)) throw new Error(`allowed_link_hosts.hpp: bad host "${host}"`);
  }
  return hosts;
}

/** Serves `virtual:allowed-link-hosts`, whose `ALLOWED_LINK_HOSTS` is the header's list. */
export function allowedLinkHosts(header: string = ALLOWED_LINK_HOSTS_HEADER): Plugin {
  return {
    name: 'tallora-allowed-link-hosts',
    resolveId: (id) => (id === MODULE_ID ? RESOLVED_ID : undefined),
    load(id) {
      if (id !== RESOLVED_ID) return undefined;
      this.addWatchFile(header);
      const hosts = parseAllowedLinkHosts(readFileSync(header, 'utf8'));
      return `export const ALLOWED_LINK_HOSTS = Object.freeze(${JSON.stringify(hosts)});\n`;
    },
  };
}
