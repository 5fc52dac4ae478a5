// Key sounds in WebKitGTK: the embedded clips decode, and what the engine plays reaches a
// sound card of the test's own.
import { expect } from 'vitest';
import type * as Engine from '../src/sound-engine';
import { pageTest, SILENCE_PEAK } from './support';

interface SoundPage {
  soundContext: AudioContext;
  enginePath: string;
  soundEngine: typeof Engine;
}

const STYLES = ['pocket', 'thock', 'typewriter', 'lcd', 'classic', 'desktop', 'soft', 'keyboard-crisp', 'keyboard-deep'];

pageTest('every style\'s clips decode in the web view, and a key sound reaches the sound card', async ({ launch }) => {
  // Agreed terms: the gate would keep the clicks off the page.
  const app = await launch({ audio: true, seed: { preferences: { accepted_terms_version: '2026-11-29' } } });
  const audio = app.audio!;

  // A click gives the audio context the user's gesture it needs to start; the engine's chunk is
  // the one a page script names, as the sound manager loads it.
  await app.main.evaluate(() => {
    const button = document.createElement('button');
    button.id = 'start-audio';
    button.addEventListener('click', () => {
      const page = window as unknown as SoundPage;
      page.soundContext = new AudioContext({ latencyHint: 'interactive' });
      const scripts = [...document.querySelectorAll<HTMLScriptElement | HTMLLinkElement>(
        'script[type="module"], link[rel="modulepreload"]')].map((node) => ('src' in node ? node.src : node.href));
      void Promise.all(scripts.map(async (script) => (await fetch(script)).text())).then((texts) => {
        page.enginePath = `/assets/${texts.map((text) => /sound-engine-[A-Za-z0-9_-]{8}\.js/.exec(text)?.[0]).find(Boolean)}`;
      });
    });
    document.body.prepend(button);
  });
  await app.main.click('#start-audio');
  const path = await app.main.waitFor(() => (window as unknown as SoundPage).enginePath);
  // Given as text, so that the test's own compiler leaves the import alone.
  await app.main.evaluate('return import(arguments[0]).then((module) => { window.soundEngine = module; });', path);

  const loads = await app.main.evaluate(async (styles: string[]) => {
    const { soundContext, soundEngine } = window as unknown as SoundPage;
    const results = [];
    for (const style of styles) {
      const engine = new soundEngine.SoundEngine(soundContext);
      await engine.prepare(style as Engine.ClipStyle);
      results.push({ style, ready: engine.ready, failedAssets: engine.failedAssets,
        clips: (['key', 'equals', 'clear'] as const).map((role) => engine.bank[role].length) });
      engine.dispose();
    }
    return results;
  }, STYLES);
  expect(loads).toEqual(STYLES.map((style) =>
    ({ style, ready: true, failedAssets: 0, clips: style === 'lcd' ? [1, 1, 1] : [3, 1, 1] })));

  const before = audio.mark();
  const outcome = await app.main.evaluate(async () => {
    const { soundContext, soundEngine } = window as unknown as SoundPage;
    const engine = new soundEngine.SoundEngine(soundContext);
    await engine.prepare('pocket');
    return engine.play('key', 'high');
  });
  expect(outcome).toBe('scheduled');
  expect((await audio.loudnessSince(before, 1000)).peak).toBeGreaterThan(SILENCE_PEAK * 10);
});
