// Small helpers of the pages' DOM code: looking up their own elements, escaping text for
// markup, and writing to the clipboard.

/** The page element with this id; a missing one is a fault of the page's own markup. */
export function requireElement<T extends HTMLElement = HTMLElement>(id: string, root: Document = document): T {
  const element = root.getElementById(id);
  if (!element) throw new Error(`Missing Tallora element: ${id}`);
  return element as T;
}

const MARKUP_ESCAPES: Readonly<Record<string, string>> = {
  '&': '&amp;',
  '<': '&lt;',
  '>': '&gt;',
  '"': '&quot;',
  "'": '&#39;',
};

/** The text, safe inside markup and inside quoted attribute values. */
export function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (character) => MARKUP_ESCAPES[character]!);
}

/** Writes text to the clipboard; answers whether it worked. */
export async function copyText(text: string, page: Document = document): Promise<boolean> {
  const clipboard = page.defaultView?.navigator.clipboard;
  if (clipboard?.writeText) {
    try {
      await clipboard.writeText(text);
      return true;
    } catch {
      // The web view may refuse without a user gesture; the copy command below still works.
    }
  }
  return copyThroughSelection(text, page);
}

function copyThroughSelection(text: string, page: Document): boolean {
  // Selecting the helper takes the focus: it goes back where it was, with its caret.
  const focused = page.activeElement;
  const area = page.createElement('textarea');
  area.value = text;
  area.readOnly = true;
  area.setAttribute('aria-hidden', 'true');
  area.style.cssText = 'position:fixed;top:0;left:0;opacity:0;pointer-events:none;';
  page.body.append(area);
  try {
    area.select();
    return page.execCommand('copy');
  } catch {
    return false;
  } finally {
    area.remove();
    if (focused instanceof HTMLElement && focused !== page.body) focused.focus({ preventScroll: true });
  }
}
