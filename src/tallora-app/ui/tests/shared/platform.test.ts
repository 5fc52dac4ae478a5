import { afterEach, describe, expect, it } from 'vitest';
import {
  applyCapabilityRequirements,
  currentCapabilities,
  fallbackCapabilities,
  isUnavailable,
  loadPlatformCapabilities,
  type PlatformCapabilities,
} from '../../src/shared/platform';

const LINUX_DESKTOP: PlatformCapabilities = {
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
  nativeFrame: true,
  keyboardShortcuts: true,
  collapsiblePanes: true,
  haptics: false,
  swipePreview: false,
};

afterEach(() => {
  Reflect.deleteProperty(window, '__TALLORA__');
});

describe('fallbackCapabilities', () => {
  it.each([
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 Safari/605.1.15', false],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15', false],
    ['Mozilla/5.0 (Linux; Android 14) Mobile Safari/537.36', true],
    ['Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X)', true],
    ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)', true],
    ['something MOBI something', true],
  ])('%s: mobile %s', (userAgent, mobile) => {
    const record = fallbackCapabilities(userAgent);
    expect([record.family, record.os, record.tray, record.settingsWindow, record.collapsiblePanes]).toEqual([
      'browser',
      'browser',
      false,
      false,
      true,
    ]);
    expect([record.keyboardShortcuts, record.haptics, record.swipePreview]).toEqual([!mobile, mobile, mobile]);
  });
});

describe('loadPlatformCapabilities', () => {
  it('takes the native record and marks the page root with its family and os', async () => {
    Object.defineProperty(window, '__TALLORA__', {
      value: { invoke: async () => LINUX_DESKTOP, listen: async () => async () => undefined },
      configurable: true,
    });
    await loadPlatformCapabilities();
    expect(currentCapabilities()).toEqual(LINUX_DESKTOP);
    expect(document.documentElement.dataset.os).toBe('linux');
    expect(document.documentElement.dataset.platform).toBe('desktop');
  });

  it('keeps the fallback when the command fails', async () => {
    const root = document.createElement('html');
    Object.defineProperty(window, '__TALLORA__', {
      value: {
        invoke: () => Promise.reject('Command platform_capabilities not allowed by ACL'),
        listen: async () => async () => undefined,
      },
      configurable: true,
    });
    const record = await loadPlatformCapabilities(root);
    expect(record.os).toBe(currentCapabilities().os);
    expect(root.dataset.os).toBe(record.os);
  });
});

describe('applyCapabilityRequirements', () => {
  it('hides what needs a capability that is off, and removes such options from selects', () => {
    document.body.innerHTML = `
      <section id="tray" data-requires="tray"></section>
      <section id="widget" data-requires="widget"></section>
      <section id="bogus" data-requires="toString"></section>
      <section id="plain"></section>
      <select id="choice"><option value="a">A</option><option id="gone" value="b" data-requires="dockIcon">B</option></select>`;
    applyCapabilityRequirements(document, { ...LINUX_DESKTOP, widget: false, dockIcon: false });
    const byId = (id: string) => document.getElementById(id)!;
    expect(byId('tray').hidden).toBe(false);
    expect(isUnavailable(byId('tray'))).toBe(false);
    expect(byId('widget').hidden).toBe(true);
    expect(isUnavailable(byId('widget'))).toBe(true);
    expect(byId('bogus').hidden).toBe(true);
    expect(isUnavailable(byId('plain'))).toBe(false);
    expect(document.getElementById('gone')).toBeNull();
    expect((byId('choice') as HTMLSelectElement).options).toHaveLength(1);
  });
});
