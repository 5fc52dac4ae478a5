// What a page opens in a new window reaches the desktop's browser only under the rule that
// open_external applies, even where the pages' own link policy never sees the click; and no
// form is submitted anywhere. Clicked with the X pointer, as a user's hand would.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { expect } from 'vitest';
import { currentTermsVersion } from '../src/shared/terms';
import { Home, pageTest, waitFor, type App } from './support';

/** A home whose desktop hands https addresses to a stand-in browser that writes them down. */
function homeWithBrowser(): Home {
  const home = new Home({ preferences: { accepted_terms_version: currentTermsVersion, key_sound: false } });
  const applications = join(home.path, '.local/share/applications');
  mkdirSync(applications, { recursive: true });
  mkdirSync(join(home.path, '.config'), { recursive: true });
  writeFileSync(
    join(applications, 'stand-in-browser.desktop'),
    '[Desktop Entry]\nType=Application\nName=Stand-in browser\nMimeType=x-scheme-handler/https;x-scheme-handler/http;\n' +
      "Exec=/usr/bin/python3 -c \"import os, sys; open(os.environ['HOME'] + '/opened', 'a').write(sys.argv[1] + '\\\\n')\" %u\n",
  );
  writeFileSync(
    join(home.path, '.config/mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/https=stand-in-browser.desktop\nx-scheme-handler/http=stand-in-browser.desktop\n',
  );
  return home;
}

const opened = (home: Home): string[] => {
  try {
    return readFileSync(join(home.path, 'opened'), 'utf8').split('\n').filter(Boolean);
  } catch {
    return [];
  }
};

/**
 * Puts `markup` into a box over the page whose clicks stop before the page's link policy would
 * take them, as a page whose own script went wrong could.
 */
const placeOutsideThePolicy = (app: App, markup: string): Promise<void> =>
  app.main.evaluate((html: string) => {
    document.getElementById('escape-box')?.remove();
    const box = document.createElement('div');
    box.id = 'escape-box';
    box.style.cssText = 'position:fixed;left:40px;top:40px;z-index:9999;padding:16px;background:white;font-size:20px';
    box.innerHTML = html;
    box.addEventListener('click', (event) => event.stopPropagation());
    document.body.append(box);
  }, markup);

pageTest(
  'a new-window link or a form reaches the browser only when open_external would open it',
  async ({ launch }) => {
    const home = homeWithBrowser();
    const app = await launch({ home, windowManager: true });

    await placeOutsideThePolicy(app, '<a id="away" href="https://example.org/taken" target="_blank">away</a>');
    await app.clickWithPointer('main', '#away');
    await placeOutsideThePolicy(app, '<a id="plain" href="http://marrowgate.com/" target="_blank">plain</a>');
    await app.clickWithPointer('main', '#plain');
    await placeOutsideThePolicy(
      app,
      '<form action="https://marrowgate.com/form" target="_blank" method="get"><input name="q" value="1">' +
        '<button id="send">send</button></form>',
    );
    await app.clickWithPointer('main', '#send');
    // What a refused click would have opened has had time to arrive.
    await sleep(1500);
    expect(opened(home)).toEqual([]);

    // The same path opens an allowed address, as written.
    await placeOutsideThePolicy(app, '<a id="maker" href="HTTPS://Marrowgate.com/about" target="_blank">maker</a>');
    await app.clickWithPointer('main', '#maker');
    await waitFor(() => opened(home).length > 0, { message: 'the allowed address in the browser' });
    expect(opened(home)).toEqual(['https://marrowgate.com/about']);
    // The page itself never left.
    expect(await app.main.evaluate(() => location.href)).toBe('tallora://localhost/index.html');
  },
);
