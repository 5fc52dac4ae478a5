import { describe, expect, it } from 'vitest';
import { historyListMarkup } from '../../src/main-window/history';

const entry = (expression: string, displayed: string) => ({ expression, canonical: displayed, displayed, exact: true, rounded: false });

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
