// The calculator's layout measured in the real page: what a picture of it would show broken
// (at the window's smallest size, and with results too long for their card).
import { expect } from 'vitest';
import { currentTermsVersion } from '../src/shared/terms';
import { display, eventually, pageTest } from './support';

const ACCEPTED = { accepted_terms_version: currentTermsVersion };

interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** Each edit-row key with alternates: its box, its label's and its alternates' ink boxes. */
function editRowLabels(): Array<{ action: string; key: Box; label: Box; alternates: Box[] }> {
  const box = (rect: DOMRect): Box => ({ left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom });
  // The glyphs' own box, not the span's line box.
  const ink = (element: Element): Box => {
    const range = document.createRange();
    range.selectNodeContents(element);
    return box(range.getBoundingClientRect());
  };
  return [...document.querySelectorAll<HTMLElement>('.phone-utility-row .pad-key')]
    .filter((key) => key.querySelector('.swipe-label:not(:empty)'))
    .map((key) => ({
      action: key.dataset.action ?? '',
      key: box(key.getBoundingClientRect()),
      label: ink(key.querySelector('.key-label')!),
      alternates: [...key.querySelectorAll('.swipe-label:not(:empty)')].map(ink),
    }));
}

const overlaps = (a: Box, b: Box): boolean =>
  a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
const inside = (inner: Box, outer: Box): boolean =>
  inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top && inner.bottom <= outer.bottom;

pageTest("at 320 by 520 the edit row's alternates keep clear of their key's label and edge", async ({ launch }) => {
  const app = await launch({ seed: { preferences: ACCEPTED, mainWindowSize: { width: 320, height: 520 } } });
  const keys = await app.main.evaluate(editRowLabels);
  expect(keys.map((key) => key.action)).toEqual(['memory-recall', 'memory-add']);
  for (const { action, key, label, alternates } of keys) {
    for (const alternate of alternates) {
      expect(overlaps(alternate, label), `${action}: an alternate over the label`).toBe(false);
      expect(inside(alternate, key), `${action}: an alternate past the key's edge`).toBe(true);
    }
    expect(inside(label, key), `${action}: the label past the key's edge`).toBe(true);
  }
});

/** Each main key's alternates that show: their ink boxes, and the key's box inside its border. */
function keypadAlternates(): Array<{ key: string; inner: Box; alternates: Array<{ text: string; box: Box }> }> {
  const ink = (element: Element): Box => {
    const range = document.createRange();
    range.selectNodeContents(element);
    const rect = range.getBoundingClientRect();
    return { left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom };
  };
  return [...document.querySelectorAll<HTMLElement>('.keypad .key')]
    .filter((key) => key.offsetParent !== null)
    .map((key) => {
      const rect = key.getBoundingClientRect();
      const style = getComputedStyle(key);
      const border = Number.parseFloat(style.borderTopWidth);
      return {
        key: key.getAttribute('aria-label') ?? key.dataset.action ?? '',
        inner: {
          left: rect.left + border,
          top: rect.top + border,
          right: rect.right - border,
          bottom: rect.bottom - border,
        },
        alternates: [...key.querySelectorAll('.swipe-label:not(:empty)')].map((label) => ({
          text: label.textContent ?? '',
          box: ink(label),
        })),
      };
    });
}

for (const width of [320, 900]) {
  pageTest(`scientific mode at ${width} by 520: the keys' alternates stay inside their borders`, async ({ launch }) => {
    const app = await launch({
      seed: { preferences: { ...ACCEPTED, mode: 'scientific' }, mainWindowSize: { width, height: 520 } },
    });
    await app.main.waitFor(
      () => document.querySelector<HTMLElement>('.pad-stack')?.style.getPropertyValue('--key-h') !== '',
    );
    const crossing = (await app.main.evaluate(keypadAlternates)).flatMap(({ key, inner, alternates }) =>
      alternates.filter(({ box }) => !inside(box, inner)).map(({ text }) => `${key}: ${text}`),
    );
    expect(crossing).toEqual([]);
  });
}

pageTest(
  "the empty expression's placeholder gives way to the caret only where typing starts in the middle",
  async ({ launch }) => {
    const placeholder = (): { visibility: string; align: string; focused: boolean } => {
      const field = document.getElementById('expression') as HTMLTextAreaElement;
      return {
        visibility: getComputedStyle(document.getElementById('expression-echo')!, '::before').visibility,
        align: getComputedStyle(field).textAlign,
        focused: document.activeElement === field,
      };
    };
    const narrow = await launch({ seed: { preferences: ACCEPTED, mainWindowSize: { width: 320, height: 520 } } });
    await narrow.main.waitFor(() => document.activeElement?.id === 'expression');
    expect(await narrow.main.evaluate(placeholder)).toEqual({ visibility: 'hidden', align: 'center', focused: true });
    await narrow.main.evaluate(() => (document.getElementById('expression') as HTMLTextAreaElement).blur());
    await eventually(async () => (await narrow.main.evaluate(placeholder)).visibility).toBe('visible');
    await narrow.quit();

    const wide = await launch({ seed: { preferences: ACCEPTED, mainWindowSize: { width: 1180, height: 860 } } });
    await wide.main.waitFor(() => document.activeElement?.id === 'expression');
    expect(await wide.main.evaluate(placeholder)).toEqual({ visibility: 'visible', align: 'right', focused: true });
  },
);

pageTest('an error line never pushes the expression out of a short display', async ({ launch }) => {
  const app = await launch({
    seed: { preferences: { ...ACCEPTED, mode: 'scientific' }, mainWindowSize: { width: 320, height: 520 } },
  });
  await app.main.type('(1+2');
  await app.main.press('Enter');
  await app.main.waitFor(() => document.getElementById('error-container')?.dataset.visible === 'true');
  const shown = await app.main.evaluate(() => {
    const stack = document.querySelector('.display-stack')!.getBoundingClientRect();
    const within = (id: string): boolean => {
      const rect = document.getElementById(id)!.getBoundingClientRect();
      return rect.height > 0 && rect.top >= stack.top - 0.5 && rect.bottom <= stack.bottom + 0.5;
    };
    return { field: within('expression-field'), error: within('error-message'), chip: within('error-recovery-chip') };
  });
  expect(shown).toEqual({ field: true, error: true, chip: true });
});

pageTest('a short wide window keeps the whole display in view and gives the keypad the rest', async ({ launch }) => {
  const app = await launch({ seed: { preferences: ACCEPTED, mainWindowSize: { width: 900, height: 520 } } });
  const layout = (): { clipped: string[]; copyOverChip: boolean; padOverflows: boolean } => {
    const rect = (selector: string): DOMRect | null => {
      const element = document.querySelector(selector);
      return element && element.getBoundingClientRect().height > 0 ? element.getBoundingClientRect() : null;
    };
    const stack = rect('.display-stack')!;
    const parts = [
      '#display-ambient-bar',
      '#expression-field',
      '#error-message',
      '#error-recovery-chip',
      '.result-card',
      '#copy-result',
    ];
    const clipped = parts.filter((selector) => {
      const part = rect(selector);
      return part !== null && (part.top < stack.top - 0.5 || part.bottom > stack.bottom + 0.5);
    });
    const copy = rect('#copy-result');
    const chip = rect('#error-recovery-chip');
    const copyOverChip =
      copy !== null &&
      chip !== null &&
      copy.top < chip.bottom &&
      chip.top < copy.bottom &&
      copy.left < chip.right &&
      chip.left < copy.right;
    return {
      clipped,
      copyOverChip,
      padOverflows: document.querySelector<HTMLElement>('.pad-stack')!.dataset.padOverflows === 'true',
    };
  };
  const settled = { clipped: [], copyOverChip: false, padOverflows: false };

  // An expression of two lines: the badges above it stay in view.
  await app.main.type('123456789*987654321-1234567/7654321+99999');
  await app.main.waitFor(() => document.getElementById('result')?.dataset.state === 'preview');
  // The type is fitted and the keypad measured in the frames after the text is drawn.
  await eventually(() => app.main.evaluate(layout)).toEqual(settled);

  // An error line under it: the result card keeps its room, its copy button clear of the chip.
  await app.main.press('Ctrl+a');
  await app.main.type('(1+2');
  await app.main.press('Enter');
  await app.main.waitFor(() => document.getElementById('error-container')?.dataset.visible === 'true');
  await eventually(() => app.main.evaluate(layout)).toEqual(settled);
});

/** Whether the result's first and last characters show inside its card, and where the keypad is. */
function resultInView(): { first: boolean; last: boolean; padTop: number } {
  const result = document.getElementById('result')!;
  const card = result.closest('.result-card')!.getBoundingClientRect();
  const box = result.getBoundingClientRect();
  const top = Math.max(card.top, box.top);
  const bottom = Math.min(card.bottom, box.top + result.clientHeight);
  const texts: Text[] = [];
  const walker = document.createTreeWalker(result, NodeFilter.SHOW_TEXT);
  while (walker.nextNode()) texts.push(walker.currentNode as Text);
  const shows = (node: Text | undefined, offset: number): boolean => {
    if (!node || node.length === 0) return false;
    const range = document.createRange();
    range.setStart(node, offset);
    range.setEnd(node, offset + 1);
    // A glyph's box reaches past its line by the face's ascent and descent: its middle tells.
    const glyph = range.getBoundingClientRect();
    const middle = (glyph.top + glyph.bottom) / 2;
    return (
      glyph.height > 0 &&
      middle >= top &&
      middle <= bottom &&
      glyph.left >= card.left - 0.5 &&
      glyph.right <= card.right + 0.5
    );
  };
  const lastText = texts.at(-1);
  return {
    first: shows(texts[0], 0),
    last: shows(lastText, (lastText?.length ?? 1) - 1),
    padTop: Math.round(document.querySelector('.pad-stack')!.getBoundingClientRect().top),
  };
}

for (const { name, width, height, preferences, input } of [
  {
    name: 'all 199 digits of 2^660 written out',
    width: 1180,
    height: 860,
    preferences: { output_format: 'fixed' },
    input: '2^660',
  },
  { name: '1/7 to 200 digits', width: 880, height: 700, preferences: { precision: 200 }, input: '1/7' },
]) {
  pageTest(
    `${name}: every digit can be scrolled into view in the result card, the keypad stays`,
    async ({ launch }) => {
      const app = await launch({
        seed: { preferences: { ...ACCEPTED, ...preferences }, mainWindowSize: { width, height } },
      });
      const before = await app.main.evaluate(resultInView);
      await app.main.type(input);
      await app.main.press('Enter');
      await app.main.waitFor(() => document.getElementById('result')?.dataset.state === 'committed');
      const shown = await app.main.evaluate(resultInView);
      expect(shown.first, 'the first digit').toBe(true);
      expect(shown.padTop, 'the keypad moved').toBe(before.padTop);

      // The user turns the wheel over the card until its end comes into view.
      const card = await app.main.evaluate(() => {
        const rect = document.querySelector('.result-card')!.getBoundingClientRect();
        return { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 };
      });
      await display.scrollWheel(await app.windowOf('main'), card.x, card.y, 30);
      // The wheel's steps reach the page one after the other, slowly on a busy machine.
      await eventually(async () => (await app.main.evaluate(resultInView)).last, { message: 'the last digit' }).toBe(
        true,
      );
      expect((await app.main.evaluate(resultInView)).padTop, 'the keypad moved').toBe(before.padTop);
    },
  );
}

pageTest('entering Line mode in a narrow window leaves the mode switcher where it is', async ({ launch }) => {
  const app = await launch({ seed: { preferences: ACCEPTED, mainWindowSize: { width: 360, height: 640 } } });
  const switcher = (): Promise<{ left: number; width: number }> =>
    app.main.evaluate(() => {
      const rect = document.getElementById('switcher')!.getBoundingClientRect();
      return { left: Math.round(rect.left), width: Math.round(rect.width) };
    });
  const basic = await switcher();
  await app.main.click('#mode-line');
  await app.main.waitFor(() => document.getElementById('app-shell')!.dataset.mode === 'line');
  expect(await switcher()).toEqual(basic);
});

pageTest('the "Window too narrow" notice stays under the open History drawer', async ({ launch }) => {
  const app = await launch({ seed: { preferences: ACCEPTED, mainWindowSize: { width: 360, height: 640 } } });
  await app.main.press('Ctrl+b');
  await app.main.waitFor(() => document.getElementById('notice')?.dataset.visible === 'true');
  await app.main.click('#open-history');
  await app.main.waitFor(() => document.getElementById('app-shell')!.dataset.historyDrawer === 'true');
  // What shows where the notice is: the drawer (or its scrim), not the notice, once it has slid in.
  const atNotice = () =>
    app.main.evaluate(() => {
      const rect = document.getElementById('notice')!.getBoundingClientRect();
      const shown = document.elementFromPoint(rect.left + rect.width / 2, rect.top + rect.height / 2);
      return shown?.closest('#notice, .history-panel, .history-scrim')?.className ?? null;
    });
  await eventually(atNotice).toMatch(/\bhistory-(panel|scrim)\b/);
});

for (const [width, height] of [
  [1180, 860],
  [360, 640],
] as const) {
  pageTest(
    `at ${width} by ${height} the information panel breaks the build id only between its parts`,
    async ({ launch }) => {
      const app = await launch({ seed: { preferences: ACCEPTED, mainWindowSize: { width, height } } });
      if (width > 580) {
        await app.main.click('#open-info');
      } else {
        await app.main.click('#open-more');
        // The sheet slides in: a click on one of its items before it stands still lands beside it.
        await app.main.waitFor(
          () =>
            (document.getElementById('more-dialog') as HTMLDialogElement).open &&
            document.getAnimations().every((animation) => animation.playState !== 'running'),
        );
        await app.main.click('[data-more="information"]');
      }
      await app.main.waitFor(() => !document.getElementById('info-panel')!.hidden);
      const build = await app.main.evaluate(() => {
        const definition = [...document.querySelectorAll('#info-list dt')].find((term) => term.textContent === 'Build')!
          .nextElementSibling as HTMLElement;
        const parts = [...definition.childNodes]
          .filter((node) => node.nodeType === Node.TEXT_NODE)
          .map((node) => {
            const range = document.createRange();
            range.selectNodeContents(node);
            return {
              text: node.textContent ?? '',
              lines: new Set([...range.getClientRects()].map((rect) => Math.round(rect.top))).size,
            };
          });
        return {
          id: definition.textContent,
          split: parts.filter((part) => part.lines > 1).map((part) => part.text),
          overflows: definition.scrollWidth > definition.clientWidth,
        };
      });
      expect(build.id).toMatch(/^\d+\.\d+\.\d+\+[0-9a-f]+\.[0-9a-f]+\.\d{8}T\d{9}Z$/);
      expect(build.split).toEqual([]);
      expect(build.overflows).toBe(false);
    },
  );
}
