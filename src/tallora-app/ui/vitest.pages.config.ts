import { defineConfig } from 'vitest/config';

// Page tests: the real application in WebKitGTK, one file per run on a display of its own
// (page-tests/run.sh). They run in Node; the pages' own code runs in the web view.
export default defineConfig({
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
