// The key-click clips that scripts/build-clips.py makes, offered to the pages as the module
// "virtual:key-clips": the served path of each clip by its name ("pocket-key-1"). The build
// gives the clips hashed names like any other asset, and no build folder leaks into a page.
import { existsSync, readdirSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Plugin } from 'vite';

/** The folder of "{style}-{role}.wav" files: the native build passes its own. */
export const CLIPS_DIR: string = process.env.TALLORA_UI_CLIPS_DIR ?? resolve(__dirname, '..', 'clips');

const MODULE = 'virtual:key-clips';
const RESOLVED = `\0${MODULE}`;

/** The module's source for the clips in `dir`; no clips (no folder) make an empty table. */
export function keyClipsModule(dir: string): string {
  const files = existsSync(dir)
    ? readdirSync(dir)
        .filter((file) => file.endsWith('.wav'))
        .sort()
    : [];
  const imports = files.map((file, i) => `import clip${i} from ${JSON.stringify(`${resolve(dir, file)}?url`)};`);
  const rows = files.map((file, i) => `  ${JSON.stringify(file.slice(0, -'.wav'.length))}: clip${i},`);
  return [...imports, 'export default {', ...rows, '};', ''].join('\n');
}

export function keyClips(dir: string = CLIPS_DIR): Plugin {
  return {
    name: 'tallora-key-clips',
    resolveId: (id) => (id === MODULE ? RESOLVED : undefined),
    load: (id) => (id === RESOLVED ? keyClipsModule(dir) : undefined),
  };
}
