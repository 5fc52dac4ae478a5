// The calculator panel in the real window: commits and `ans`, the memory keys, the History
// tape, each checked against what the native side stored.
import { expect } from 'vitest';
import { currentTermsVersion } from '../src/shared/terms';
import { eventually, pageTest, waitFor, type App, type StoredRecord } from './support';

/** The text of an element as the page holds it. */
function textOf(app: App, css: string): Promise<string> {
  return app.main.evaluate((selector: string) => document.querySelector(selector)?.textContent ?? '', css);
}

function hiddenOf(app: App, css: string): Promise<boolean> {
  return app.main.evaluate((selector: string) => (document.querySelector(selector) as HTMLElement).hidden, css);
}

const ACCEPTED = { accepted_terms_version: currentTermsVersion };

/** The result display's text once it is `text`. */
function resultIs(app: App, text: string): Promise<unknown> {
  return app.main.waitFor((expected: string) => document.getElementById('result')?.textContent === expected, [text]);
}

/**
 * Types an expression into the focused editor and commits it; answers the shown result. The
 * typing is drawn before Return: until then a result committed before can still show.
 */
async function commit(app: App, expression: string): Promise<string> {
  await app.main.type(expression);
  await app.main.waitFor(() => document.getElementById('result')?.dataset.state === 'preview', {
    message: 'the typed expression drawn',
  });
  await app.main.press('Enter');
  const shown = await app.main.waitFor(() => {
    const result = document.getElementById('result');
    return result?.dataset.state === 'committed' && result.textContent;
  });
  return String(shown);
}

/** The saved workspace once `holds` is true of it. */
function savedWorkspace(app: App, holds: (workspace: StoredRecord) => boolean): Promise<StoredRecord> {
  return waitFor(
    () => {
      const workspace = app.home.readWorkspace();
      return workspace && holds(workspace) ? workspace : undefined;
    },
    { message: 'the saved workspace' },
  );
}

const tapeOf = (workspace: StoredRecord) => workspace.tape as Array<Record<string, unknown>>;

pageTest('ans carries a commit into the next one, and across a restart', async ({ launch }) => {
  const app = await launch({ seed: { preferences: ACCEPTED } });
  expect(await commit(app, '1/3')).toBe('0.3333333333');
  expect(await commit(app, 'ans*3')).toBe('1');
  expect(await commit(app, '1/7')).toBe('0.1428571429');
  await savedWorkspace(app, (workspace) => workspace.last_result_context === '1/7');

  await app.quit();
  const again = await launch({ home: app.home });
  // The native side starts without a previous result: `ans` is rebuilt from the saved text.
  expect(await commit(again, 'ans*7')).toBe('1');
});

pageTest('the memory keys store, recall and clear one value; all clear offers it back', async ({ launch }) => {
  const app = await launch({ seed: { preferences: ACCEPTED } });
  await commit(app, '6*7');
  await app.main.click('.memory-row [data-action="memory-add"]');
  await eventually(() => hiddenOf(app, '#ambient-memory')).toBe(false);
  await savedWorkspace(app, (workspace) => workspace.memory === '42');

  await app.main.type('1+');
  await app.main.click('.memory-row [data-action="memory-recall"]');
  await eventually(() =>
    app.main.evaluate(() => (document.getElementById('expression') as HTMLTextAreaElement).value),
  ).toBe('1+42');
  expect(await commit(app, '')).toBe('43');

  await app.main.click('.memory-row [data-action="memory-subtract"]');
  await savedWorkspace(app, (workspace) => workspace.memory === '-(43)');

  await app.main.click('.memory-row [data-action="clear-all"]');
  await resultIs(app, '0');
  await savedWorkspace(app, (workspace) => workspace.memory === '');
  expect(
    await app.main.waitFor(
      () =>
        document.getElementById('notice')?.dataset.visible === 'true' &&
        document.getElementById('notice-text')?.textContent,
    ),
  ).toBe('Memory cleared');
  await app.main.click('#notice-action');
  await savedWorkspace(app, (workspace) => workspace.memory === '-(43)');
  expect(await textOf(app, '#ambient-precision')).toBe('EXACT');

  await app.main.click('.memory-row [data-action="memory-clear"]');
  await savedWorkspace(app, (workspace) => workspace.memory === '');
  await eventually(() => hiddenOf(app, '#ambient-memory')).toBe(true);
});

pageTest(
  'a History entry is recalled into the editor; clearing asks first and empties the saved tape',
  async ({ launch }) => {
    const app = await launch({ seed: { preferences: ACCEPTED } });
    await commit(app, '2+3');
    await commit(app, '10/4');
    const items = await app.main.findAll('#history-list .history-item');
    expect(await Promise.all(items.map((item) => item.attribute('aria-label')))).toEqual([
      'Recall 10/4, result 2.5',
      'Recall 2+3, result 5',
    ]);

    await items[1]!.click();
    await app.main.waitFor(() => (document.getElementById('expression') as HTMLTextAreaElement).value === '2+3');
    await eventually(() => app.main.evaluate(() => document.activeElement?.id)).toBe('expression');

    await app.main.click('#clear-history');
    await app.main.waitFor(() => (document.getElementById('clear-history-dialog') as HTMLDialogElement).open);
    await eventually(() => app.main.evaluate(() => (document.activeElement as HTMLButtonElement).value)).toBe('cancel');
    await app.main.press('Enter');
    await app.main.waitFor(() => !(document.getElementById('clear-history-dialog') as HTMLDialogElement).open);
    expect(await app.main.findAll('#history-list .history-item')).toHaveLength(2);

    await app.main.click('#clear-history');
    await app.main.click('#clear-history-dialog button[value="confirm"]');
    await app.main.waitFor(() => document.querySelector('#history-list .empty-history') !== null);
    await savedWorkspace(app, (workspace) => tapeOf(workspace).length === 0);
    await eventually(() => app.main.evaluate(() => document.activeElement?.id)).toBe('clear-history');
  },
);

pageTest(
  'with instant calculation, a recalled memory value or History entry shows its own result',
  async ({ launch }) => {
    const app = await launch({ seed: { preferences: { ...ACCEPTED, instant_calculation: true } } });
    await commit(app, '6*7');
    await app.main.click('.memory-row [data-action="memory-add"]');
    await commit(app, '10/4');

    await app.main.type('1+');
    await app.main.click('.memory-row [data-action="memory-recall"]');
    await resultIs(app, '43');

    const items = await app.main.findAll('#history-list .history-item');
    await items[1]!.click();
    await app.main.waitFor(() => (document.getElementById('expression') as HTMLTextAreaElement).value === '6×7');
    await resultIs(app, '42');
  },
);

pageTest('a history limit of 3 keeps the three newest entries', async ({ launch }) => {
  const app = await launch({ seed: { preferences: { ...ACCEPTED, history_limit: 3 } } });
  for (const expression of ['1+1', '2+2', '3+3', '4+4']) await commit(app, expression);
  const workspace = await savedWorkspace(app, (saved) => tapeOf(saved)[0]?.expression === '4+4');
  expect(tapeOf(workspace).map((entry) => entry.expression)).toEqual(['4+4', '3+3', '2+2']);
  expect(await app.main.findAll('#history-list .history-item')).toHaveLength(3);
});

pageTest(
  'after a result, keys continue from ans or start afresh; Backspace reopens the equation',
  async ({ launch }) => {
    const app = await launch({ seed: { preferences: ACCEPTED } });
    const expression = () =>
      app.main.evaluate(() => (document.getElementById('expression') as HTMLTextAreaElement).value);
    const steps: Array<[string, string]> = [
      ['.memory-row [data-action="sign"]', '-(ans)'],
      ['.keypad [data-action="square"]', '(ans) ^ 2'],
      ['.keypad [data-action="7"]', '7'],
      ['.keypad [data-action="+"]', 'ans+'],
    ];
    for (const [action, shown] of steps) {
      await commit(app, '5');
      await app.main.click(action);
      await eventually(expression, { message: action }).toBe(shown);
      await app.main.press('Escape');
    }

    await commit(app, '2*3');
    await app.main.press('Enter');
    expect(await expression()).toBe('');
    expect(await app.main.findAll('#history-list .history-item')).toHaveLength(5);
    await app.main.press('Backspace');
    await eventually(expression).toBe('2×3');
  },
);
