import { resolve } from 'node:path';
import { readFileSync } from 'node:fs';
import { defineConfig } from 'vite';
import { allowedLinkHosts } from './vite/allowed-link-hosts';
import { PAGES, type Page, pagesReaching, sharedChunkName } from './vite/chunk-names';
import { keyClips } from './vite/clips';

// The native build passes its folders and the build record; a plain `vite build` uses local ones.
const publicDir = process.env.TALLORA_UI_PUBLIC_DIR ?? resolve(__dirname, 'public');
const outDir = process.env.TALLORA_UI_OUT_DIR ?? resolve(__dirname, 'dist');
const buildInfo = process.env.TALLORA_BUILD_INFO;
const buildId: string = buildInfo ? JSON.parse(readFileSync(buildInfo, 'utf8')).id : 'development';

const pageByEntry = new Map<string, Page>(
  Object.entries(PAGES).map(([page, file]) => [resolve(__dirname, file), page as Page]),
);

export default defineConfig({
  publicDir,
  plugins: [allowedLinkHosts(), keyClips()],
  define: { __TALLORA_BUILD_ID__: JSON.stringify(buildId) },
  build: {
    outDir,
    emptyOutDir: true,
    target: 'es2022',
    // WebKitGTK preloads modules natively; the polyfill would be one more script.
    modulePreload: { polyfill: false },
    // Every file is served from memory under one origin: no inlined data URLs.
    assetsInlineLimit: 0,
    reportCompressedSize: false,
    rollupOptions: {
      input: Object.fromEntries(Object.entries(PAGES).map(([page, file]) => [page, resolve(__dirname, file)])),
      output: {
        manualChunks(id, { getModuleInfo }) {
          const pages = pagesReaching(id, {
            importers: (module) => getModuleInfo(module)?.importers ?? [],
            pageOf: (module) => pageByEntry.get(module),
          });
          return sharedChunkName(pages);
        },
      },
    },
  },
});
