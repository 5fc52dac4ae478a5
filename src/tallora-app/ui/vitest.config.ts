import { defineConfig } from 'vitest/config';

export default defineConfig({
  define: { __TALLORA_BUILD_ID__: JSON.stringify('test') },
  test: {
    environment: 'jsdom',
    include: ['tests/**/*.test.ts'],
  },
});
