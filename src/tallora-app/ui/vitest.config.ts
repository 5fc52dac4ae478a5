import { defineConfig } from 'vitest/config';
import { clipsAlias } from './vite/clips';

export default defineConfig({
  define: { __TALLORA_BUILD_ID__: JSON.stringify('test') },
  resolve: { alias: clipsAlias },
  test: {
    environment: 'jsdom',
    include: ['tests/**/*.test.ts'],
  },
});
