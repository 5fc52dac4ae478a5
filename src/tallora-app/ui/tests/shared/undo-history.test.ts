import { describe, expect, it } from 'vitest';
import {
  createUndoHistory,
  editKindOf,
  recordEdit,
  redo,
  resetHistory,
  undo,
  type EditKind,
  type UndoHistory,
  type UndoSnapshot,
} from '../../src/shared/undo-history';
import { undoKeyAction } from '../../src/shared/undo-keys';
import { press } from '../support/key-input';

const at = (text: string, start = text.length, end = start): UndoSnapshot => ({ text, start, end });

/** One edit: the text after it with the caret as `|` marks it (`[..]` for a selection), its kind and key time. */
type Edit = [after: string, kind: EditKind, time: number];

function parse(marked: string): UndoSnapshot {
  const open = marked.indexOf('[');
  if (open !== -1) {
    const close = marked.indexOf(']');
    return { text: marked.replace('[', '').replace(']', ''), start: open, end: close - 1 };
  }
  const caret = marked.indexOf('|');
  return caret === -1 ? at(marked) : at(marked.replace('|', ''), caret);
}

function play(edits: readonly Edit[], start = '', history?: UndoHistory): UndoHistory {
  const kept = history ?? createUndoHistory(at(start));
  for (const [after, kind, time] of edits) recordEdit(kept, parse(after), kind, time);
  return kept;
}

/** The texts Undo steps back through, newest first, until there is nothing left to undo. */
function undoAll(history: UndoHistory): string[] {
  const texts: string[] = [];
  for (let step = undo(history, history.present); step; step = undo(history, history.present)) texts.push(step.text);
  return texts;
}

/** Typing `text` one key at a time, `gap` ms apart, starting at `from` with the caret at its end. */
function typing(from: string, text: string, gap: number, t0 = 0): Edit[] {
  return [...text].map((_, index) => [`${from}${text.slice(0, index + 1)}`, 'insert', t0 + index * gap]);
}

describe('grouping of edits into steps', () => {
  it.each<[string, Edit[], string[]]>([
    ['a run of typing is one step', typing('', '12+34', 50), ['']],
    ['a pause ends the run', [...typing('', '12', 100), ...typing('12', '+3', 100, 1300)], ['12', '']],
    ['a pause as long as the limit still groups', [...typing('', '1', 0), ['12', 'insert', 1000]], ['']],
    ['typed white space, then a new word, starts a step', typing('', 'a = 2', 50), ['a = ', 'a ', '']],
    ['a line break typed then a word starts a step', typing('', 'x\ny', 50), ['x\n', '']],
    [
      'a backspace run is one step, apart from the typing before it',
      [...typing('', '1234', 50), ['123|', 'delete-backward', 300], ['12|', 'delete-backward', 350]],
      ['1234', ''],
    ],
    [
      'typing after deleting starts a step',
      [...typing('', '12', 50), ['1|', 'delete-backward', 200], ['15|', 'insert', 250]],
      ['1', '12', ''],
    ],
    [
      'forward deletes at one place group',
      [
        ['1|234', 'replace', 0],
        ['1|34', 'delete-forward', 50],
        ['1|4', 'delete-forward', 90],
      ],
      ['1|234', ''],
    ],
    [
      'a caret moved elsewhere ends the run',
      [
        ['1', 'insert', 0],
        ['12', 'insert', 10],
        ['13|2', 'insert', 20],
      ],
      ['12', ''],
    ],
    [
      'typing over a selection and on from there is one step',
      [
        ['12345', 'replace', 0],
        ['1x|45', 'insert', 10],
        ['1xy|45', 'insert', 20],
      ],
      ['12345', ''],
    ],
    [
      'a paste, a keypad insertion, a transform: each its own step',
      [
        ['2+3', 'replace', 0],
        ['2+3×', 'replace', 10],
        ['-(2+3×)', 'replace', 20],
      ],
      ['2+3×', '2+3', ''],
    ],
    [
      'typing right after a paste starts a step',
      [
        ['25', 'replace', 0],
        ['256', 'insert', 10],
        ['2567', 'insert', 20],
      ],
      ['25', ''],
    ],
    [
      'a key pressed before the last one (clock went back) ends the run',
      [
        ['1', 'insert', 100],
        ['12', 'insert', 50],
      ],
      ['1', ''],
    ],
  ])('%s', (_name, edits, steps) => {
    const history = play(edits);
    expect(undoAll(history)).toEqual(steps.map((marked) => parse(marked).text));
  });

  it('an edit that changes nothing is no step', () => {
    const history = play([
      ['12', 'insert', 0],
      ['12', 'replace', 10],
    ]);
    expect(undoAll(history)).toEqual(['']);
  });
});

describe('the caret after undo and redo', () => {
  it.each<[string, Edit[], string, string]>([
    // name, edits from "12|+3" typed as one step, the state after Undo, after Redo
    [
      'undone typing puts the caret where it began',
      [
        ['12|+3', 'replace', 0],
        ['127|+3', 'insert', 10],
        ['1278|+3', 'insert', 20],
      ],
      '12|+3',
      '1278|+3',
    ],
    [
      'undone backspaces bring the text back with the caret after it',
      [
        ['1234|+3', 'replace', 0],
        ['123|+3', 'delete-backward', 10],
        ['12|+3', 'delete-backward', 20],
      ],
      '1234|+3',
      '12|+3',
    ],
    [
      'an undone replacement selects what it replaced',
      [
        ['12|+3', 'replace', 0],
        ['(12)/100|', 'replace', 10],
      ],
      '[12+3]',
      '(12)/100|',
    ],
    [
      'an undone keypad insertion at the caret leaves the caret there',
      [
        ['1|+3', 'replace', 0],
        ['1×|+3', 'replace', 10],
      ],
      '1|+3',
      '1×|+3',
    ],
  ])('%s', (_name, edits, afterUndo, afterRedo) => {
    const history = play(edits);
    expect(undo(history, history.present)).toEqual(parse(afterUndo));
    expect(redo(history, history.present)).toEqual(parse(afterRedo));
  });

  it('steps back and forth through several steps and stops at either end', () => {
    const history = play([
      ['a', 'replace', 0],
      ['ab', 'replace', 10],
      ['abc', 'replace', 20],
    ]);
    expect(undo(history, history.present)?.text).toBe('ab');
    expect(undo(history, history.present)?.text).toBe('a');
    expect(undo(history, history.present)?.text).toBe('');
    expect(undo(history, history.present)).toBeUndefined();
    expect(redo(history, history.present)?.text).toBe('a');
    expect(redo(history, history.present)?.text).toBe('ab');
    expect(redo(history, history.present)?.text).toBe('abc');
    expect(redo(history, history.present)).toBeUndefined();
  });
});

describe('edits between undo and redo, and changes the history did not see', () => {
  it('an edit after an undo drops what could have been redone', () => {
    const history = play([
      ['1', 'replace', 0],
      ['12', 'replace', 10],
    ]);
    undo(history, history.present);
    recordEdit(history, at('15'), 'replace', 20);
    expect(redo(history, history.present)).toBeUndefined();
    expect(undoAll(history)).toEqual(['1', '']);
  });

  it('a text the editor holds that was never recorded is the first step undone', () => {
    const history = play([['1+2', 'replace', 0]]);
    expect(undo(history, at('ans×4'))?.text).toBe('1+2');
    expect(redo(history, history.present)?.text).toBe('ans×4');
  });

  it('redo refuses when the editor changed since the undo', () => {
    const history = play([
      ['1', 'replace', 0],
      ['12', 'replace', 10],
    ]);
    undo(history, history.present);
    expect(redo(history, at('9'))).toBeUndefined();
  });

  it('an edit from a text the history did not see keeps that text as a step', () => {
    // A recall replaced the text without telling the history; typing goes on from it.
    const history = play([['1+2', 'replace', 0]]);
    recordEdit(history, at('7×6+'), 'insert', 10, '7×6');
    expect(undoAll(history)).toEqual(['7×6', '1+2', '']);
  });

  it('a reset forgets every step', () => {
    const history = play([
      ['1', 'replace', 0],
      ['12', 'replace', 10],
    ]);
    resetHistory(history, at(''));
    expect(undo(history, history.present)).toBeUndefined();
    expect(history.held).toBe(0);
  });
});

describe('limits', () => {
  it('keeps the newest steps up to the step limit', () => {
    const history = createUndoHistory(at(''), { steps: 3, characters: 1000, pauseMs: 1000 });
    for (const text of ['a', 'ab', 'abc', 'abcd', 'abcde']) recordEdit(history, at(text), 'replace', 0);
    expect(undoAll(history)).toEqual(['abcd', 'abc', 'ab']);
  });

  it('drops the oldest steps when the texts held pass the character limit, keeping the newest', () => {
    const history = createUndoHistory(at(''), { steps: 100, characters: 10, pauseMs: 1000 });
    for (const text of ['x'.repeat(6), 'y'.repeat(6), 'z'.repeat(20), 'w']) recordEdit(history, at(text), 'replace', 0);
    expect(undoAll(history)).toEqual(['z'.repeat(20)]);
    expect(history.held).toBe(
      history.past.reduce((sum, text) => sum + text.length, 0) +
        history.future.reduce((sum, text) => sum + text.length, 0),
    );
  });
});

describe('editKindOf', () => {
  it.each<[string, EditKind]>([
    ['insertText', 'insert'],
    ['insertLineBreak', 'insert'],
    ['deleteContentBackward', 'delete-backward'],
    ['deleteContentForward', 'delete-forward'],
    ['insertFromPaste', 'replace'],
    ['deleteByCut', 'replace'],
    ['insertReplacementText', 'replace'],
    ['deleteWordBackward', 'replace'],
    ['', 'replace'],
  ])('%s is %s', (inputType, kind) => {
    expect(editKindOf(inputType)).toBe(kind);
  });
});

describe('undoKeyAction', () => {
  it.each<[ReturnType<typeof press>, string | undefined]>([
    [press('z', 'ctrl', 'KeyZ'), 'undo'],
    [press('z', 'meta', 'KeyZ'), 'undo'],
    [press('Z', 'ctrl shift', 'KeyZ'), 'redo'],
    [press('y', 'ctrl', 'KeyY'), 'redo'],
    [press('Y', 'ctrl shift', 'KeyY'), undefined],
    [press('z', 'ctrl alt', 'KeyZ'), undefined],
    [press('z', '', 'KeyZ'), undefined],
    // A layout without Latin letters: the physical key decides; a Latin layout's letter decides.
    [press('я', 'ctrl', 'KeyZ'), 'undo'],
    [press('z', 'ctrl', 'Semicolon'), 'undo'],
    [press(';', 'ctrl', 'KeyZ'), 'undo'],
  ])('%j gives %s', (event, action) => {
    expect(undoKeyAction(event)).toBe(action);
  });
});
