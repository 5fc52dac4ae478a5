// The settings view in a page of its own, over a native side that records every command.
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { DEFAULT_PREFERENCES, type UiPreferences } from '../../src/shared/preferences-model';

// Each test loads the whole view afresh; a busy machine takes its time over that.
vi.setConfig({ testTimeout: 30_000 });

// The sound manager needs a real audio output; here only what the view asks of it is seen.
const previews = vi.hoisted(() => [] as { keySoundStyle: string; keySoundVolume: string }[]);
vi.mock('../../src/shared/sound/sound', () => ({
  previewKeySound: (preferences: { keySoundStyle: string; keySoundVolume: string }) => previews.push(preferences),
  updateSoundPreferences: () => undefined,
  installSoundHooks: () => () => undefined,
}));

const DESKTOP = {
  family: 'desktop',
  os: 'linux',
  multiWindow: true,
  tray: true,
  globalShortcuts: true,
  autostart: true,
  dockIcon: true,
  commandLine: true,
  widget: true,
  settingsWindow: true,
  windowSizeMemory: true,
  deferredReveal: true,
  nativeFrame: false,
  keyboardShortcuts: true,
  collapsiblePanes: true,
  haptics: false,
  swipePreview: false,
};

type Answer = (args: Record<string, unknown>) => unknown;

/** The native side: each command answers from `answers` (null by default); a thrown value rejects. */
function fakeNative(answers: Record<string, Answer> = {}) {
  const sent: { command: string; args: Record<string, unknown> }[] = [];
  const listeners = new Map<string, (payload: unknown) => void>();
  Object.defineProperty(window, '__TALLORA__', {
    configurable: true,
    value: {
      invoke: async (command: string, args: Record<string, unknown>) => {
        sent.push({ command, args });
        const answer = answers[command];
        if (!answer) return null;
        return answer(args);
      },
      listen: async (event: string, handler: (payload: unknown) => void) => {
        listeners.set(event, handler);
        return async () => undefined;
      },
    },
  });
  // The Preview row evaluates at every redraw; the tests look at everything else.
  const commands = () => sent.map((call) => call.command).filter((command) => command !== 'evaluate_expression');
  const saved = () =>
    sent
      .filter((call) => call.command === 'save_preferences')
      .map((call) => call.args.preferences as Record<string, unknown>);
  return { sent, commands, saved, listeners };
}

/** A settings page started like the window's boot does, on the given preferences. */
async function settingsPage(answers: Record<string, Answer> = {}, preferences: Partial<UiPreferences> = {}) {
  localStorage.setItem('tallora.preferences', JSON.stringify({ ...DEFAULT_PREFERENCES, ...preferences }));
  const native = fakeNative({
    platform_capabilities: () => DESKTOP,
    evaluate_expression: () => ({
      displayed_text: '1,234,567.891',
      canonical_text: '',
      copy_text: '',
      exact: true,
      rounded: false,
    }),
    cli_status: () => ({
      supported: true,
      installed: false,
      path: '/home/ada/.local/bin/tallora',
      onPath: true,
      hint: null,
    }),
    'plugin:app|version': () => '2.3.0',
    list_scientific_constants: () => ({ version: '2022.1', constants: [] }),
    ...answers,
  });
  vi.resetModules();
  const view = await import('../../src/settings/settings-view');
  const platform = await import('../../src/shared/platform');
  const store = await import('../../src/shared/store');
  const save = await import('../../src/settings/save');
  document.body.innerHTML = '<div id="settings-root" class="settings-window"></div>';
  const root = document.getElementById('settings-root')!;
  root.innerHTML = view.renderSettingsView();
  await platform.loadPlatformCapabilities();
  platform.applyCapabilityRequirements(document);
  const host = {
    isVisible: () => true,
    previewAfterChange: vi.fn(async () => undefined),
    close: vi.fn(),
    nativeChrome: true,
  };
  view.initSettingsView(root, host);
  store.subscribeState(view.syncSettingsControls);
  store.notifyState();
  // As the window's boot does: drawn before the category shows.
  store.flushState();
  view.showSettingsCategory();
  await settle();
  native.sent.length = 0;
  // An element as drawn: renders wait for the next frame, so the page draws first.
  const $ = <T extends HTMLElement = HTMLElement>(selector: string) => {
    store.flushState();
    return root.querySelector<T>(selector)!;
  };
  return { native, view, store, save, root, host, $ };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function search(page: Awaited<ReturnType<typeof settingsPage>>, text: string): void {
  const field = page.$<HTMLInputElement>('#settings-search');
  field.value = text;
  field.dispatchEvent(new Event('input'));
}

const shownRows = (root: HTMLElement) =>
  [...root.querySelectorAll<HTMLElement>('.settings-row')]
    .filter((row) => !row.hidden && !row.closest<HTMLElement>('.settings-panel')!.hidden)
    .map((row) => row.dataset.title);

beforeEach(() => {
  previews.length = 0;
  Element.prototype.scrollIntoView = () => undefined;
  // jsdom's files cannot be read as text by themselves; the web view's can.
  Blob.prototype.text ??= function text(this: Blob) {
    return new Promise<string>((resolve) => {
      const reader = new FileReader();
      reader.onload = () => resolve(String(reader.result));
      reader.readAsText(this);
    });
  };
  localStorage.clear();
});
afterEach(() => {
  Reflect.deleteProperty(window, '__TALLORA__');
  vi.restoreAllMocks();
});

describe('searching the settings', () => {
  test('"dock" finds the Dock row in Widget & Tray and marks it', async () => {
    const page = await settingsPage();
    search(page, 'dock');
    expect(shownRows(page.root)).toEqual(['Hide from the Dock']);
    expect(page.$('#settings-search-summary').textContent).toBe('1 match across Settings');
    const row = page.$('[data-title="Hide from the Dock"]');
    expect(row.querySelector('.settings-breadcrumb')!.textContent).toBe('Widget & Tray');
    expect(row.querySelector('.settings-breadcrumb')!.hasAttribute('hidden')).toBe(false);
    expect(row.querySelector('.settings-row-title')!.innerHTML).toBe('Hide from the <mark>Dock</mark>');
    expect(page.root.dataset.settingsView).toBe('search');
  });

  test("a category's name finds every row of it", async () => {
    const page = await settingsPage();
    search(page, 'accessibility');
    expect(shownRows(page.root)).toEqual(['Large display', 'Motion']);
  });

  test('nothing found: the empty result and a plural count of 0', async () => {
    const page = await settingsPage();
    search(page, 'zebra crossing');
    expect(shownRows(page.root)).toEqual([]);
    expect(page.$('#settings-no-matches').hidden).toBe(false);
    expect(page.$('#settings-search-summary').textContent).toBe('0 matches across Settings');
  });

  test('rows this platform lacks are never found', async () => {
    const page = await settingsPage();
    search(page, 'haptic swipe preview');
    expect(shownRows(page.root)).toEqual([]);
  });

  test('clearing the search shows the open category again, unmarked, and gives the focus back', async () => {
    const page = await settingsPage();
    const precision = page.$<HTMLSelectElement>('#settings-precision');
    page.view.selectSettingsCategory('calculation');
    precision.focus();
    page.$('#settings-search').dispatchEvent(new FocusEvent('focus', { relatedTarget: precision }));
    search(page, 'dock');
    search(page, '  ');
    expect(page.root.dataset.settingsView).toBe('split');
    expect(shownRows(page.root)).toEqual([
      'Precision',
      'Angle unit',
      'Complex mode',
      'Constants carry their units',
      'Instant calculation',
    ]);
    expect(page.$('[data-title="Hide from the Dock"] .settings-row-title').innerHTML).toBe('Hide from the Dock');
    expect(page.$('#settings-search-summary').textContent).toBe('');
    expect(document.activeElement).toBe(precision);
  });
});

describe('changes and their effects', () => {
  test('"Launch on startup" is saved first, then login and the tray follow', async () => {
    const page = await settingsPage();
    const toggle = page.$<HTMLInputElement>('#settings-autostart');
    toggle.checked = true;
    toggle.dispatchEvent(new Event('change'));
    await settle();
    expect(page.native.commands()).toEqual(['save_preferences', 'plugin:autostart|enable', 'sync_tray_menu']);
    expect(page.native.saved()[0]!.autostart).toBe(true);
    expect(page.$('#settings-message').textContent).toBe('Setting changed.');
  });

  test('"Reset all settings" registers the default shortcut, saves the defaults, and the desktop follows', async () => {
    const page = await settingsPage(
      {
        apply_widget_shortcut: (args) => ({
          shortcut: args.shortcut,
          enabled: args.enabled,
          active: true,
          error: null,
        }),
      },
      { autostart: true, hideDockIcon: true, acceptedTermsVersion: '2026-11-29', widgetShortcut: 'Ctrl+Alt+K' },
    );
    page.$('#reset-settings').click();
    await settle();
    expect(page.native.commands().slice(0, 5)).toEqual([
      'apply_widget_shortcut',
      'save_preferences',
      'plugin:autostart|disable',
      'apply_dock_policy',
      'sync_tray_menu',
    ]);
    expect(page.native.sent[0]!.args).toEqual({ shortcut: 'CmdOrCtrl+Shift+Space', enabled: true });
    expect(page.native.saved()[0]).toMatchObject({
      autostart: false,
      hide_dock_icon: false,
      accepted_terms_version: '',
      widget_shortcut: 'CmdOrCtrl+Shift+Space',
    });
    expect(page.$('#settings-message').textContent).toBe('Settings reset to their calm defaults.');
  });

  test('a Widget & Tray reset whose shortcut is taken saves nothing and says why', async () => {
    const conflict = 'Ctrl+Shift+Space is already in use by another application.';
    const page = await settingsPage(
      { apply_widget_shortcut: () => Promise.reject({ kind: 'conflict', message: conflict, status: {} }) },
      { closeToTray: true, widgetShortcut: 'Ctrl+Alt+K' },
    );
    page.$('[data-reset-category="widget"]').click();
    await settle();
    expect(page.native.commands()).toEqual(['apply_widget_shortcut']);
    expect(page.store.state.preferences.closeToTray).toBe(true);
    expect(page.$('#settings-widget-error').textContent).toBe(conflict);
    expect(page.$('#settings-message').textContent).toBe(conflict);
  });

  test('a change made while a reset waits for its shortcut is kept by the reset', async () => {
    let register: (status: unknown) => void = () => undefined;
    const page = await settingsPage(
      { apply_widget_shortcut: () => new Promise((resolve) => (register = resolve)) },
      { closeToTray: true, widgetShortcut: 'Ctrl+Alt+K' },
    );
    page.$('[data-reset-category="widget"]').click();
    await settle();
    const large = page.$<HTMLInputElement>('#settings-large-display');
    large.checked = true;
    large.dispatchEvent(new Event('change'));
    await settle();
    register({ shortcut: 'CmdOrCtrl+Shift+Space', enabled: true, active: true, error: null });
    await settle();
    const last = page.native.saved().at(-1)!;
    expect(last).toMatchObject({ large_display: true, close_to_tray: false, widget_shortcut: 'CmdOrCtrl+Shift+Space' });
    expect(page.store.state.preferences.largeDisplay).toBe(true);
  });

  test('"Apply" saves the shortcut the native side registered, so every window hears of it', async () => {
    const page = await settingsPage({
      apply_widget_shortcut: () => ({ shortcut: 'Ctrl+Alt+K', enabled: true, active: true, error: null }),
    });
    const field = page.$<HTMLInputElement>('#settings-widget-shortcut');
    field.focus();
    field.dispatchEvent(new KeyboardEvent('keydown', { key: 'k', code: 'KeyK', ctrlKey: true, altKey: true }));
    expect(field.dataset.shortcut).toBe('Ctrl+Alt+K');
    expect(field.value).toBe('Ctrl + Alt + K');
    field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', code: 'Enter' }));
    await settle();
    expect(page.native.sent[0]).toEqual({
      command: 'apply_widget_shortcut',
      args: { shortcut: 'Ctrl+Alt+K', enabled: true },
    });
    expect(page.native.saved()[0]!.widget_shortcut).toBe('Ctrl+Alt+K');
    expect(page.$('#settings-message').textContent).toBe('Ctrl + Alt + K is active.');
  });

  test('arrow keys on a segment move along it and apply, with the theme named', async () => {
    const page = await settingsPage();
    const system = page.$<HTMLButtonElement>('[data-setting-segment="theme"] [data-value="system"]');
    system.focus();
    system.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowLeft', bubbles: true }));
    await settle();
    expect(page.store.state.preferences.theme).toBe('dark');
    expect(document.activeElement).toBe(page.$('[data-setting-segment="theme"] [data-value="dark"]'));
    expect(page.$('[data-setting-segment="theme"]').style.getPropertyValue('--active')).toBe('2');
    expect(page.$('#settings-message').textContent).toBe('Dark theme.');
  });

  test('numeric selects and segments save numbers', async () => {
    const page = await settingsPage();
    const precision = page.$<HTMLSelectElement>('#settings-precision');
    precision.value = '64';
    precision.dispatchEvent(new Event('change'));
    page.$<HTMLButtonElement>('[data-setting-segment="groupingMinDigits"] [data-value="5"]').click();
    await settle();
    expect(page.native.saved().at(-1)).toMatchObject({ precision: 64, grouping_min_digits: 5 });
  });

  test('a segment saves the value its field accepts, the constants layout too, and no other', async () => {
    const page = await settingsPage();
    page.$<HTMLButtonElement>('[data-setting-segment="constantsView"] [data-value="grid"]').click();
    await settle();
    expect(page.native.saved().at(-1)).toMatchObject({ constants_view: 'grid' });
    const saves = page.native.saved().length;
    const line = page.$<HTMLButtonElement>('[data-setting-segment="mode"] [data-value="line"]');
    line.dataset.value = 'grid';
    line.click();
    await settle();
    expect([page.native.saved().length, page.store.state.preferences.mode]).toEqual([saves, 'basic']);
  });

  test('with key sound off the style and volume wait, and come back with it', async () => {
    const page = await settingsPage({}, { keySound: false });
    expect(page.$<HTMLSelectElement>('#settings-key-sound-style').disabled).toBe(true);
    const volumes = [
      ...page.root.querySelectorAll<HTMLButtonElement>('[data-setting-segment="keySoundVolume"] button'),
    ];
    expect(volumes.every((option) => option.disabled)).toBe(true);
    const toggle = page.$<HTMLInputElement>('#settings-key-sound');
    toggle.checked = true;
    toggle.dispatchEvent(new Event('change'));
    expect(page.$<HTMLSelectElement>('#settings-key-sound-style').disabled).toBe(false);
  });
});

describe('the sound preview', () => {
  test('a change of only the style or only the volume plays it with the new sound', async () => {
    const page = await settingsPage();
    const style = page.$<HTMLSelectElement>('#settings-key-sound-style');
    style.value = 'typewriter';
    style.dispatchEvent(new Event('change'));
    page.$<HTMLButtonElement>('[data-setting-segment="keySoundVolume"] [data-value="high"]').click();
    await settle();
    expect(previews.map(({ keySoundStyle, keySoundVolume }) => [keySoundStyle, keySoundVolume])).toEqual([
      ['typewriter', 'medium'],
      ['typewriter', 'high'],
    ]);
  });

  test('nothing plays with key sound off, unless asked with "Preview sound"', async () => {
    const page = await settingsPage({}, { keySound: false });
    const style = page.$<HTMLSelectElement>('#settings-key-sound-style');
    style.disabled = false;
    style.value = 'lcd';
    style.dispatchEvent(new Event('change'));
    await settle();
    expect(previews).toEqual([]);
    page.$('#settings-key-sound-preview').click();
    expect(previews).toHaveLength(1);
  });

  test('a reset that changes the style with other fields plays nothing', async () => {
    const page = await settingsPage({}, { keySoundStyle: 'lcd', keySoundVolume: 'low' });
    page.$('[data-reset-category="input"]').click();
    await settle();
    expect(previews).toEqual([]);
  });
});

describe('the number panel', () => {
  test('an accepted change clears the unsupported-setting line', async () => {
    const page = await settingsPage();
    page.store.updateState({ settingsErrors: { unsupported: 'This engine cannot show that format.' } });
    expect(page.$('#settings-number-error').textContent).toBe('This engine cannot show that format.');
    page.$<HTMLButtonElement>('[data-setting-segment="copyPolicy"] [data-value="displayed"]').click();
    await settle();
    expect(page.store.state.settingsErrors.unsupported).toBeUndefined();
    expect(page.$('#settings-number-error').textContent).toBe('');
  });
});

describe('the constants browser', () => {
  const light = {
    identifier: '_c',
    symbol: 'c',
    name: 'Speed of light in vacuum',
    category: 'relativity',
    tags: [],
    aliases: [],
    value: '299792458',
    unit: 'm/s',
    dimension: '',
    explanation: '',
    relevance: '',
    status: 'exact',
    uncertainty: null,
    source: '',
    source_url: '',
    source_vintage: '',
    history: [],
    related: [],
  };

  const accepted = { acceptedTermsVersion: '2026-11-29' };

  test('a failed insertion says why in the footer and leaves the window open', async () => {
    const page = await settingsPage(
      {
        list_scientific_constants: () => ({ version: '2022.1', constants: [light] }),
        insert_scientific_constant: () => Promise.reject('That scientific constant is not in this catalog.'),
      },
      accepted,
    );
    await vi.waitFor(() => expect(page.root.querySelector('[data-constant-card="_c"]')).not.toBeNull());
    page.$('[data-constant-card="_c"] [data-insert-constant]').click();
    await vi.waitFor(() =>
      expect(page.$('#settings-message').textContent).toBe('That scientific constant is not in this catalog.'),
    );
    expect(page.host.close).not.toHaveBeenCalled();
  });

  test('a successful insertion closes the window', async () => {
    const page = await settingsPage({ list_scientific_constants: () => [light] }, accepted);
    await vi.waitFor(() => expect(page.root.querySelector('[data-constant-card="_c"]')).not.toBeNull());
    expect(page.$('#constants-catalog-version').textContent).toBe('Bundled offline catalog');
    page.$('[data-constant-card="_c"] [data-insert-constant]').click();
    await vi.waitFor(() => expect(page.host.close).toHaveBeenCalledOnce());
    expect(page.store.state.status).toBe('Inserted _c');
  });

  test('while the terms wait in the main window, nothing is sent and the footer says so', async () => {
    const insert = vi.fn(() => null);
    const page = await settingsPage({ list_scientific_constants: () => [light], insert_scientific_constant: insert });
    await vi.waitFor(() => expect(page.root.querySelector('[data-constant-card="_c"]')).not.toBeNull());
    page.$('[data-constant-card="_c"] [data-insert-constant]').click();
    await vi.waitFor(() =>
      expect(page.$('#settings-message').textContent).toBe('Agree to the Terms in Tallora first.'),
    );
    expect(insert).not.toHaveBeenCalled();
    expect(page.host.close).not.toHaveBeenCalled();
  });
});

describe('records saved by other windows', () => {
  test("an echo of this page's older save does not undo its newer change", async () => {
    const page = await settingsPage();
    const toggle = page.$<HTMLInputElement>('#settings-complex-mode');
    toggle.checked = true;
    toggle.dispatchEvent(new Event('change'));
    toggle.checked = false;
    toggle.dispatchEvent(new Event('change'));
    const [first] = page.native.saved();
    page.save.receivePreferences(first);
    expect(page.store.state.preferences.complexMode).toBe(false);
    expect(toggle.checked).toBe(false);
  });

  test('a change made elsewhere shows in the controls', async () => {
    const page = await settingsPage();
    const { toStoredPreferences } = await import('../../src/shared/native/preferences-record');
    page.save.receivePreferences(toStoredPreferences({ ...DEFAULT_PREFERENCES, hideDockIcon: true }));
    expect(page.$<HTMLInputElement>('#settings-hide-dock-icon').checked).toBe(true);
  });
});

describe('importing a file', () => {
  function choose(page: Awaited<ReturnType<typeof settingsPage>>, text: string): void {
    const chooser = page.$<HTMLInputElement>('#import-settings-file');
    Object.defineProperty(chooser, 'files', { configurable: true, value: [new File([text], 'tallora-settings.json')] });
    chooser.dispatchEvent(new Event('change'));
  }

  test('a file that is not a settings file changes nothing', async () => {
    const page = await settingsPage();
    choose(page, '[1, 2, 3]');
    await vi.waitFor(
      () => expect(page.$('#settings-account-error').textContent).toBe('That file is not a Tallora settings file.'),
      { timeout: 10_000 },
    );
    expect(page.native.saved()).toEqual([]);
  });

  test('a settings file is applied and the error line cleared', async () => {
    const page = await settingsPage({
      apply_widget_shortcut: (args) => ({ shortcut: args.shortcut, enabled: args.enabled, active: true, error: null }),
    });
    page.$('#settings-account-error').textContent = 'old';
    choose(page, JSON.stringify({ ...DEFAULT_PREFERENCES, theme: 'dark', precision: 32, autostart: true }));
    await vi.waitFor(() => expect(page.$('#settings-message').textContent).toBe('Settings imported.'), {
      timeout: 10_000,
    });
    expect(page.$('#settings-account-error').textContent).toBe('');
    expect(page.native.saved()[0]).toMatchObject({ theme: 'dark', precision: 32, autostart: true });
    expect(page.native.commands()).toContain('plugin:autostart|enable');
  });
});
