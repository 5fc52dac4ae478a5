import { describe, expect, it } from 'vitest';
import { entriesAddedInFront, historyListMarkup, renderHistoryList } from '../../src/main-window/history';
import type { TapeEntry } from '../../src/shared/native/records';
import { state, updateState } from '../../src/shared/store';

const entry = (expression: string, displayed: string) => ({
  expression,
  canonical: displayed,
  displayed,
  exact: true,
  rounded: false,
});

describe('the History list', () => {
  it('says the tape is private while it is empty', () => {
    expect(historyListMarkup([])).toBe('<li class="empty-history">Your calculations stay on this device.</li>');
  });

  it('makes each entry, newest first, a button that names what it recalls', () => {
    const list = document.createElement('ol');
    list.innerHTML = historyListMarkup([entry('1/3', '0.3333333333'), entry('2+2', '4')]);
    const buttons = [...list.querySelectorAll('button.history-item')];
    expect(buttons.map((b) => [b.getAttribute('data-history'), b.getAttribute('aria-label'), b.textContent])).toEqual([
      ['0', 'Recall 1/3, result 0.3333333333', '1/30.3333333333'],
      ['1', 'Recall 2+2, result 4', '2+24'],
    ]);
  });

  it('keeps markup in saved texts as text', () => {
    const list = document.createElement('ol');
    list.innerHTML = historyListMarkup([entry('<img src=x onerror=alert(1)>"', '"><b>4</b>')]);
    expect(list.querySelector('img, b')).toBeNull();
    const button = list.querySelector('button')!;
    expect(button.getAttribute('aria-label')).toBe('Recall <img src=x onerror=alert(1)>", result "><b>4</b>');
    expect(button.querySelector('.history-expression')!.textContent).toBe('<img src=x onerror=alert(1)>"');
  });

  it('shows a long entry by its start and end, so that a pasted megabyte costs no render its time', () => {
    const long = `${'1+'.repeat(500_000)}1`;
    const list = document.createElement('ol');
    list.innerHTML = historyListMarkup([entry(long, '500,001')]);
    const shown = list.querySelector('.history-expression')!.textContent!;
    expect(shown.length).toBeLessThan(300);
    expect(shown).toMatch(/^1\+1\+.*….*\+1$/);
    expect(list.querySelector('button')!.getAttribute('aria-label')!.length).toBeLessThan(350);
  });
});

describe('entries a commit put in front of the shown tape', () => {
  const [a, b, c, d] = ['1', '2', '3', '4'].map((n) => entry(n, n)) as [TapeEntry, TapeEntry, TapeEntry, TapeEntry];
  it.each([
    ['one commit', [a, b], [c, a, b], 1],
    ['one commit at the limit drops the oldest', [a, b], [c, a], 1],
    ['two commits between renders', [a, b], [d, c, a, b], 2],
    ['a limit of one', [a], [b], undefined],
    ['nothing shown before', [], [a], undefined],
    ['cleared', [a, b], [], undefined],
    ['the same entries', [a, b], [a, b], undefined],
    ['a lower limit', [a, b, c], [a, b], undefined],
    ['a loaded tape under what was typed', [a], [a, b], undefined],
    ['an entry changed behind the first', [a, b], [c, a, d], undefined],
  ] as const)('%s', (_name, shown, tape, added) => {
    expect(entriesAddedInFront(shown, tape)).toBe(added);
  });
});

describe('redrawing the History list', () => {
  it('shows what a full redraw shows after every change, keeping the items of entries still shown', () => {
    const list = document.createElement('ol');
    const entries = Array.from({ length: 6 }, (_, n) => entry(`${n}+${n}`, String(2 * n)));
    const show = (tape: TapeEntry[]) => {
      updateState({ tape }, { quiet: true });
      renderHistoryList(list);
      expect(list.innerHTML).toBe(historyListMarkup(tape));
    };
    show([]);
    show([entries[0]!]);
    show([entries[1]!, entries[0]!]);
    const kept = list.children[0];
    show([entries[3]!, entries[2]!, entries[1]!]); // two commits at a limit of three
    expect(list.children[2]).toBe(kept);
    show([entries[4]!, entries[3]!]); // a commit under a lower limit
    show([entries[5]!, entries[4]!, entries[3]!]);
    show([]);
  });
});
