// The 500-line document the benchmarks store: every line uses the one above, as a real running
// total does, so an edit near the top reaches every line below it.
export const LEDGER_DOCUMENT = [
  '# A long ledger',
  'total = 1',
  ...Array.from({ length: 497 }, (_, index) => `total = total + ${index + 2} × 3 / 7`),
  'total × 2',
].join('\n');
