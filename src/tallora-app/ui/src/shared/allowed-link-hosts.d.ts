/** The hosts of the native link rule, generated at build time (vite/allowed-link-hosts.ts). */
declare module 'virtual:allowed-link-hosts' {
  export const ALLOWED_LINK_HOSTS: readonly string[];
}
