// Key sounds in the widget: a calculation clicks when key sound is on, and stays silent when
// the user switched it off.
import { expect } from 'vitest';
import { currentTermsVersion } from '../src/shared/terms';
import { display, pageTest, SILENCE_PEAK, type App, type LaunchOptions } from './support';

/**
 * Calculates 2+3 in the widget by keyboard, pressing Enter up to three times; answers the
 * loudest that the sound card heard after each Enter. A sound that cannot start at once is
 * dropped by design, which a busy machine may cause once; three presses that all stay silent
 * are no accident.
 */
async function loudestEnter(launch: (options: LaunchOptions) => Promise<App>, keySound: boolean): Promise<number> {
  const app = await launch({
    windowManager: true,
    audio: true,
    seed: { preferences: { accepted_terms_version: currentTermsVersion, key_sound: keySound } },
  });
  const audio = app.audio!;
  await display.pressKeys('ctrl+shift+space');
  const widget = await app.page('widget');
  await widget.waitFor(() => document.activeElement?.id === 'widget-input' && document.hasFocus());
  // The first keys wake the audio output; the sounds that count come after them.
  await display.typeText('2+3');
  await widget.waitFor(() => (document.getElementById('widget-input') as HTMLInputElement).value === '2+3');
  let loudest = 0;
  for (let press = 0; press < 3 && loudest <= SILENCE_PEAK * 10; press += 1) {
    await new Promise((resolve) => setTimeout(resolve, 500));
    const mark = audio.mark();
    await display.pressKeys('Return');
    await widget.waitFor(() => document.getElementById('widget-result')?.textContent === '5');
    loudest = Math.max(loudest, (await audio.loudnessSince(mark, 600)).peak);
  }
  return loudest;
}

pageTest('with key sound on, Enter in the widget sounds', async ({ launch }) => {
  expect(await loudestEnter(launch, true)).toBeGreaterThan(SILENCE_PEAK * 10);
});

pageTest('with key sound off, the widget stays silent', async ({ launch }) => {
  expect(await loudestEnter(launch, false)).toBeLessThan(SILENCE_PEAK);
});
