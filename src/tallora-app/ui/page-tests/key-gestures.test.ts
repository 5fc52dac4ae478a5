// Pointer gestures on the keys of the real main window, through the X server's own pointer:
// a tap acts once, a swipe sends the key's alternate, Alt and Ctrl clicks send theirs, a press
// dragged off its key sends nothing, and with gestures off a key only ever sends itself.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { expect } from 'vitest';
import { currentTermsVersion } from '../src/shared/terms';
import { dragKey, pageTest, type App } from './support';

const xdotool = (args: string[]) => promisify(execFile)('xdotool', args);

const expression = (app: App) =>
  app.main.evaluate(() => (document.getElementById('expression') as HTMLTextAreaElement).value);

/**
 * Runs each gesture in turn and answers the expression after each, once it reads the one
 * expected there (a gesture that sends nothing leaves it as it was; one that sends late shows
 * in the next).
 */
async function expressionsAfter(
  app: App,
  gestures: [string, number, number, string?][],
  expected: string[],
): Promise<string[]> {
  const seen: string[] = [];
  for (const [index, [action, dx, dy, modifier]] of gestures.entries()) {
    await dragKey(app, action, dx, dy, modifier);
    await app.main
      .waitFor(
        (wanted: string) => (document.getElementById('expression') as HTMLTextAreaElement).value === wanted,
        [expected[index] ?? ''],
      )
      .catch(() => undefined);
    seen.push(await expression(app));
  }
  return seen;
}

pageTest('taps, swipes and modifier clicks on the keys send what the key shows', async ({ launch }) => {
  const app = await launch({ seed: { preferences: { accepted_terms_version: currentTermsVersion } } });
  const expected = ['7', '700', '700,000', '700,000', '7,000,000', '7000000sin(', '7000000sin(acos('];
  expect(
    await expressionsAfter(
      app,
      [
        ['7', 0, 0], // a tap acts once: the click after the release does not act again
        ['0', 0, -30], // swiped up: 00
        ['0', 0, 30], // swiped down: 000
        ['9', 120, 0], // dragged off sideways: nothing
        ['0', 2, -6], // a small wobble is still a tap
        ['7', 0, 0, 'alt'], // Alt: the upper alternate
        ['8', 0, 0, 'ctrl'], // Ctrl: the lower one
      ],
      expected,
    ),
  ).toEqual(expected);

  // While Alt is held the page says so, for the keys to show what a click would send.
  await xdotool(['keydown', 'alt']);
  await app.main.waitFor(() => document.body.classList.contains('alt-held'));
  await xdotool(['keyup', 'alt']);
  await app.main.waitFor(() => !document.body.classList.contains('alt-held'));
});

pageTest('with swipe gestures off, swipes and modifier clicks send the key itself', async ({ launch }) => {
  const app = await launch({
    seed: { preferences: { accepted_terms_version: currentTermsVersion, swipe_gestures: false } },
  });
  const expected = ['7', '7', '70'];
  expect(
    await expressionsAfter(
      app,
      [
        ['7', 0, 0, 'alt'],
        ['0', 0, -60], // released off the key, with nothing armed: nothing
        ['0', 0, -30], // released on it: the key itself
      ],
      expected,
    ),
  ).toEqual(expected);
});
