// The long documents the benchmarks store: every line uses the one above, as a real running
// total does, so an edit near the top reaches every line below it.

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
