// Copying a result that is still being calculated. The web view lets a page write to the
// clipboard only while it handles the user's key or click: a copy made after waiting for the
// native side would be refused. So the clipboard is claimed at once and filled when the text
// arrives.
import { copyText } from '../shared/dom';

/**
 * Copies the text `text` brings; an empty text copies nothing. Answers true when it was
 * copied, false when the clipboard refused it, undefined when there was nothing to copy.
 */
export async function copyWhenReady(text: Promise<string>, doc: Document = document): Promise<boolean | undefined> {
  const view = doc.defaultView;
  const clipboard = view?.navigator.clipboard;
  if (view && clipboard && typeof clipboard.write === 'function' && typeof view.ClipboardItem === 'function') {
    let arrived: string | undefined;
    const blob = text.then((value) => {
      if (value === '') throw new Error('nothing to copy');
      arrived = value;
      return new Blob([value], { type: 'text/plain' });
    });
    // Nothing to copy is no failure, whether or not the clipboard gets to read it.
    blob.catch(() => undefined);
    try {
      await clipboard.write([new view.ClipboardItem({ 'text/plain': blob })]);
      return true;
    } catch {
      // Refused after all: the older route may still be open.
      return arrived === undefined ? undefined : copyText(arrived, doc);
    }
  }
  const value = await text.catch(() => '');
  return value === '' ? undefined : copyText(value, doc);
}
