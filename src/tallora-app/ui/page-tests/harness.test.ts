// The page-test harness on the real application: pages served and revealed, the bridge,
// keys, windows, seeded and saved files, screenshots and a clean end.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { currentTermsVersion } from '../src/shared/terms';
import {
  chordActions,
  DEFAULT_STORED_PREFERENCES,
  display,
  Key,
  pageTest,
  pngSize,
  SILENCE_PEAK,
  waitFor,
} from './support';

/** The page bridge, as the pages see it. */
interface Bridge {
  __TALLORA__: { listen(event: string, handler: (payload: unknown) => void): Promise<unknown> };
}

describe('chords', () => {
  const down = (value: string) => ({ type: 'keyDown', value });
  const up = (value: string) => ({ type: 'keyUp', value });
  it.each([
    ['Enter', [down(Key.Enter), up(Key.Enter)]],
    ['Ctrl+Shift+K', [down(Key.Control), down(Key.Shift), down('K'), up('K'), up(Key.Shift), up(Key.Control)]],
    ['ctrl+a', [down(Key.Control), down('a'), up('a'), up(Key.Control)]],
    ['Ctrl++', [down(Key.Control), down('+'), up('+'), up(Key.Control)]],
    ['+', [down('+'), up('+')]],
    ['Alt+ArrowUp', [down(Key.Alt), down(Key.ArrowUp), up(Key.ArrowUp), up(Key.Alt)]],
    ['Esc', [down(Key.Escape), up(Key.Escape)]],
  ])('%s', (chord, actions) => {
    expect(chordActions(chord)).toEqual(actions);
  });

  it.each(['Hyper+K', 'Ctrl+Nope', 'Ctrl+', ''])('refuses "%s"', (chord) => {
    expect(() => chordActions(chord)).toThrow();
  });
});

pageTest('the main page is served, boots and is revealed; the bridge answers as on Linux', async ({ launch }) => {
  const app = await launch();
  expect(await app.main.url()).toBe('tallora://localhost/index.html');
  expect(await app.main.rootData()).not.toHaveProperty('booting');
  expect(await app.windowsOf('main')).toHaveLength(1);

  const capabilities = await app.main.invoke('platform_capabilities');
  expect(capabilities).toMatchObject({ ok: true, value: { os: 'linux', family: 'desktop' } });

  // A rejection arrives as the raw value the native side sent.
  expect(await app.main.invoke('take_settings_category')).toEqual({
    ok: false,
    error: 'Command take_settings_category not allowed by ACL',
    errorObject: false,
  });
});

pageTest('keys typed and chords pressed through WebDriver or X reach the focused element', async ({ launch }) => {
  // Agreed terms: the gate would keep the keys off the page.
  const app = await launch({ seed: { preferences: { accepted_terms_version: currentTermsVersion } } });
  await app.main.evaluate(() => {
    const input = document.createElement('input');
    input.id = 'probe';
    document.body.append(input);
    const seen: string[] = [];
    Object.assign(window, { seen });
    input.addEventListener('keydown', (event) => {
      const modifiers = ['ctrl', 'shift', 'alt'].filter((name) => event[`${name}Key` as 'ctrlKey']);
      seen.push([...modifiers, event.key].join('+'));
    });
    input.focus();
  });
  await app.main.type('1/3 ab');
  await app.main.press('Backspace', 'Ctrl+Shift+K', 'Alt+ArrowUp');
  const probe = await app.main.find('#probe');
  expect(await probe.property('value')).toBe('1/3 a');
  expect(await app.main.evaluate(() => (window as unknown as { seen: string[] }).seen.slice(6))).toEqual([
    'Backspace',
    'ctrl+Control',
    'ctrl+shift+Shift',
    'ctrl+shift+K',
    'alt+Alt',
    'alt+ArrowUp',
  ]);

  await probe.clear();
  await probe.sendKeys('2^10');
  expect(await probe.property('value')).toBe('2^10');

  // Through the X server, as a user's keyboard types: to the window that has the focus.
  // (WebDriver's clear leaves the element without focus.)
  await probe.clear();
  await probe.click();
  await display.focusWindow(await app.windowOf('main'));
  // ASCII only: xdotool types a character missing from the keymap by remapping a spare
  // keycode, and the application may read the key before the remap reaches it.
  await display.typeText('7*6');
  // xdotool answers once the X server has the keys; the page has them a moment later.
  await app.main
    .waitFor(() => (document.getElementById('probe') as HTMLInputElement).value === '7*6')
    .catch(() => undefined);
  expect(await probe.property('value')).toBe('7*6');
});

pageTest('the settings window opens on its category; each page is driven by its own handle', async ({ launch }) => {
  const app = await launch();
  expect(await app.hasPage('settings')).toBe(false);
  expect(await app.main.invoke('show_settings_window', { category: 'widget' })).toEqual({ ok: true, value: null });

  const settings = await app.page('settings');
  await app.windowOf('settings');
  // The page takes the pending category at its boot and opens on it; nothing is left after.
  await settings.waitFor(() => !document.documentElement.hasAttribute('data-booting'));
  expect(await settings.evaluate(() => document.getElementById('settings-panel-widget')!.hidden)).toBe(false);
  expect(await settings.invoke('take_settings_category')).toEqual({ ok: true, value: null });
  // Back and forth: every call lands in its own page.
  expect(await app.main.evaluate(() => document.title)).toBe('Tallora');
  expect(await settings.evaluate(() => document.title)).toBe('Tallora Settings');
});

pageTest('the global shortcut pressed for the whole display shows the widget, active', async ({ launch }) => {
  const app = await launch({ windowManager: true });
  expect(await app.windowsOf('widget')).toEqual([]);
  await display.pressKeys('ctrl+shift+space');
  const window = await app.windowOf('widget');
  const widget = await app.page('widget');
  await widget.waitFor(() => document.visibilityState === 'visible');
  await waitFor(async () => (await display.activeWindow()) === window, { message: 'the widget to be active' });
});

pageTest('the tray menu reaches the pages, and its Quit ends the application', async ({ launch }) => {
  const app = await launch({ tray: true });
  const tray = app.tray;
  if (tray === undefined) throw new Error('launched without a tray watcher');
  expect((await tray.menu()).filter((entry) => entry.toggle === 'checkmark').map((entry) => entry.label)).toEqual([
    'Launch on startup',
    'Keep running in the tray',
    'Hide from Dock',
  ]);
  await app.main.evaluate(() =>
    (window as unknown as Bridge).__TALLORA__.listen('tray-toggled', (payload) => Object.assign(window, { payload })),
  );
  await tray.click('Keep running in the tray');
  expect(await app.main.waitFor(() => (window as unknown as { payload?: string }).payload)).toBe('close-to-tray');

  await app.quitFromTray();
  expect(app.processes.processes()).toEqual([]);
});

pageTest('seeded files reach the native side; saved ones read back and survive a restart', async ({ launch }) => {
  const tape = [{ expression: '1/3', canonical: '1/3', displayed: '0.3333333333333333', exact: true, rounded: true }];
  const first = await launch({
    seed: { preferences: { theme: 'dark', history_limit: 7 }, workspace: { tape, memory: '42' } },
  });
  const loaded = await first.main.invoke('load_preferences');
  expect(loaded).toMatchObject({ ok: true, value: { theme: 'dark', history_limit: 7, mode: 'basic' } });
  expect(await first.main.invoke('load_workspace')).toMatchObject({ ok: true, value: { tape, memory: '42' } });

  const preferences = { ...(loaded as { value: Record<string, unknown> }).value, history_limit: 9 };
  expect(await first.main.invoke('save_preferences', { preferences })).toEqual({ ok: true, value: null });
  expect(first.home.readPreferences()).toMatchObject({ theme: 'dark', history_limit: 9 });

  await first.quit();
  expect(first.processes.processes()).toEqual([]);
  const second = await launch({ home: first.home });
  expect(await second.main.invoke('load_preferences')).toMatchObject({ value: { history_limit: 9 } });
});

pageTest('a seeded workspace that names only its tape is one the native side reads', async ({ launch }) => {
  const tape = [{ expression: '2+3', canonical: '5', displayed: '5', exact: true, rounded: false }];
  const app = await launch({ seed: { workspace: { tape } } });
  expect(await app.main.invoke('load_workspace')).toMatchObject({ ok: true, value: { tape, memory: '' } });
});

pageTest('a first start stores the harness defaults and the size once the window is resized', async ({ launch }) => {
  const app = await launch();
  await app.resize('main', 900, 700);
  // The page stores the preferences at its first start; the size follows the resize.
  const stored = await waitFor(
    () => {
      const preferences = app.home.readPreferences();
      return preferences?.main_window_width === 900 ? preferences : undefined;
    },
    { message: 'the stored window size' },
  );
  expect(stored).toEqual({ ...DEFAULT_STORED_PREFERENCES, main_window_width: 900, main_window_height: 700 });
});

pageTest('the main window is made at the stored size, and both screenshots have it', async ({ launch }) => {
  const app = await launch({ seed: { mainWindowSize: { width: 880, height: 700 } } });
  expect(await app.main.evaluate(() => [window.innerWidth, window.innerHeight])).toEqual([880, 700]);
  expect(pngSize(await app.main.screenshot())).toEqual({ width: 880, height: 700 });

  const file = join(app.home.path, 'main.png');
  await app.captureWindow('main', file);
  expect(pngSize(readFileSync(file))).toEqual({ width: 880, height: 700 });
});

pageTest('a sound card of its own hears what the page plays, and silence otherwise', async ({ launch }) => {
  const app = await launch({ audio: true, seed: { preferences: { accepted_terms_version: currentTermsVersion } } });
  const audio = app.audio;
  if (audio === undefined) throw new Error('launched without a sound card');
  expect(await audio.silentFor(300)).toBe(true);

  // Audio starts only from a user's gesture: a click through WebDriver is one.
  await app.main.evaluate(() => {
    const button = document.createElement('button');
    button.id = 'play';
    button.textContent = 'Play';
    button.addEventListener('click', () => {
      const context = new AudioContext();
      const tone = context.createOscillator();
      tone.connect(context.destination);
      tone.start();
      tone.stop(context.currentTime + 0.4);
    });
    document.body.prepend(button);
  });
  const before = audio.mark();
  await app.main.click('#play');
  expect((await audio.loudnessAbove(before, SILENCE_PEAK * 10)).peak).toBeGreaterThan(SILENCE_PEAK * 10);
});
