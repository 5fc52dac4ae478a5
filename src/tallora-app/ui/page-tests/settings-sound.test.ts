// "Preview sound" in the settings, heard on a sound card of the test's own.
import { expect } from 'vitest';
import { currentTermsVersion } from '../src/shared/terms';
import { pageTest, SILENCE_PEAK, type NullSink } from './support';

/** How long a preview phrase lasts (key, key, equals, clear) and the manager keeps it alive. */
const PHRASE_MS = 2600;
const PREVIEW_LIFE_MS = 3600;

/**
 * The peak heard after `act`. A preview that has to load its clips first must start within its
 * 500 ms deadline or is dropped, late sounds being worse than none; on a busy machine a first
 * try may miss it, so up to three tries are made, each after the last preview has ended.
 */
async function peakAfter(audio: NullSink, act: (attempt: number) => Promise<void>): Promise<number> {
  let peak = 0;
  for (let attempt = 0; attempt < 3 && peak <= SILENCE_PEAK * 10; attempt += 1) {
    if (attempt > 0) await new Promise((resolve) => setTimeout(resolve, PREVIEW_LIFE_MS));
    const mark = audio.mark();
    await act(attempt);
    peak = (await audio.loudnessSince(mark, PHRASE_MS)).peak;
  }
  return peak;
}

pageTest(
  '"Preview sound" plays its phrase even with key sound off, and a style change plays it',
  async ({ launch }) => {
    const app = await launch({
      audio: true,
      seed: { preferences: { accepted_terms_version: currentTermsVersion, key_sound: false } },
    });
    const audio = app.audio!;
    await audio.recording();
    await app.main.invoke('show_settings_window', { category: 'input' });
    const settings = await app.page('settings');
    await settings.waitFor(() => !document.documentElement.hasAttribute('data-booting'));

    const quiet = audio.mark();
    await settings.click('#settings-key-sound');
    await settings.click('#settings-key-sound');
    // Switching key sound on and off again plays nothing by itself.
    expect((await audio.loudnessSince(quiet, 800)).peak).toBeLessThan(SILENCE_PEAK);

    expect(await peakAfter(audio, () => settings.click('#settings-key-sound-preview'))).toBeGreaterThan(
      SILENCE_PEAK * 10,
    );

    await settings.click('#settings-key-sound');
    await new Promise((resolve) => setTimeout(resolve, PREVIEW_LIFE_MS));
    const styles = ['typewriter', 'lcd', 'desktop'];
    const heard = await peakAfter(audio, (attempt) =>
      settings.evaluate((style: string) => {
        const select = document.getElementById('settings-key-sound-style') as HTMLSelectElement;
        select.value = style;
        select.dispatchEvent(new Event('change'));
      }, styles[attempt]!),
    );
    expect(heard).toBeGreaterThan(SILENCE_PEAK * 10);
  },
);
