// The X clipboard holding a text of a test's choosing, as another program that copied it would:
// a small GTK program owns the selection and serves it until it is released. It takes texts far
// larger than any key typing could make.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const OWNER = `
import sys
import gi
gi.require_version('Gtk', '3.0')
gi.require_version('Gdk', '3.0')
from gi.repository import Gdk, Gtk
with open(sys.argv[1], encoding='utf-8') as source:
    text = source.read()
clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)
clipboard.set_text(text, -1)
print('ready', flush=True)
Gtk.main()
`;

export interface HeldClipboard {
  /** Ends the program that holds it. */
  release(): Promise<void>;
}

/** Puts `text` on the X clipboard of the test's display; resolves once it can be pasted. */
export async function holdClipboard(text: string): Promise<HeldClipboard> {
  const folder = mkdtempSync(join(tmpdir(), 'tallora-clipboard-'));
  const file = join(folder, 'text');
  writeFileSync(file, text, 'utf8');
  // Debian's own Python, which has the GTK bindings.
  const owner = spawn('/usr/bin/python3', ['-c', OWNER, file], { stdio: ['ignore', 'pipe', 'inherit'] });
  const ended = new Promise<void>((resolve) => owner.once('exit', () => resolve()));
  await new Promise<void>((resolve, reject) => {
    owner.stdout.on('data', (chunk: Buffer) => {
      if (chunk.toString().includes('ready')) resolve();
    });
    owner.once('exit', (code) => reject(new Error(`the clipboard's owner ended (${code})`)));
  });
  return {
    async release() {
      if (owner.exitCode === null && owner.signalCode === null) owner.kill();
      await ended;
      rmSync(folder, { recursive: true, force: true });
    },
  };
}
