import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { keyClipsModule } from '../../vite/clips';

describe('keyClipsModule', () => {
  let dir = '';
  afterEach(() => rmSync(dir, { recursive: true, force: true }));

  it('imports each clip as a served path and names it without its folder or extension', () => {
    dir = mkdtempSync(join(tmpdir(), 'clips-'));
    for (const file of ['thock-clear.wav', 'pocket-key-1.wav', 'notes.txt']) writeFileSync(join(dir, file), '');
    expect(keyClipsModule(dir)).toBe(
      [
        `import clip0 from ${JSON.stringify(`${join(dir, 'pocket-key-1.wav')}?url`)};`,
        `import clip1 from ${JSON.stringify(`${join(dir, 'thock-clear.wav')}?url`)};`,
        'export default {',
        '  "pocket-key-1": clip0,',
        '  "thock-clear": clip1,',
        '};',
        '',
      ].join('\n'),
    );
  });

  it('makes an empty table when the clips were not built', () => {
    dir = join(tmpdir(), 'no-such-clips-folder');
    expect(keyClipsModule(dir)).toBe('export default {\n};\n');
  });
});
