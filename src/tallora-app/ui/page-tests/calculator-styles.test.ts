// The calculator's sizes in the real page, by window size, mode and preferences.
import { expect } from 'vitest';
import { currentTermsVersion } from '../src/shared/terms';
import { pageTest } from './support';

const ACCEPTED = { accepted_terms_version: currentTermsVersion };

/** The result's font size before the fitting's scale, in px. */
function resultSize(): number {
  const result = document.getElementById('result')!;
  const style = getComputedStyle(result);
  return Number.parseFloat(style.fontSize) / (Number.parseFloat(style.getPropertyValue('--result-scale')) || 1);
}

for (const size of [
  { width: 1180, height: 860 },
  { width: 320, height: 520 },
]) {
  pageTest(`at ${size.width} by ${size.height} the large display never shrinks the result`, async ({ launch }) => {
    const plain = await launch({ seed: { preferences: ACCEPTED, mainWindowSize: size } });
    const normal = await plain.main.evaluate(resultSize);
    await plain.quit();
    const large = await launch({ seed: { preferences: { ...ACCEPTED, large_display: true }, mainWindowSize: size } });
    const enlarged = await large.main.evaluate(resultSize);
    // Sizes come from different clamp() paths, so equal sizes may differ in their last float bits.
    expect(enlarged).toBeGreaterThanOrEqual(normal - 0.01);
    // Where the card sets the size, the large display's 68 % of it against 60 %.
    if (size.width > 580) expect(enlarged / normal).toBeCloseTo(68 / 60, 2);
  });
}

pageTest('scientific mode spaces the display tighter only where the window is wider than 580px', async ({ launch }) => {
  // (window, the gap between the display's parts in basic and in scientific mode)
  const cases = [
    { size: { width: 1180, height: 860 }, basic: '8px', scientific: '8.6px' },
    { size: { width: 320, height: 520 }, basic: '4px', scientific: '4px' },
  ];
  for (const { size, basic, scientific } of cases) {
    const app = await launch({ seed: { preferences: ACCEPTED, mainWindowSize: size } });
    const gap = (): string => getComputedStyle(document.querySelector('.display-stack')!).rowGap;
    expect(await app.main.evaluate(gap), `${size.width}: basic`).toBe(basic);
    await app.main.click('.switcher-option[data-mode="scientific"]');
    await app.main.waitFor(() => document.querySelector<HTMLElement>('.app-shell')?.dataset.mode === 'scientific');
    expect(await app.main.evaluate(gap), `${size.width}: scientific`).toBe(scientific);
    await app.quit();
  }
});
