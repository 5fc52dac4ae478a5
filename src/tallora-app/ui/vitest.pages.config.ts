import { defineConfig } from 'vitest/config';
import { allowedLinkHosts } from './vite/allowed-link-hosts';

// Page tests: the real application in WebKitGTK, one file per run on a display of its own
// (page-tests/run.sh). They run in Node; the pages' own code runs in the web view, but a test
// may import the pages' modules for their constants, hence the same plugin and defines.
export default defineConfig({
  plugins: [allowedLinkHosts()],
  define: { __TALLORA_BUILD_ID__: JSON.stringify('test') },
  test: {
    environment: 'node',
    include: ['page-tests/**/*.test.ts'],
    pool: 'forks',
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 30_000,
    teardownTimeout: 30_000,
  },
});
