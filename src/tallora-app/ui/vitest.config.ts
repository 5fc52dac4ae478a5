import { defineConfig } from 'vitest/config';
import { keyClips } from './vite/clips';

export default defineConfig({
  define: { __TALLORA_BUILD_ID__: JSON.stringify('test') },
  plugins: [keyClips()],
  test: {
    environment: 'jsdom',
    include: ['tests/**/*.test.ts'],
  },
});
