// Key sounds in WebKitGTK: the embedded clips decode, what the engine plays reaches a sound
// card of the test's own, and a key pressed in the main window clicks only while key sound is on.
import { expect } from 'vitest';
import type { TimingRecord } from '../src/shared/sound/diagnostics';
import type * as Engine from '../src/shared/sound/sound-engine';
import { currentTermsVersion } from '../src/shared/terms';
import { eventually, pageTest, SILENCE_PEAK, waitFor, type App } from './support';

interface SoundPage {
  soundContext: AudioContext;
  enginePath: string;
  soundEngine: typeof Engine;
}

const STYLES = [
  'pocket',
  'thock',
  'typewriter',
  'lcd',
  'classic',
  'desktop',
  'soft',
  'keyboard-crisp',
  'keyboard-deep',
];

pageTest("every style's clips decode in the web view, and a key sound reaches the sound card", async ({ launch }) => {
  // Agreed terms: the gate would keep the clicks off the page.
  const app = await launch({ audio: true, seed: { preferences: { accepted_terms_version: currentTermsVersion } } });
  const audio = app.audio!;

  // A click gives the audio context the user's gesture it needs to start; the engine's chunk is
  // the one a page script names, as the sound manager loads it.
  await app.main.evaluate(() => {
    const button = document.createElement('button');
    button.id = 'start-audio';
    button.addEventListener('click', () => {
      const page = window as unknown as SoundPage;
      page.soundContext = new AudioContext({ latencyHint: 'interactive' });
      const scripts = [
        ...document.querySelectorAll<HTMLScriptElement | HTMLLinkElement>(
          'script[type="module"], link[rel="modulepreload"]',
        ),
      ].map((node) => ('src' in node ? node.src : node.href));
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
      results.push({
        style,
        ready: engine.ready,
        failedAssets: engine.failedAssets,
        clips: (['key', 'equals', 'clear'] as const).map((role) => engine.bank[role].length),
      });
      engine.dispose();
    }
    return results;
  }, STYLES);
  expect(loads).toEqual(
    STYLES.map((style) => ({ style, ready: true, failedAssets: 0, clips: style === 'lcd' ? [1, 1, 1] : [3, 1, 1] })),
  );

  // The audio output, started by the first sound, may lose all of a sound as short as a key's:
  // up to three are played; three that all stay silent are no accident.
  let heard = 0;
  for (let attempt = 0; attempt < 3 && heard <= SILENCE_PEAK * 10; attempt += 1) {
    const before = audio.mark();
    const outcome = await app.main.evaluate(async () => {
      const { soundContext, soundEngine } = window as unknown as SoundPage;
      const engine = new soundEngine.SoundEngine(soundContext);
      await engine.prepare('pocket');
      return engine.play('key', 'high');
    });
    expect(outcome).toBe('scheduled');
    heard = (await audio.loudnessAbove(before, SILENCE_PEAK * 10)).peak;
  }
  expect(heard).toBeGreaterThan(SILENCE_PEAK * 10);
});

/** Opens the main page again with the "soundDebug" flag, which records the sound manager's timings. */
async function withSoundDiagnostics(app: App): Promise<void> {
  await app.main.run((session) => session.navigate('tallora://localhost/index.html?soundDebug'));
  await app.main.waitFor(
    () => window.talloraSoundDiagnostics !== undefined && !document.documentElement.dataset.booting,
  );
}

function lastTiming(app: App): Promise<TimingRecord | undefined> {
  return app.main.evaluate(() => window.talloraSoundDiagnostics!.timings().at(-1));
}

pageTest('a key pressed with the pointer clicks, and is silent once key sound is switched off', async ({ launch }) => {
  const app = await launch({
    audio: true,
    seed: { preferences: { accepted_terms_version: currentTermsVersion, key_sound: true } },
  });
  const audio = app.audio!;
  await withSoundDiagnostics(app);
  const key = '.keypad [data-action="7"]';

  // The first press starts the audio output, which loses the start of whatever it plays first.
  await app.main.click(key);
  await app.main.waitFor(() => window.talloraSoundDiagnostics!.state() === 'ready');
  await new Promise((resolve) => setTimeout(resolve, 300));
  let mark = audio.mark();
  await app.main.click(key);
  expect((await audio.loudnessAbove(mark, SILENCE_PEAK * 10)).peak).toBeGreaterThan(SILENCE_PEAK * 10);
  expect(await lastTiming(app)).toMatchObject({ role: 'key', origin: 'pointer', outcome: 'scheduled' });

  await app.main.click('#toggle-sound');
  await app.main.waitFor(() => window.talloraSoundDiagnostics!.state() === 'disposed');
  // The click heard above may still be on its way to the recording.
  await waitFor(() => audio.silentFor(300), { message: 'the last click to have passed' });
  mark = audio.mark();
  await app.main.click(key);
  expect((await audio.loudnessSince(mark, 800)).peak).toBeLessThan(SILENCE_PEAK);
  await eventually(() =>
    app.main.evaluate(() => (document.getElementById('expression') as HTMLTextAreaElement).value),
  ).toBe('777');

  // Switched on again, the button confirms with a click of its own, on a new audio context. A
  // context that cannot start in time lets its sound expire, by design; a busy machine may cause
  // that once, so up to three tries are made, each switching off and on again.
  let confirmation: TimingRecord | undefined;
  for (let attempt = 0; attempt < 3 && confirmation?.outcome !== 'scheduled'; attempt += 1) {
    if (attempt > 0) {
      await app.main.click('#toggle-sound');
      await app.main.waitFor(() => window.talloraSoundDiagnostics!.state() === 'disposed');
    }
    const count = await app.main.evaluate(() => window.talloraSoundDiagnostics!.timings().length);
    await app.main.click('#toggle-sound');
    await app.main.waitFor(
      (before: number) =>
        window.talloraSoundDiagnostics!.timings().length > before &&
        window.talloraSoundDiagnostics!.timings().at(-1)?.origin === 'activation',
      [count],
    );
    confirmation = await lastTiming(app);
  }
  expect(confirmation).toMatchObject({ role: 'key', origin: 'activation', outcome: 'scheduled' });
});
