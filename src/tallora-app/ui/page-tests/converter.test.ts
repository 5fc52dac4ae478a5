// The unit converter on the real application: the conversion it shows against the command
// line's, and its expression sent to the calculator and to Line mode.
import { execFileSync } from 'node:child_process';
import { expect } from 'vitest';
import { currentTermsVersion } from '../src/shared/terms';
import { display, eventually, pageTest, waitFor, type App } from './support';
import { programs } from './support/programs';

// The command line's fixed display: 16 significant digits, no grouping, "." as the point.
const LIKE_THE_COMMAND_LINE = {
  accepted_terms_version: currentTermsVersion,
  precision: 16,
  grouping: false,
  decimal_separator: 'period',
  locale: 'en-US',
  angle_unit: 'radians',
};

const text = (app: App, id: string): Promise<string> =>
  app.main.evaluate((element: string) => document.getElementById(element)?.textContent ?? '', id);

async function openConverter(app: App): Promise<void> {
  await app.main.click('[data-tool="units"]');
  await app.main.waitFor(
    () => (document.getElementById('units-dialog') as HTMLDialogElement | null)?.open === true && document.hasFocus(),
  );
}

pageTest('1 km to mi shows what the command line prints, and goes to the calculator', async ({ launch }) => {
  const printed = execFileSync(programs.tallora(), ['1 km to mi'], { encoding: 'utf8' }).trim();
  const app = await launch({ seed: { preferences: { ...LIKE_THE_COMMAND_LINE, mode: 'basic' } } });
  await openConverter(app);
  await eventually(() => app.main.evaluate(() => document.activeElement?.id)).toBe('units-value');
  await eventually(() => text(app, 'units-expression')).toBe('1 × km to mi');
  await waitFor(async () => (await text(app, 'units-result')) === printed, { message: `the result ${printed}` });

  // A sum as the amount converts as a whole.
  await app.main.press('Ctrl+a');
  await app.main.type('2+3');
  await waitFor(async () => (await text(app, 'units-expression')) === '(2+3) × km to mi');
  const five = execFileSync(programs.tallora(), ['5 km to mi'], { encoding: 'utf8' }).trim();
  await waitFor(async () => (await text(app, 'units-result')) === five, { message: `the result ${five}` });

  await app.main.click('#units-insert');
  await app.main.waitFor(() => (document.getElementById('units-dialog') as HTMLDialogElement).open === false);
  await eventually(() =>
    app.main.evaluate(() => (document.getElementById('expression') as HTMLTextAreaElement).value),
  ).toBe('(2+3) × km to mi');
  await eventually(() => app.main.evaluate(() => document.activeElement?.id)).toBe('expression');
  await waitFor(async () => (await text(app, 'result')) === five, { message: 'the calculator’s preview' });
  await eventually(() => text(app, 'status')).toBe('Sent (2+3) × km to mi');
});

pageTest('in Line mode the conversion becomes a line of its own and is calculated', async ({ launch }) => {
  const app = await launch({
    seed: { preferences: { ...LIKE_THE_COMMAND_LINE, mode: 'line' }, workspace: { document: 'a = 2\n\n', memory: '' } },
  });
  await openConverter(app);
  await app.main.evaluate(() => {
    const select = document.getElementById('units-category') as HTMLSelectElement;
    select.value = 'temperature';
    select.dispatchEvent(new Event('change'));
  });
  await eventually(() => text(app, 'units-expression')).toBe('1 C to F');
  await app.main.click('#units-insert');
  await app.main.waitFor(() => document.activeElement?.id === 'line-input');
  await eventually(() =>
    app.main.evaluate(() => (document.getElementById('line-input') as HTMLTextAreaElement).value),
  ).toBe('a = 2\n1 C to F\n');
  const printed = execFileSync(programs.tallora(), ['1 C to F'], { encoding: 'utf8' }).trim();
  await app.main.waitFor(
    (expected: string) => document.querySelectorAll('#line-gutter .line-value')[1]?.textContent === expected,
    [printed],
  );
  await waitFor(() => app.home.readWorkspace()?.document === 'a = 2\n1 C to F\n', { message: 'the saved document' });
});

pageTest('an unknown unit asks nothing; Escape closes the dialog and returns the focus', async ({ launch }) => {
  const app = await launch({ seed: { preferences: { ...LIKE_THE_COMMAND_LINE, mode: 'basic' } } });
  await openConverter(app);
  await app.main.click('#units-from-input');
  await app.main.press('Ctrl+a');
  await app.main.type('furlongs');
  await waitFor(async () => (await text(app, 'units-error')) === 'Unknown unit');
  await eventually(() => text(app, 'units-result')).toBe('—');
  await app.main.press('Ctrl+a');
  await app.main.type('kg');
  await waitFor(async () => (await text(app, 'units-expression')) === '1 × kg to mg');
  await eventually(() =>
    app.main.evaluate(() => (document.getElementById('units-category') as HTMLSelectElement).value),
  ).toBe('mass');
  // Escape in the amount field, where no list of suggestions is open to take it first.
  await app.main.click('#units-value');
  await app.main.press('Escape');
  await app.main.waitFor(() => (document.getElementById('units-dialog') as HTMLDialogElement).open === false);
  // The tool's press left the keys with the editor, and they go back there.
  await eventually(() => app.main.evaluate(() => document.activeElement?.id)).toBe('expression');
});

pageTest(
  'after an unknown unit the formula stays and Send is shut until the units are known again',
  async ({ launch }) => {
    const app = await launch({
      windowManager: true,
      seed: { preferences: { ...LIKE_THE_COMMAND_LINE, mode: 'basic' } },
    });
    const sendShut = () =>
      app.main.evaluate(() => (document.getElementById('units-insert') as HTMLButtonElement).disabled);
    await app.main.waitFor(() => document.hasFocus());
    await app.clickWithPointer('main', '[data-tool="units"]');
    await app.main.waitFor(() => document.activeElement?.id === 'units-value');
    await waitFor(async () => (await text(app, 'units-expression')) === '1 × km to mi');
    await eventually(sendShut).toBe(false);

    await app.clickWithPointer('main', '#units-from-input');
    // The pointer's press reaches the page on its own way: typed keys may overtake it.
    await app.main.waitFor(() => document.activeElement?.id === 'units-from-input');
    await display.pressKeys('ctrl+a');
    await display.typeText('furlongs');
    await waitFor(async () => (await text(app, 'units-error')) === 'Unknown unit', { message: 'Unknown unit' });
    await eventually(() => text(app, 'units-result')).toBe('—');
    // The formula keeps the last conversion the fields named: typed key by key, "f" was Fahrenheit.
    await eventually(() => text(app, 'units-expression')).toBe('1 F to C');
    await eventually(sendShut).toBe(true);
    // A click on the shut button leaves the dialog open and sends nothing.
    await app.clickWithPointer('main', '#units-insert');
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(await app.main.evaluate(() => (document.getElementById('units-dialog') as HTMLDialogElement).open)).toBe(
      true,
    );
    expect(await app.main.evaluate(() => (document.getElementById('expression') as HTMLTextAreaElement).value)).toBe(
      '',
    );

    await app.clickWithPointer('main', '#units-from-input');
    // The pointer's press reaches the page on its own way: typed keys may overtake it.
    await app.main.waitFor(() => document.activeElement?.id === 'units-from-input');
    await display.pressKeys('ctrl+a');
    await display.typeText('ft');
    await waitFor(async () => (await text(app, 'units-expression')) === '1 × ft to mm', { message: 'the new formula' });
    await eventually(sendShut).toBe(false);
    await app.clickWithPointer('main', '#units-insert');
    await app.main.waitFor(
      () => (document.getElementById('expression') as HTMLTextAreaElement).value === '1 × ft to mm',
    );
  },
);
