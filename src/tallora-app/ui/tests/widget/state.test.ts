// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { CalculationResponse, TapeEntry } from '../../src/shared/native/records';
import { DEFAULT_PREFERENCES, type UiPreferences } from '../../src/shared/preferences-model';
import { currentTermsVersion } from '../../src/shared/terms';
import {
  PLACEHOLDER,
  TERMS_PLACEHOLDER,
  acceptAnswer,
  acceptFailure,
  browseTape,
  createWidgetState,
  hasResultToCopy,
  inputGate,
  patchWidget,
  replaceExpression,
  rootAttributes,
  startEvaluation,
  takePreferences,
  textToCopy,
  wantsInstantEvaluation,
  type WidgetState,
} from '../../src/widget/state';

const prefs = (changes: Partial<UiPreferences> = {}): UiPreferences => ({
  ...DEFAULT_PREFERENCES,
  acceptedTermsVersion: currentTermsVersion,
  ...changes,
});

const entry = (expression: string, displayed = expression): TapeEntry => ({
  expression,
  canonical: displayed,
  displayed,
  exact: true,
  rounded: false,
});

const answer = (displayed: string, copy = displayed): CalculationResponse => ({
  canonical_text: displayed,
  displayed_text: displayed,
  copy_text: copy,
  exact: true,
  rounded: false,
});

function loadedState(changes: Partial<WidgetState> = {}, preferences = prefs()): WidgetState {
  const state = createWidgetState();
  takePreferences(state, preferences);
  patchWidget(state, changes);
  return state;
}

describe('the terms rule of the field', () => {
  it.each([
    ['not yet read', false, currentTermsVersion, true],
    ['read, current terms agreed to', true, currentTermsVersion, false],
    ['read, nothing agreed to', true, '', true],
    ['read, older terms agreed to', true, '2026-11-28', true],
    ['read, newer terms agreed to', true, '2026-11-30', true],
  ])('%s', (_name, loaded, accepted, disabled) => {
    const gate = inputGate({ loaded, preferences: prefs({ acceptedTermsVersion: accepted }) });
    expect(gate).toEqual({ disabled, placeholder: disabled ? TERMS_PLACEHOLDER : PLACEHOLDER });
  });

  it('opens when agreeing arrives with new preferences', () => {
    const state = loadedState({}, prefs({ acceptedTermsVersion: '' }));
    expect(inputGate(state).disabled).toBe(true);
    takePreferences(state, prefs());
    expect(inputGate(state)).toEqual({ disabled: false, placeholder: 'Calculate' });
  });
});

describe('browsing the history', () => {
  // Newest first.
  const tape = () => [entry('3*3'), entry('2+2'), entry('1+1')];

  it('steps back through the entries and forward again to the draft typed before', () => {
    const state = loadedState({ tape: tape(), source: '7-', caret: 2, result: '7', copyText: '7' });
    const shown: string[] = [];
    for (const step of [1, 1, 1, -1, -1, -1] as const) {
      expect(browseTape(state, step)).toBe(true);
      shown.push(`${state.browseIndex}:${state.source}`);
    }
    expect(shown).toEqual(['0:3*3', '1:2+2', '2:1+1', '1:2+2', '0:3*3', '-1:7-']);
    expect(state.caret).toBe(2);
    // Showing an entry is a new expression: the old result went with it.
    expect(state.result).toBe('');
  });

  it.each([
    ['Down while editing the draft', -1, -1],
    ['Up on the oldest entry', 2, 1],
  ])('refuses %s', (_name, index, step) => {
    const state = loadedState({ tape: tape(), browseIndex: index, source: 'x', result: '5' });
    expect(browseTape(state, step as 1 | -1)).toBe(false);
    expect(state).toMatchObject({ browseIndex: index, source: 'x', result: '5' });
  });

  it('refuses Up with an empty history', () => {
    const state = loadedState({ source: '1+' });
    expect(browseTape(state, 1)).toBe(false);
    expect(state.draft).toBe('');
  });

  it('keeps the first draft when browsing goes on past an edited entry', () => {
    const state = loadedState({ tape: tape(), source: 'draft' });
    browseTape(state, 1);
    browseTape(state, 1);
    browseTape(state, -1);
    browseTape(state, -1);
    expect(state.source).toBe('draft');
  });
});

describe('evaluation answers', () => {
  it('a calculation shows its result and puts its expression in front of the history', () => {
    const state = loadedState({ tape: [entry('1+1', '2')], browseIndex: 0 });
    const request = startEvaluation(state, '2+3', false)!;
    expect(acceptAnswer(state, request, answer('5', '5.0'))).toBe(true);
    expect(state).toMatchObject({ result: '5', copyText: '5.0', resultState: 'ready', browseIndex: -1, error: '' });
    expect(state.tape.map((item) => item.expression)).toEqual(['2+3', '1+1']);
  });

  it('a preview shows its result and leaves the history alone', () => {
    const state = loadedState();
    const request = startEvaluation(state, '2+3', true)!;
    expect(acceptAnswer(state, request, answer('5'))).toBe(true);
    expect(state.result).toBe('5');
    expect(state.tape).toEqual([]);
  });

  it('an earlier answer arriving after a later request is not shown', () => {
    const state = loadedState();
    const first = startEvaluation(state, '1', true)!;
    const second = startEvaluation(state, '12', true)!;
    expect(acceptAnswer(state, second, answer('12'))).toBe(true);
    expect(acceptAnswer(state, first, answer('1'))).toBe(false);
    expect(state.result).toBe('12');
  });

  it('a calculation overtaken by a preview still goes into the history', () => {
    const state = loadedState({ tape: [entry('1+1', '2')] });
    const calculation = startEvaluation(state, '2+3', false)!;
    // The user starts browsing, and typing previews, before the calculation answers.
    browseTape(state, 1);
    const preview = startEvaluation(state, '1+1', true)!;
    expect(acceptAnswer(state, preview, answer('2'))).toBe(true);
    expect(acceptAnswer(state, calculation, answer('5'))).toBe(false);
    expect(state.result).toBe('2');
    expect(state.tape.map((item) => item.displayed)).toEqual(['5', '2']);
    // The entry being shown is still the one browsed to.
    expect(state.tape[state.browseIndex]!.expression).toBe('1+1');
  });

  it('an answer to a text edited since is not shown beside the new text; a calculation still goes into the history', () => {
    const state = loadedState({ source: '1+1' });
    const calculation = startEvaluation(state, '1+1', false)!;
    replaceExpression(state, '1+1+5');
    expect(acceptAnswer(state, calculation, answer('2'))).toBe(false);
    expect(state).toMatchObject({ source: '1+1+5', result: '', copyText: '' });
    expect(state.tape.map((item) => item.expression)).toEqual(['1+1']);

    const failing = startEvaluation(state, '1+1+5+', false)!;
    replaceExpression(state, '1+1+5+6');
    expect(acceptFailure(state, failing, 'Expected a number')).toBe(false);
    expect(state).toMatchObject({ error: '', resultState: '' });
  });

  it('browsing started while a calculation is on its way keeps the draft typed before it', () => {
    const state = loadedState({ tape: [entry('6×7', '42')], source: '1+1' });
    const calculation = startEvaluation(state, '1+1', false)!;
    patchWidget(state, { source: '1+1+5' });
    browseTape(state, 1);
    acceptAnswer(state, calculation, answer('2'));
    // Still on the entry browsed to, which has moved one place back.
    expect(state.tape[state.browseIndex]!.expression).toBe('6×7');
    expect(state.source).toBe('6×7');
    browseTape(state, -1);
    browseTape(state, -1);
    expect(state).toMatchObject({ browseIndex: -1, source: '1+1+5' });
  });

  it('a failed calculation shows the error without a result; a failed preview shows nothing', () => {
    const state = loadedState();
    const shown = startEvaluation(state, '2', true)!;
    acceptAnswer(state, shown, answer('2'));
    const preview = startEvaluation(state, '2+', true)!;
    expect(acceptFailure(state, preview, 'Expected a number')).toBe(false);
    expect(state).toMatchObject({ result: '2', error: '' });

    const calculation = startEvaluation(state, '2+', false)!;
    expect(acceptFailure(state, calculation, 'Expected a number')).toBe(true);
    expect(state).toMatchObject({ result: '', copyText: '', error: 'Expected a number', resultState: 'error' });
    expect(state.tape).toEqual([]);
  });

  it('a failure overtaken by a newer request is dropped', () => {
    const state = loadedState();
    const calculation = startEvaluation(state, '1/0', false)!;
    startEvaluation(state, '1/2', true);
    expect(acceptFailure(state, calculation, 'Division by zero')).toBe(false);
    expect(state.error).toBe('');
  });

  it('calculating nothing clears the result; previewing nothing does nothing', () => {
    const state = loadedState({ result: '5', copyText: '5', resultState: 'ready' });
    expect(startEvaluation(state, '', true)).toBeUndefined();
    expect(state.result).toBe('5');
    expect(startEvaluation(state, '', false)).toBeUndefined();
    expect(state).toMatchObject({ result: '', copyText: '', evaluation: 0 });
  });

  it.each([
    [true, '2+', true],
    [true, '  ', false],
    [false, '2+', false],
  ])('instant calculation %s with %j: preview %s', (instant, source, wanted) => {
    expect(wantsInstantEvaluation(loadedState({ source }, prefs({ instantCalculation: instant })))).toBe(wanted);
  });
});

describe('copying', () => {
  it.each([
    ['decimal', '1/3', '0.333', '0.333'],
    ['displayed', '1/3', '0.333', '1/3'],
  ] as const)('with the %s policy copies %j', (copyPolicy, result, copyText, copied) => {
    expect(textToCopy(loadedState({ result, copyText }, prefs({ copyPolicy })))).toBe(copied);
  });

  it.each([
    ['', '', false],
    ['5', '', true],
    ['', '5', true],
  ])('result %j, copy text %j: has something to copy %s', (result, copyText, has) => {
    expect(hasResultToCopy({ result, copyText })).toBe(has);
  });
});

describe('what new preferences re-apply to the page root', () => {
  it.each([
    [
      { theme: 'system', fontTheme: 'veloma', motion: 'system' },
      false,
      { theme: 'light', fontTheme: 'veloma', motion: 'system' },
    ],
    [
      { theme: 'system', fontTheme: 'retro-lcd', motion: 'reduce' },
      true,
      { theme: 'dark', fontTheme: 'retro-lcd', motion: 'reduce' },
    ],
    [
      { theme: 'light', fontTheme: 'technical-plex', motion: 'full' },
      true,
      { theme: 'light', fontTheme: 'technical-plex', motion: 'full' },
    ],
    [{ theme: 'dark' }, false, { theme: 'dark', fontTheme: 'veloma', motion: 'system' }],
  ] as const)('%j on a dark system %s', (changes, systemDark, expected) => {
    expect(rootAttributes(prefs(changes), systemDark)).toEqual(expected);
  });

  it('new preferences make the preferences known, so sounds may play', () => {
    const state = createWidgetState();
    expect(state.loaded).toBe(false);
    takePreferences(state, prefs({ keySound: false }));
    expect(state).toMatchObject({ loaded: true, preferences: { keySound: false } });
  });
});
