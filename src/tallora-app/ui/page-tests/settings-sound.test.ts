// "Preview sound" in the settings, heard on a sound card of the test's own.
import { expect } from 'vitest';
import { pageTest, SILENCE_PEAK } from './support';

pageTest('"Preview sound" plays its phrase even with key sound off, and a style change plays it', async ({ launch }) => {
  const app = await launch({ audio: true, seed: { preferences: { accepted_terms_version: '2026-11-29', key_sound: false } } });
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

  const preview = audio.mark();
  await settings.click('#settings-key-sound-preview');
  // key, key, equals and clear over about two seconds.
  const phrase = await audio.loudnessSince(preview, 2600);
  expect(phrase.peak).toBeGreaterThan(SILENCE_PEAK * 10);

  await settings.click('#settings-key-sound');
  await new Promise((resolve) => setTimeout(resolve, 4000));
  const styled = audio.mark();
  await settings.evaluate(() => {
    const select = document.getElementById('settings-key-sound-style') as HTMLSelectElement;
    select.value = 'typewriter';
    select.dispatchEvent(new Event('change'));
  });
  expect((await audio.loudnessSince(styled, 2600)).peak).toBeGreaterThan(SILENCE_PEAK * 10);
});
