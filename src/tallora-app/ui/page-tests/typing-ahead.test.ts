// Typing ahead of a slow answer: keys typed after Return, while the native side is still working
// on the expression, belong to the next expression. Pressed through X at a user's pace.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { expect } from 'vitest';
import { currentTermsVersion } from '../src/shared/terms';
import { display, eventually, pageTest, waitFor, type App } from './support';

const run = promisify(execFile);
const AGREED = { accepted_terms_version: currentTermsVersion, key_sound: false };

/** An expression the engine needs about a second for: the tangents of a dozen huge powers of ten. */
const SLOW = Array.from({ length: 12 }, (_, index) => `tan(10^${250000 + index})`).join('+');

/** Presses X keys (xdotool's names) 100 ms apart. */
async function pressPaced(...keys: string[]): Promise<void> {
  await run('xdotool', ['key', '--delay', '100', ...keys]);
}

async function typeSlowExpression(app: App): Promise<void> {
  await display.typeText(SLOW);
  // The field shows the numbers grouped.
  await app.main.waitFor(
    (wanted: string) =>
      (document.getElementById('expression') as HTMLTextAreaElement).value.replaceAll(',', '') === wanted,
    [SLOW],
    { message: 'the slow expression typed' },
  );
}

interface Entry {
  expression: string;
  displayed: string;
  canonical: string;
}

/** The number an approximate canonical text, approx(…), stands for. */
const approxValue = (canonical: string): number => Number(/^approx\((.*)\)$/.exec(canonical)?.[1] ?? canonical);

const savedTape = async (app: App, length: number): Promise<Entry[]> =>
  (await waitFor(
    () => {
      const tape = app.home.readWorkspace()?.tape as Entry[] | undefined;
      return tape !== undefined && tape.length >= length && tape;
    },
    { message: `${length} entries on the saved tape`, timeout: 60_000 },
  )) as Entry[];

pageTest(
  'keys typed after Return while the answer is on its way are the next expression, committed by the next Return',
  async ({ launch }) => {
    const app = await launch({ windowManager: true, seed: { preferences: { ...AGREED, mode: 'basic' } } });
    await app.main.waitFor(() => document.hasFocus() && document.activeElement?.id === 'expression');

    // A digit starts afresh.
    await typeSlowExpression(app);
    await pressPaced('Return', '5', 'asterisk', '5', 'Return');
    let tape = await savedTape(app, 2);
    expect(tape.map((entry) => entry.expression)).toEqual(['5×5', SLOW]);
    expect(tape[0]!.displayed).toBe('25');
    const slowResult = approxValue(tape[1]!.canonical);
    expect(Number.isFinite(slowResult)).toBe(true);
    await app.main.waitFor(
      () =>
        document.getElementById('result')?.dataset.state === 'committed' &&
        document.getElementById('result')?.textContent === '25',
      { message: 'the result 25' },
    );

    // An operator continues from ans, which is the slow expression's result.
    await typeSlowExpression(app);
    await pressPaced('Return', 'asterisk', '2', 'Return');
    tape = await savedTape(app, 4);
    expect(tape.map((entry) => entry.expression)).toEqual(['ans×2', SLOW, '5×5', SLOW]);
    expect(approxValue(tape[0]!.canonical)).toBeCloseTo(2 * slowResult, 9);
    // Saved and drawn are two ways on from the answer: either may come first.
    await eventually(() =>
      app.main.evaluate(() => ({
        expression: (document.getElementById('expression') as HTMLTextAreaElement).value,
        echo: document.getElementById('expression-echo')?.textContent,
      })),
    ).toEqual({ expression: '', echo: 'ans×2 =' });
  },
);

pageTest(
  'forty quick calculations typed at 8 ms a key are forty commits, none joined to the next',
  async ({ launch }) => {
    const app = await launch({ windowManager: true, seed: { preferences: { ...AGREED, mode: 'basic' } } });
    await app.main.waitFor(() => document.hasFocus() && document.activeElement?.id === 'expression');
    const rounds = 40;
    await run('xdotool', [
      'key',
      '--delay',
      '8',
      ...Array.from({ length: rounds }, () => ['7', 'asterisk', '8', 'Return']).flat(),
    ]);
    const tape = await savedTape(app, rounds);
    expect(tape.length).toBe(rounds);
    expect(new Set(tape.map((entry) => `${entry.expression} = ${entry.displayed}`))).toEqual(new Set(['7×8 = 56']));
  },
);
