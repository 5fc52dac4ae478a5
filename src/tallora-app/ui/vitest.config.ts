import { defineConfig } from 'vitest/config';
import { allowedLinkHosts } from './vite/allowed-link-hosts';
import { keyClips } from './vite/clips';

export default defineConfig({
  plugins: [allowedLinkHosts(), keyClips()],
  define: { __TALLORA_BUILD_ID__: JSON.stringify('test') },
  test: {
    environment: 'jsdom',
    include: ['tests/**/*.test.ts'],
    // Documents at the native bounds take seconds in jsdom when ctest runs everything at once.
    testTimeout: 30_000,
  },
});
