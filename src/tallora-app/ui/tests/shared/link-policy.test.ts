import { readFileSync } from 'node:fs';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ALLOWED_LINK_HOSTS_HEADER, parseAllowedLinkHosts } from '../../vite/allowed-link-hosts';
import {
  LINK_REFUSED,
  allowedLink,
  allowedLinkHosts,
  installLinkPolicy,
  openAllowedLink,
} from '../../src/shared/link-policy';

afterEach(() => {
  Reflect.deleteProperty(window, '__TALLORA__');
});

function recordOpens(): string[] {
  const opened: string[] = [];
  Object.defineProperty(window, '__TALLORA__', {
    configurable: true,
    value: {
      invoke: async (command: string, args: { url: string }) => {
        if (command === 'open_external') opened.push(args.url);
        return null;
      },
      listen: async () => async () => undefined,
    },
  });
  return opened;
}

describe('the allowed hosts', () => {
  it('are the native list, read from its header', () => {
    expect(allowedLinkHosts).toEqual(parseAllowedLinkHosts(readFileSync(ALLOWED_LINK_HOSTS_HEADER, 'utf8')));
    expect(allowedLinkHosts).toEqual(['marrowgate.com', 'openfontlicense.org', 'freesound.org', 'physics.nist.gov']);
  });

  it('stop the build when the header holds no list', () => {
    expect(() => parseAllowedLinkHosts('inline constexpr int x = 1;')).toThrow('no ALLOWED_LINK_HOSTS list');
    expect(() => parseAllowedLinkHosts('ALLOWED_LINK_HOSTS = { "Evil Host" };')).toThrow('bad host');
  });
});

describe('allowedLink', () => {
  // The addresses of the native link rule's own test, with what the page opens for each.
  it.each<[string, string | undefined]>([
    ['https://marrowgate.com', 'https://marrowgate.com/'],
    ['https://marrowgate.com/', 'https://marrowgate.com/'],
    ['https://marrowgate.com/terms?lang=en#top', 'https://marrowgate.com/terms?lang=en#top'],
    ['HTTPS://MARROWGATE.COM/Terms', 'https://marrowgate.com/Terms'],
    ['https://openfontlicense.org/', 'https://openfontlicense.org/'],
    ['https://freesound.org/people/x/sounds/1/', 'https://freesound.org/people/x/sounds/1/'],
    ['https://physics.nist.gov/cuu/', 'https://physics.nist.gov/cuu/'],
    ['https://marrowgate.com?x=1', 'https://marrowgate.com/?x=1'],
    ['https://marrowgate.com#about', 'https://marrowgate.com/#about'],
    ['https://marrowgate.com:443/x', 'https://marrowgate.com/x'],
    ['https://marrowgate.com:/x', 'https://marrowgate.com/x'],
    ['https://marrowgate.com:0443/x', 'https://marrowgate.com/x'],
    ['https://freesound.org/search/?q=bél', 'https://freesound.org/search/?q=b%C3%A9l'],
    ['http://marrowgate.com/', undefined],
    ['ftp://marrowgate.com/', undefined],
    ['https://user@marrowgate.com/', undefined],
    ['https://user:pw@marrowgate.com/', undefined],
    ['https://:pw@marrowgate.com/', undefined],
    ['https://@marrowgate.com/', undefined],
    ['https://marrowgate.com:8443/', undefined],
    ['https://marrowgate.com:0/', undefined],
    ['https://marrowgate.com:4430/', undefined],
    ['https://marrowgate.com:99999/', undefined],
    ['https://marrowgate.com:44a/', undefined],
    ['https://www.marrowgate.com/', undefined],
    ['https://marrowgate.com./', undefined],
    ['https://marrowgate.co/', undefined],
    ['https://marrowgate.com.evil.example/', undefined],
    ['https://evil.example/marrowgate.com', undefined],
    ['https://[::1]/', undefined],
    ['https:///', undefined],
    ['https://', undefined],
    ['', undefined],
    ['marrowgate.com', undefined],
    ['not a link', undefined],
    ['//marrowgate.com/', undefined],
    ['https:', undefined],
    ['https:marrowgate.com', undefined],
    ['https:/marrowgate.com', undefined],
    ['https:///marrowgate.com', undefined],
    ['https://evil.example\\@marrowgate.com/', undefined],
    ['https://marrowgate.com\\@evil.example/', undefined],
    ['https://marrowgate.com\\x', undefined],
    ['https://evil.example@marrowgate.com/', undefined],
    ['https://marrowgate.com@evil.example/', undefined],
    ['https://marrow\tgate.com/', undefined],
    ['https://marrowgate.com/\n', undefined],
    ['https://marrow\ngate.com/', undefined],
    ['https://marrowgate.com/a\rb', undefined],
    [' https://marrowgate.com/', undefined],
    ['https://marrowgate.com/ ', undefined],
    ['https://marrowgate.com/a b', undefined],
    ['ht\ttps://marrowgate.com/', undefined],
    ['https://marrowgate.com/\0', undefined],
    ['https://marrowgate.com/\x7f', undefined],
    ['https://ｍarrowgate.com/', undefined],
    ['https://marrowgate．com/', undefined],
    ['https://marrowgate%2Ecom/', undefined],
    ['https://%6Darrowgate.com/', undefined],
    ['https://marrowgate.com/\ud800', undefined],
    ['https://marrowgate.com/\udc00x', undefined],
  ])('%j opens %j', (address, opened) => {
    expect(allowedLink(address)).toBe(opened);
  });
});

describe('openAllowedLink', () => {
  it('opens an allowed address as normalised and refuses any other with a text', async () => {
    const opened = recordOpens();
    await openAllowedLink('HTTPS://Physics.NIST.gov/cuu/');
    await expect(openAllowedLink('http://marrowgate.com/')).rejects.toBe(LINK_REFUSED);
    expect(opened).toEqual(['https://physics.nist.gov/cuu/']);
  });
});

describe('installLinkPolicy', () => {
  it('takes every click on a new-window link and opens only the allowed ones', async () => {
    const opened = recordOpens();
    document.body.innerHTML = `
      <a id="terms" href="https://marrowgate.com/terms" target="_blank"><span id="inner">Terms</span></a>
      <a id="port" href="https://marrowgate.com:8443/" target="_blank">Port</a>
      <a id="loose" href="https:marrowgate.com" target="_blank">Loose</a>
      <a id="relative" href="/terms" target="_blank">Relative</a>
      <a id="same" href="#top">Same window</a>`;
    const remove = installLinkPolicy(document);
    const click = (id: string) => {
      const event = new MouseEvent('click', { bubbles: true, cancelable: true });
      document.getElementById(id)!.dispatchEvent(event);
      return event.defaultPrevented;
    };
    expect(['inner', 'port', 'loose', 'relative'].map(click)).toEqual([true, true, true, true]);
    expect(click('same')).toBe(false);
    await vi.waitFor(() => expect(opened).toEqual(['https://marrowgate.com/terms']));
    remove();
    expect(click('terms')).toBe(false);
  });
});
