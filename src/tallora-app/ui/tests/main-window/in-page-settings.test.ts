// The settings view in the main window's dialog: built only when the dialog first shows it.
import { afterEach, describe, expect, test, vi } from 'vitest';

// Each test loads the whole view afresh; a busy machine takes its time over that.
vi.setConfig({ testTimeout: 30_000 });

const DESKTOP_WITHOUT_SETTINGS_WINDOW = {
  family: 'desktop',
  os: 'linux',
  multiWindow: false,
  tray: false,
  globalShortcuts: false,
  autostart: false,
  dockIcon: false,
  commandLine: false,
  widget: true,
  settingsWindow: false,
  windowSizeMemory: false,
  deferredReveal: false,
  nativeFrame: false,
  keyboardShortcuts: true,
  collapsiblePanes: true,
  haptics: false,
  swipePreview: false,
};

async function dialogPage() {
  const sent: string[] = [];
  Object.defineProperty(window, '__TALLORA__', {
    configurable: true,
    value: {
      invoke: async (command: string) => {
        sent.push(command);
        if (command === 'platform_capabilities') return DESKTOP_WITHOUT_SETTINGS_WINDOW;
        // The view's preview row evaluates a sample as soon as it is built.
        if (command === 'evaluate_expression') {
          return { canonical_text: '1', displayed_text: '1', copy_text: '1', exact: true, rounded: false };
        }
        return null;
      },
      listen: async () => async () => undefined,
    },
  });
  vi.resetModules();
  const { mountSettingsView } = await import('../../src/main-window/in-page-settings');
  const platform = await import('../../src/shared/platform');
  document.body.innerHTML = '<dialog id="settings-dialog"></dialog>';
  const dialog = document.getElementById('settings-dialog') as HTMLDialogElement;
  const host = { isVisible: () => true, previewAfterChange: async () => undefined, close: vi.fn() };
  const view = mountSettingsView(dialog, host)!;
  return { view, dialog, platform, sent };
}

afterEach(() => Reflect.deleteProperty(window, '__TALLORA__'));

describe('the in-page settings dialog', () => {
  test('builds nothing and asks nothing until it is shown', async () => {
    const page = await dialogPage();
    page.view.syncSettingsControls();
    page.view.requestSettingsCategory('constants');
    expect(page.dialog.innerHTML).toBe('');
    expect(page.sent).toEqual([]);
  });

  test('shown, it opens on the category asked for before, with its own close button', async () => {
    const page = await dialogPage();
    await page.platform.loadPlatformCapabilities();
    page.view.requestSettingsCategory('widget');
    page.view.showSettingsCategory();
    expect(page.dialog.querySelector<HTMLElement>('#settings-panel-widget')!.hidden).toBe(false);
    expect(page.dialog.querySelector<HTMLElement>('#close-settings')!.hidden).toBe(false);
    expect(page.sent).toContain('cli_status');
  });
});
