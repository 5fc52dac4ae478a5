import { afterEach, describe, expect, it, vi } from 'vitest';
import { copyWhenReady } from '../../src/widget/clipboard';

/** A clipboard that takes items whose text may still be on its way, as WebKit's does. */
function installClipboard(refuse = false) {
  const written: string[] = [];
  const write = vi.fn(async (items: { data: Record<string, Promise<Blob>> }[]) => {
    const blob = await items[0]!.data['text/plain']!;
    if (refuse) throw new DOMException('not allowed', 'NotAllowedError');
    written.push(
      await new Promise<string>((resolve) => {
        const reader = new FileReader();
        reader.onload = () => resolve(String(reader.result));
        reader.readAsText(blob);
      }),
    );
  });
  class Item {
    constructor(readonly data: Record<string, Promise<Blob>>) {}
  }
  Object.defineProperty(navigator, 'clipboard', { value: { write }, configurable: true });
  Object.defineProperty(window, 'ClipboardItem', { value: Item, configurable: true });
  return { written, write };
}

afterEach(() => {
  Reflect.deleteProperty(navigator, 'clipboard');
  Reflect.deleteProperty(window, 'ClipboardItem');
});

describe('copyWhenReady', () => {
  it('claims the clipboard at once and fills it when the text arrives', async () => {
    const { written, write } = installClipboard();
    let deliver: (text: string) => void = () => undefined;
    const copying = copyWhenReady(new Promise((resolve) => (deliver = resolve)));
    expect(write).toHaveBeenCalledTimes(1);
    deliver('0.125');
    await expect(copying).resolves.toBe(true);
    expect(written).toEqual(['0.125']);
  });

  it.each([
    ['an empty text', () => Promise.resolve('')],
    ['a text that never comes', () => Promise.reject(new Error('calculation failed'))],
  ])('copies nothing for %s', async (_name, text) => {
    const { written } = installClipboard();
    await expect(copyWhenReady(text())).resolves.toBeUndefined();
    expect(written).toEqual([]);
  });

  it('reports a refusal once the text was there', async () => {
    installClipboard(true);
    document.execCommand = () => false;
    await expect(copyWhenReady(Promise.resolve('5'))).resolves.toBe(false);
  });

  it('without clipboard items, waits and copies the older way', async () => {
    const writeText = vi.fn(async () => undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    await expect(copyWhenReady(Promise.resolve('42'))).resolves.toBe(true);
    expect(writeText).toHaveBeenCalledWith('42');
  });
});
