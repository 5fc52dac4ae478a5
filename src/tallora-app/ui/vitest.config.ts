import { defineConfig } from 'vitest/config';
import { allowedLinkHosts } from './vite/allowed-link-hosts';

export default defineConfig({
  plugins: [allowedLinkHosts()],
  define: { __TALLORA_BUILD_ID__: JSON.stringify('test') },
  test: {
    environment: 'jsdom',
    include: ['tests/**/*.test.ts'],
  },
});
