import { defineConfig } from 'vitest/config';
import { allowedLinkHosts } from './vite/allowed-link-hosts';

// Page tests: the real application in WebKitGTK, one file per run on a display of its own
// (page-tests/run.sh). They run in Node; the pages' own code runs in the web view, but a test
// may import the pages' modules for their constants, hence the same plugin and defines.
// A test's whole time is bounded far above a quiet run's, for a busy machine; each wait has its own bound.
const scale = Number(process.env.TALLORA_PAGE_TIME_SCALE ?? '1') || 1;

export default defineConfig({
  plugins: [allowedLinkHosts()],
  define: { __TALLORA_BUILD_ID__: JSON.stringify('test') },
  test: {
    environment: 'node',
    include: ['page-tests/**/*.test.ts'],
    pool: 'forks',
    fileParallelism: false,
    testTimeout: 180_000 * scale,
    hookTimeout: 60_000 * scale,
    teardownTimeout: 60_000 * scale,
  },
});
