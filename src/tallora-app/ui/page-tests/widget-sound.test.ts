// Key sounds in the widget: a calculation clicks when key sound is on, and stays silent when
// the user switched it off.
import { expect } from 'vitest';
import { currentTermsVersion } from '../src/terms';
import { display, pageTest, SILENCE_PEAK, type App, type LaunchOptions, type Loudness } from './support';

/** Calculates 2+3 in the widget by keyboard; what the sound card heard from the Enter on. */
async function calculateAndListen(launch: (options: LaunchOptions) => Promise<App>, keySound: boolean): Promise<Loudness> {
  const app = await launch({
    windowManager: true,
    audio: true,
    seed: { preferences: { accepted_terms_version: currentTermsVersion, key_sound: keySound } },
  });
  const audio = app.audio!;
  await display.pressKeys('ctrl+shift+space');
  const widget = await app.page('widget');
  await widget.waitFor(() => document.activeElement?.id === 'widget-input' && document.hasFocus());
  // The first keys wake the audio output; the sound that counts comes after them.
  await display.typeText('2+3');
  await widget.waitFor(() => (document.getElementById('widget-input') as HTMLInputElement).value === '2+3');
  await new Promise((resolve) => setTimeout(resolve, 500));
  const mark = audio.mark();
  await display.pressKeys('Return');
  await widget.waitFor(() => document.getElementById('widget-result')?.textContent === '5');
  return audio.loudnessSince(mark, 600);
}

pageTest('with key sound on, Enter in the widget sounds', async ({ launch }) => {
  const heard = await calculateAndListen(launch, true);
  expect(heard.peak).toBeGreaterThan(SILENCE_PEAK * 10);
});

pageTest('with key sound off, the widget stays silent', async ({ launch }) => {
  const heard = await calculateAndListen(launch, false);
  expect(heard.peak).toBeLessThan(SILENCE_PEAK);
});
