// What the stories do through the display as another program or the user's global shortcut.
import type { ChildProcess } from 'node:child_process';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import type { App } from './app';
import * as display from './display';
import type { Page } from './page';
import { programs } from './programs';

/** Another client's grab of a key, held until the test ends. */
export async function grabKey(app: App, ...args: string[]): Promise<ChildProcess> {
  const grabber = app.processes.start(join(dirname(programs.automationHost()), 'tallora-grab-key'), args, {
    logOutput: false,
  });
  await new Promise<void>((resolve, reject) => {
    createInterface({ input: grabber.stdout! }).on('line', (line) => {
      if (line === 'grabbed') resolve();
    });
    grabber.on('exit', (status) => reject(new Error(`tallora-grab-key ended with ${status}`)));
  });
  return grabber;
}

/** Shows the widget with the global shortcut; answers its page once its field has the keys. */
export async function summonWidget(app: App): Promise<Page> {
  await display.pressKeys('ctrl+shift+space');
  await app.windowOf('widget');
  const widget = await app.page('widget');
  await widget.waitFor(() => document.activeElement?.id === 'widget-input' && document.hasFocus());
  return widget;
}
