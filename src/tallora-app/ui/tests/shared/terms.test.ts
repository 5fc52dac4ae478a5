import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  PRIVACY_URL,
  TERMS_URL,
  bindTermsAgree,
  currentTermsVersion,
  guardTermsGate,
  syncTermsGate,
  termsDialogMarkup,
  termsNeeded,
} from '../../src/shared/terms';
import { installDialogMethods } from '../support/dialog-polyfill';

beforeAll(installDialogMethods);

let dialog: HTMLDialogElement;
beforeEach(() => {
  document.body.innerHTML = `<button id="elsewhere"></button>${termsDialogMarkup()}`;
  dialog = document.getElementById('terms-dialog') as HTMLDialogElement;
});

describe('termsNeeded', () => {
  it.each([
    ['2026-11-29', false],
    ['2026-11-28', true],
    ['2026-11-30', true],
    ['', true],
    [' 2026-11-29', true],
  ])('%j: %s', (accepted, needed) => {
    expect(termsNeeded(accepted)).toBe(needed);
  });

  it('compares with a given version too', () => {
    expect(termsNeeded('1', '1')).toBe(false);
    expect(currentTermsVersion).toBe('2026-11-29');
  });
});

describe('the gate', () => {
  it('reads as the dialog of the terms, with links that open outside', () => {
    expect(dialog.className).toBe('confirm-dialog terms-dialog');
    expect(dialog.querySelector('#terms-title')!.textContent).toBe('Terms of Use');
    expect(dialog.querySelector('p')!.textContent).toBe(
      'To use Tallora, agree to the Marrowgate Terms of Use and Privacy Policy.',
    );
    const links = [...dialog.querySelectorAll('a')];
    expect(links.map((link) => [link.getAttribute('href'), link.target, link.rel])).toEqual([
      [TERMS_URL, '_blank', 'noopener noreferrer'],
      [PRIVACY_URL, '_blank', 'noopener noreferrer'],
    ]);
    expect(dialog.querySelector('#terms-agree')!.textContent).toBe('Agree & Continue');
  });

  it('opens with the focus on its button until the current version is accepted', () => {
    syncTermsGate(dialog, '2026-11-28');
    expect(dialog.open).toBe(true);
    expect(document.activeElement?.id).toBe('terms-agree');
    syncTermsGate(dialog, '');
    expect(dialog.open).toBe(true);
    syncTermsGate(dialog, currentTermsVersion);
    expect(dialog.open).toBe(false);
    expect(dialog.returnValue).toBe('agreed');
    syncTermsGate(dialog, currentTermsVersion);
    expect(dialog.open).toBe(false);
  });

  it('closed by a version that arrives later, leaves no focus on its hidden button', () => {
    // The page's first render has only browser storage; the saved preferences come after.
    syncTermsGate(dialog, '');
    expect(document.activeElement?.id).toBe('terms-agree');
    syncTermsGate(dialog, currentTermsVersion);
    expect(document.activeElement).toBe(document.body);
  });

  it('cannot be dismissed without agreeing', () => {
    let accepted = '';
    guardTermsGate(dialog, () => !termsNeeded(accepted));
    syncTermsGate(dialog, accepted);
    const cancel = new Event('cancel', { cancelable: true });
    dialog.dispatchEvent(cancel);
    expect(cancel.defaultPrevented).toBe(true);
    dialog.close();
    expect(dialog.open).toBe(true);

    accepted = currentTermsVersion;
    syncTermsGate(dialog, accepted);
    expect(dialog.open).toBe(false);
  });

  it('hands the current version to the agreement', () => {
    const agree = vi.fn();
    const remove = bindTermsAgree(dialog.querySelector('#terms-agree')!, agree);
    (dialog.querySelector('#terms-agree') as HTMLButtonElement).click();
    remove();
    (dialog.querySelector('#terms-agree') as HTMLButtonElement).click();
    expect(agree.mock.calls).toEqual([['2026-11-29']]);
  });
});
