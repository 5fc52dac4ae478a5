// Line mode on the real application: a document typed line by line, its results, errors and
// variables, what the native side stored, a long document edited in the middle, and constant
// completion.
import { expect } from 'vitest';
import { currentTermsVersion } from '../src/shared/terms';
import { DOCUMENT_TOO_LONG, DOCUMENT_TOO_MANY_LINES } from '../src/shared/text-bounds';
import { display, eventually, pageTest, waitFor, type App } from './support';
import { documentShown } from './support/line-document';
import { holdClipboard } from './support/x-clipboard';

const LINE_MODE = { accepted_terms_version: currentTermsVersion, mode: 'line' };

/** The gutter as the user reads it: one text per document line. */
function gutterTexts(app: App): Promise<string[]> {
  return app.main.evaluate(() =>
    [...document.querySelectorAll('#line-gutter .line-cell')].map((cell) =>
      cell.classList.contains('is-error') ? '⚠' : (cell.querySelector('.line-value')?.textContent ?? ''),
    ),
  );
}

/** Waits until the gutter reads `expected`, and answers it. */
async function gutterReads(app: App, expected: string[]): Promise<void> {
  await waitFor(async () => JSON.stringify(await gutterTexts(app)) === JSON.stringify(expected), {
    message: `the gutter to read ${JSON.stringify(expected)}`,
  }).catch(async (error: unknown) => {
    expect(await gutterTexts(app)).toEqual(expected);
    throw error;
  });
}

/** Waits for the editor to hold the focus, as boot leaves it, before keys are sent. */
async function editorFocused(app: App): Promise<void> {
  await app.main.waitFor(() => document.hasFocus() && document.activeElement?.id === 'line-input', {
    message: 'the Line-mode editor to have the focus',
  });
}

/** Types lines into the focused editor, pressing Enter between them as a user does. */
async function typeLines(app: App, lines: string[]): Promise<void> {
  for (const [index, line] of lines.entries()) {
    if (index > 0) await app.main.press('Enter');
    await app.main.type(line);
  }
}

/** The editor's text and where it starts in the document. */
const editorHolds = (app: App): Promise<{ first: number; value: string }> =>
  app.main.evaluate(() => {
    const input = document.getElementById('line-input') as HTMLTextAreaElement;
    return { first: Number(input.dataset.firstLine ?? '0'), value: input.value };
  });

/**
 * Puts the caret on document line `line` (0-based) at `column`, or at its end: the row is
 * scrolled into view first, so that the editor holds the line.
 */
async function caretAt(app: App, line: number, column?: number): Promise<void> {
  await app.main.evaluate((at: number) => {
    document.getElementById('line-echo')!.children[at]?.scrollIntoView({ block: 'center' });
  }, line);
  await app.main.waitFor(
    (at: number) => {
      const input = document.getElementById('line-input') as HTMLTextAreaElement;
      const first = Number(input.dataset.firstLine ?? '0');
      return at >= first && at < first + input.value.split('\n').length;
    },
    [line],
    { message: `the editor to hold line ${line + 1}` },
  );
  await app.main.evaluate(
    (at: number, offset: number | null) => {
      const input = document.getElementById('line-input') as HTMLTextAreaElement;
      const lines = input.value.split('\n');
      const index = at - Number(input.dataset.firstLine ?? '0');
      const start = lines.slice(0, index).join('\n').length + (index > 0 ? 1 : 0);
      const caret = start + (offset ?? lines[index]!.length);
      input.focus();
      input.setSelectionRange(caret, caret);
    },
    line,
    column ?? null,
  );
}

const text = (app: App, id: string): Promise<string> =>
  app.main.evaluate((element: string) => document.getElementById(element)?.textContent ?? '', id);

pageTest('a document with names, ans, a note and an error shows every line and is saved', async ({ launch }) => {
  const app = await launch({ seed: { preferences: LINE_MODE, workspace: { document: '', memory: '' } } });
  await editorFocused(app);
  await eventually(() => text(app, 'line-result-text')).toBe('Line mode ready. Each line is calculated as you type.');

  await typeLines(app, [
    '# Monthly budget',
    'rent = 1200',
    'food = 350*2',
    'rent + food',
    'ans / 2',
    'rent / (food - 700)',
  ]);
  await gutterReads(app, ['', 'rent 1,200', 'food 700', '1,900', '950', '⚠']);
  expect(await app.main.evaluate(() => (document.getElementById('line-input') as HTMLTextAreaElement).value)).toBe(
    '# Monthly budget\nrent = 1,200\nfood = 350×2\nrent + food\nans / 2\nrent / (food - 700)',
  );
  // The caret is on the failing line: its error shows under the document. The gutter's mark is
  // the same for the line still missing its ")", so wait for the last line's own error.
  await app.main.waitFor(
    () =>
      document.getElementById('line-error')?.textContent ===
      'Cannot divide by zero. Change the denominator and try again.',
    { message: 'the division error under the document' },
  );
  expect(await app.main.evaluate(() => document.getElementById('line-error-container')!.offsetHeight)).toBeGreaterThan(
    0,
  );
  await app.main.waitFor(
    () =>
      document.getElementById('line-result-text')?.textContent ===
      'Line 6: Cannot divide by zero. Change the denominator and try again.',
    { message: 'the result bar naming line 6' },
  );
  await eventually(() => text(app, 'variables-count')).toBe('2 Variables defined');
  expect(await app.main.evaluate(() => document.querySelector('#line-echo .tok-note')?.textContent)).toBe(
    '# Monthly budget',
  );

  const saved = await waitFor(
    () => {
      const workspace = app.home.readWorkspace();
      return workspace?.document ===
        '# Monthly budget\nrent = 1200\nfood = 350×2\nrent + food\nans / 2\nrent / (food - 700)'
        ? workspace
        : undefined;
    },
    { message: 'the document in workspace.json' },
  );
  expect(saved.document).toContain('rent = 1200');

  // A name still being typed shows no error until the caret leaves its line.
  await app.main.press('Enter');
  await app.main.type('rent + fod');
  await gutterReads(app, ['', 'rent 1,200', 'food 700', '1,900', '950', '⚠', '⚠']);
  // The gutter's mark is the same for the half-typed "rent +", so the last answer may still be on its way.
  await eventually(() => text(app, 'line-error')).toBe('');
  await app.main.press('ArrowUp');
  await waitFor(async () => (await text(app, 'line-result-text')).startsWith('Line 6:'));
  await eventually(() => text(app, 'line-error')).toBe('Cannot divide by zero. Change the denominator and try again.');
  await app.main.press('ArrowDown');
  await app.main.press('ArrowUp');
  await app.main.press('ArrowDown');
  await waitFor(async () => (await text(app, 'line-result-text')).startsWith('Line 7:'));
  await eventually(() => text(app, 'line-error')).toBe('');
});

pageTest('editing one line of a 500-line document recalculates from that line on', async ({ launch }) => {
  // Each line counts on from the one above, so an edit shows in every line below it.
  const lines = ['start = 1', ...Array.from({ length: 499 }, (_, index) => `line${index + 1} + 1`)];
  const app = await launch({ seed: { preferences: LINE_MODE, workspace: { document: lines.join('\n'), memory: '' } } });
  await waitFor(async () => (await gutterTexts(app)).at(-1) === '500', { message: 'the last line to read 500' });

  // The caret to the end of line 250, then one more digit on it: "line249 + 1" becomes "line249 + 11".
  await caretAt(app, 249);
  await editorFocused(app);
  await app.main.type('1');
  await waitFor(async () => (await gutterTexts(app)).at(-1) === '510', { message: 'the last line to read 510' });
  const gutter = await gutterTexts(app);
  expect(gutter.slice(247, 251)).toEqual(['248', '249', '260', '261']);
  // Digits typed before the caret regroup the number around it; the caret stays where they went in.
  await caretAt(app, 249, 'line249 + 1'.length);
  await app.main.type('234');
  await waitFor(async () => (await gutterTexts(app)).at(-1) === '12,840', { message: 'the last line to read 12,840' });
  expect(
    await app.main.evaluate(() => {
      const input = document.getElementById('line-input') as HTMLTextAreaElement;
      const line = input.value.split('\n')[249 - Number(input.dataset.firstLine ?? '0')];
      return { line, after: input.value.slice(input.selectionStart, input.selectionStart + 2) };
    }),
  ).toEqual({ line: 'line249 + 12,341', after: '1\n' });
  expect((await documentShown(app)).split('\n')[249]).toBe('line249 + 12,341');
  expect(gutter[0]).toBe('start 1');
  expect(await app.main.evaluate(() => document.getElementById('line-echo')?.children.length)).toBe(500);
});

pageTest(
  '"_" lists the constants; a choice lands in the document and is coloured as a constant',
  async ({ launch }) => {
    const app = await launch({ seed: { preferences: LINE_MODE, workspace: { document: '', memory: '' } } });
    await editorFocused(app);
    await app.main.type('energy = 2*_');
    // The list opens once the constants have come from the native side.
    await app.main
      .waitFor(() => document.getElementById('constant-autocomplete')?.classList.contains('is-visible'))
      .catch(() => undefined);
    const listed = await app.main.evaluate(() => {
      const list = document.getElementById('constant-autocomplete');
      return {
        visible: list?.classList.contains('is-visible'),
        identifiers: [...(list?.querySelectorAll('[role="option"] strong') ?? [])].map((strong) => strong.textContent),
      };
    });
    expect(listed.visible).toBe(true);
    expect(listed.identifiers).toHaveLength(19);
    expect(listed.identifiers.slice(0, 3)).toEqual(['_c', '_G', '_h']);

    await app.main.type('hb');
    await app.main.waitFor(
      () => document.querySelector('#constant-autocomplete [aria-selected="true"] strong')?.textContent === '_hbar',
    );
    await app.main.press('Enter');
    await app.main.waitFor(() => !document.getElementById('constant-autocomplete')?.classList.contains('is-visible'));
    await eventually(() =>
      app.main.evaluate(() => (document.getElementById('line-input') as HTMLTextAreaElement).value),
    ).toBe('energy = 2×_hbar');
    await app.main.waitFor(() => document.querySelector('#line-echo .tok-const')?.textContent === '_hbar');
    await waitFor(async () => (await gutterTexts(app))[0]?.startsWith('energy 2.1091436'), { message: 'the energy' });

    // Escape closes the list, and it stays closed while the caret stays put.
    await app.main.type(' + _c');
    await app.main.waitFor(() => document.getElementById('constant-autocomplete')?.classList.contains('is-visible'));
    await app.main.press('Escape');
    await app.main.waitFor(() => !document.getElementById('constant-autocomplete')?.classList.contains('is-visible'));
    await app.main.press('Shift', 'Shift');
    expect(
      await app.main.evaluate(() => document.getElementById('constant-autocomplete')?.classList.contains('is-visible')),
    ).toBe(false);
    // A note line lists nothing.
    await app.main.press('Enter');
    await app.main.type('# see _');
    expect(
      await app.main.evaluate(() => document.getElementById('constant-autocomplete')?.classList.contains('is-visible')),
    ).toBe(false);
  },
);

pageTest(
  'on the smallest window, wrapped and scrolled lines, failed ones too, keep their results beside them',
  async ({ launch }) => {
    const lines = Array.from({ length: 40 }, (_, index) =>
      index % 5 === 0
        ? `distance${index} = ${index} km + 250 m to mi`
        : index % 5 === 2
          ? `nothing${index} + nowhere${index}`
          : `${index} × 3`,
    );
    const app = await launch({
      seed: {
        preferences: LINE_MODE,
        workspace: { document: lines.join('\n'), memory: '' },
        mainWindowSize: { width: 320, height: 520 },
      },
    });
    await waitFor(async () => (await gutterTexts(app)).at(-1) === '117', { message: 'the last result' });
    // The caret at the end scrolls the document to its last lines; within a frame every cell stands
    // beside its row, as tall as it.
    const misaligned = () =>
      app.main.evaluate(() => {
        const rows = [...document.querySelectorAll('#line-echo .line-row')];
        const cells = [...document.querySelectorAll('#line-gutter .line-cell')];
        return {
          scrolled: (document.querySelector('.line-document') as HTMLElement).scrollTop > 0,
          lines: cells.length,
          off: rows.flatMap((row, index) => {
            const a = row.getBoundingClientRect();
            const b = cells[index]!.getBoundingClientRect();
            return Math.round(b.top - a.top) === 0 && Math.round(b.height - a.height) === 0 ? [] : [index];
          }),
        };
      });
    await waitFor(
      async () => {
        const state = await misaligned();
        return state.scrolled && state.off.length === 0;
      },
      { message: 'every result beside its line' },
    ).catch(async (error: unknown) => {
      expect(await misaligned()).toEqual({ scrolled: true, lines: 40, off: [] });
      throw error;
    });
    expect((await misaligned()).lines).toBe(40);
    // The assignments and the failed lines wrap on this width: their rows, and so their cells, are taller.
    const heights = await app.main.evaluate(() =>
      [...document.querySelectorAll<HTMLElement>('#line-echo .line-row')].slice(0, 3).map((row) => row.offsetHeight),
    );
    expect(heights[0]).toBeGreaterThan(heights[1]!);
    expect(heights[2]).toBeGreaterThan(heights[1]!);
    expect((await gutterTexts(app)).slice(0, 3)).toEqual([expect.any(String), '3', '⚠']);
  },
);

pageTest('one click of the pointer on the fix chip mends the focused line', async ({ launch }) => {
  const app = await launch({
    windowManager: true,
    seed: {
      preferences: LINE_MODE,
      workspace: { document: '', memory: '' },
      mainWindowSize: { width: 1180, height: 860 },
    },
  });
  await editorFocused(app);
  // What happens to the page while the button is down, as the press and the release see it.
  await app.main.evaluate(() => {
    const seen: string[] = [];
    Object.assign(window, { chipEvents: seen });
    const chip = document.getElementById('line-recovery-chip')!;
    for (const type of ['mousedown', 'mouseup', 'click'])
      chip.addEventListener(type, () => seen.push(type), { capture: true });
    new MutationObserver(() => {
      if (seen.includes('mousedown') && !seen.includes('mouseup')) seen.push('status');
    }).observe(document.getElementById('status')!, { childList: true, characterData: true, subtree: true });
  });
  await display.typeText('(1+2');
  // Keys sent through X may still be on their way: wait for the whole text and its chip.
  await app.main.waitFor(
    () =>
      (document.getElementById('line-input') as HTMLTextAreaElement).value === '(1+2' &&
      !(document.getElementById('line-recovery-chip') as HTMLButtonElement).hidden,
    { message: 'the fix chip' },
  );
  expect(await text(app, 'line-recovery-chip')).toBe('Close with )');
  // The button is held down across the page's redraw that announces the document's summary a
  // second after its results: the chip under the pointer must still be the one pressed.
  await app.clickWithPointer('main', '#line-recovery-chip', 1500);
  await app.main
    .waitFor(() => (document.getElementById('line-input') as HTMLTextAreaElement).value === '(1+2)', {
      message: 'the line closed by one click',
    })
    .catch(async (error: unknown) => {
      expect(await app.main.evaluate(() => (window as unknown as { chipEvents: string[] }).chipEvents)).toContain(
        'click',
      );
      throw error;
    });
  expect(await app.main.evaluate(() => (window as unknown as { chipEvents: string[] }).chipEvents)).toEqual([
    'mousedown',
    'status',
    'mouseup',
    'click',
  ]);
  await gutterReads(app, ['3']);
  await waitFor(() => app.home.readWorkspace()?.document === '(1+2)', { message: 'the mended line saved' });
});

pageTest(
  'a huge paste shows its results and the editor keeps taking keys; one over the bounds is refused at once',
  async ({ launch }) => {
    const app = await launch({
      windowManager: true,
      seed: {
        preferences: LINE_MODE,
        workspace: { document: '', memory: '' },
        mainWindowSize: { width: 1180, height: 860 },
      },
    });
    await editorFocused(app);
    const value = () => app.main.evaluate(() => (document.getElementById('line-input') as HTMLTextAreaElement).value);
    const notice = () => app.main.evaluate(() => document.getElementById('notice-text')?.textContent ?? '');
    const paste = async (text: string): Promise<void> => {
      const clipboard = await holdClipboard(text);
      const before = await app.main.evaluate(() => ({
        length: (document.getElementById('line-input') as HTMLTextAreaElement).value.length,
        notice: document.getElementById('notice-text')?.textContent ?? '',
      }));
      try {
        await display.pressKeys('ctrl+v');
        // The paste has been read once the field or the notice has changed.
        await app.main.waitFor(
          (length: number, notice: string) =>
            (document.getElementById('line-input') as HTMLTextAreaElement).value.length !== length ||
            (document.getElementById('notice-text')?.textContent ?? '') !== notice,
          [before.length, before.notice],
          { message: 'the paste to be read' },
        );
      } finally {
        await clipboard.release();
      }
    };

    // 50,000 lines, and a line of 200,000 characters: both show their results, and a key typed
    // afterwards goes in and is calculated.
    const lines = ['n = 1', ...Array.from({ length: 49_999 }, (_, index) => `n + ${index + 1}`)];
    await paste(lines.join('\n'));
    await waitFor(async () => (await gutterTexts(app)).slice(0, 3).join(' ') === 'n 1 2 3', {
      message: 'the first results',
    });
    await display.pressKeys('ctrl+Home');
    await display.pressKeys('End');
    await display.typeText('234');
    await waitFor(async () => (await gutterTexts(app)).slice(0, 3).join(' ') === 'n 1,234 1,235 1,236', {
      message: 'the keys typed after the paste',
    });
    // The number regrouped as it grew, and the caret stayed after its last digit.
    await display.typeText('5');
    await waitFor(async () => (await value()).startsWith('n = 12,345\n'), {
      message: 'the fifth digit after the fourth',
    });
    expect((await documentShown(app)).split('\n')).toHaveLength(50_000);

    await display.pressKeys('ctrl+a');
    await paste(`1${'+1'.repeat(99_999)}`);
    await waitFor(async () => (await gutterTexts(app))[0] === '100,000', { message: 'the long line calculated' });
    await display.pressKeys('ctrl+End');
    await display.typeText('0');
    await waitFor(async () => (await gutterTexts(app))[0] === '100,009', {
      message: 'the key typed after the long line',
    });
    const kept = await documentShown(app);

    // Over the bounds: refused with the native side's own words, and the document stays.
    for (const [text, message] of [
      [Array.from({ length: 100_001 }, () => '1').join('\n'), DOCUMENT_TOO_MANY_LINES],
      ['1'.repeat(4_000_001), DOCUMENT_TOO_LONG],
    ] as const) {
      await display.pressKeys('ctrl+a');
      await paste(text);
      await app.main.waitFor(
        (wanted: string) => document.getElementById('notice-text')?.textContent === wanted,
        [message],
        { message: 'the bound told' },
      );
      expect(await documentShown(app)).toBe(kept);
      expect(await notice()).toBe(message);
    }
    await waitFor(() => app.home.readWorkspace()?.document === kept.replaceAll(',', ''), {
      message: 'the kept document saved',
    });
  },
);
