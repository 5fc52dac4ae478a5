// The main window resized by the user through the window manager, back and forth across its
// width classes: after every step each mode shows the columns and header of its new width,
// never those of a width it had before.
import { expect } from 'vitest';
import { currentTermsVersion } from '../src/shared/terms';
import type { Mode } from '../src/shared/preferences-model';
import { eventually, pageTest, waitFor } from './support';

const ACCEPTED = { accepted_terms_version: currentTermsVersion };

// Crosses 580 and 1120 px without crossing 880 px, and the other way round.
const STEPS: ReadonlyArray<readonly [number, number]> = [
  [1024, 768],
  [1440, 900],
  [480, 800],
  [768, 1024],
  [1180, 860],
  [700, 700],
  [1000, 800],
  [1300, 900],
];

interface Layout {
  columns: number[];
  /** The More button of the compact header. */
  more: boolean;
  /** The header's History button (drawer widths outside Line mode). */
  historyButton: boolean;
  toolLabels: boolean;
  toolsToggle: boolean;
}

function expected(mode: Mode, width: number): Layout {
  const tools = width > 1120 ? 246 : width > 580 ? 85 : 0;
  const history = mode === 'line' ? 0 : width > 1120 ? 324 : width > 880 ? 300 : 0;
  return {
    columns: [tools, history, width - tools - history],
    more: width <= 580,
    historyButton: mode !== 'line' && width <= 880,
    toolLabels: width > 1120,
    toolsToggle: width > 580,
  };
}

function layout(): Layout {
  const shown = (selector: string): boolean => {
    const element = document.querySelector(selector);
    if (element === null) return false;
    const style = getComputedStyle(element);
    return style.display !== 'none' && style.visibility === 'visible' && element.getBoundingClientRect().width > 0;
  };
  const columns = getComputedStyle(document.getElementById('app-shell')!).gridTemplateColumns;
  return {
    columns: columns.split(' ').map((track) => Math.round(parseFloat(track))),
    more: shown('#open-more'),
    historyButton: shown('#open-history'),
    toolLabels: shown('.tool-label'),
    toolsToggle: shown('#toggle-tools'),
  };
}

for (const mode of ['basic', 'scientific', 'line'] as const) {
  pageTest(`${mode} mode shows the layout of its current width after every resize`, async ({ launch }) => {
    const app = await launch({
      windowManager: true,
      seed: { preferences: { ...ACCEPTED, mode }, mainWindowSize: { width: 1180, height: 860 } },
    });
    for (const [width, height] of STEPS) {
      await app.resize('main', width, height);
      const want = expected(mode, width);
      // The columns slide to their new widths, slowly on a busy machine.
      await eventually(() => app.main.evaluate(layout), { message: `${mode} at ${width} x ${height}` }).toEqual(want);
    }
  });
}

pageTest(
  'between 581 and 1120 px the tools toggle narrows the rail to 72 px and widens it again',
  async ({ launch }) => {
    const app = await launch({ seed: { preferences: ACCEPTED, mainWindowSize: { width: 1000, height: 800 } } });
    const rail = (): Promise<{ width: number; label: string | null }> =>
      app.main.evaluate(() => ({
        width: Math.round(document.querySelector('.tool-column')!.getBoundingClientRect().width),
        label: document.getElementById('toggle-tools')!.getAttribute('aria-label'),
      }));
    expect(await rail()).toEqual({ width: 85, label: 'Collapse tools' });
    await app.main.click('#toggle-tools');
    await app.main.waitFor(
      () => Math.round(document.querySelector('.tool-column')!.getBoundingClientRect().width) === 72,
    );
    expect(await rail()).toEqual({ width: 72, label: 'Expand tools' });
    await waitFor(async () => (await app.home.readPreferences())?.tools_collapsed === true);
    await app.main.click('#toggle-tools');
    await app.main.waitFor(
      () => Math.round(document.querySelector('.tool-column')!.getBoundingClientRect().width) === 85,
    );
  },
);
