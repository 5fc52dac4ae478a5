import { describe, expect, it } from 'vitest';
import { restoredWorkspace, type RestorePreferences, type SavedWorkspace } from '../src/main-window-workspace';

const entry = (expression: string) => ({ expression, canonical: expression, displayed: expression, exact: true, rounded: false });
const saved: SavedWorkspace = {
  tape: [entry('3'), entry('2'), entry('1')],
  memory: '1/3',
  document: 'tax = subtotal × 0.0825\n',
  lastResultContext: '1/3',
  recoveryDocument: null,
  recoveryUpdatedAt: null,
};
const current = { document: 'browser copy', savedDocument: 'browser saved' };
const on: RestorePreferences = { historyLimit: 100, documentRecovery: true, persistedResultContext: true };

describe('restoring the saved workspace', () => {
  it('takes the saved canonical document as it is, points included', () => {
    const { patch, recovered } = restoredWorkspace(saved, current, on);
    expect(patch).toEqual({
      tape: saved.tape,
      memory: '1/3',
      document: 'tax = subtotal × 0.0825\n',
      savedDocument: 'tax = subtotal × 0.0825\n',
      lastResultContext: '1/3',
      recoveryDocument: null,
      recoveryUpdatedAt: null,
    });
    expect(recovered).toBe(false);
  });

  it.each<[string, Partial<SavedWorkspace>, Partial<RestorePreferences>, string, boolean]>([
    ['opens the recovery copy when recovery is on', { recoveryDocument: 'x = 1,5' }, {}, 'x = 1,5', true],
    ['opens the saved document when recovery is off', { recoveryDocument: 'x = 2' }, { documentRecovery: false }, saved.document, false],
    ['keeps the current document when the saved one is empty', { document: '' }, {}, 'browser copy', false],
    ['keeps the current document when the recovery copy is empty', { recoveryDocument: '' }, {}, 'browser copy', true],
  ])('%s', (_, record, preferences, document, recovered) => {
    const result = restoredWorkspace({ ...saved, ...record }, current, { ...on, ...preferences });
    expect(result.patch.document).toBe(document);
    expect(result.recovered).toBe(recovered);
  });

  it('cuts the tape to the history limit and leaves the result context alone when it is not kept', () => {
    const { patch } = restoredWorkspace(saved, current, { ...on, historyLimit: 2, persistedResultContext: false });
    expect(patch.tape.map((e) => e.expression)).toEqual(['3', '2']);
    expect('lastResultContext' in patch).toBe(false);
    expect(restoredWorkspace({ ...saved, document: '' }, current, on).patch.savedDocument).toBe('browser saved');
  });
});
