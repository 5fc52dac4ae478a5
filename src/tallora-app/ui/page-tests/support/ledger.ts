// The long documents the benchmarks store: every line uses the one above, as a real running
// total does, so an edit near the top reaches every line below it.

import { currentTermsVersion } from '../../src/shared/terms';
import type { HomeSeed } from './home';

/** A ledger of `lines` lines: a note, a start, running totals and a last line that doubles it. */
export function ledgerDocument(lines: number): string {
  return [
    '# A long ledger',
    'total = 1',
    ...Array.from({ length: lines - 3 }, (_, index) => `total = total + ${index + 2} × 3 / 7`),
    'total × 2',
  ].join('\n');
}

export const LEDGER_DOCUMENT = ledgerDocument(500);

/** A home that opens Line mode on a ledger of `lines` lines, without key sounds. */
export function ledgerHome(lines: number, mainWindowSize?: HomeSeed['mainWindowSize']): HomeSeed {
  return {
    preferences: { accepted_terms_version: currentTermsVersion, mode: 'line', key_sound: false },
    workspace: { document: ledgerDocument(lines), memory: '' },
    ...(mainWindowSize ? { mainWindowSize } : {}),
  };
}
