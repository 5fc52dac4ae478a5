import { beforeEach, describe, expect, it, vi } from 'vitest';
import {
  createFeedback,
  hapticFeedback,
  isCommandSound,
  isKeypadActivation,
  type FeedbackPreferences,
} from '../../../src/shared/sound/feedback';
import type { playForAction } from '../../../src/shared/sound/sound';

describe('isCommandSound', () => {
  it.each([
    ['clear', true],
    ['clear-all', true],
    ['parenthesize', true],
    ['memory-add', true],
    ['memory-', true],
    ['clear-input', false],
    ['calculate', false],
    ['xmemory-add', false],
  ])('%s: %s', (action, sounds) => {
    expect(isCommandSound(action)).toBe(sounds);
  });
});

describe('isKeypadActivation', () => {
  beforeEach(() => {
    document.body.innerHTML =
      '<button data-action="7" id="key"><span id="label">7</span></button><button id="plain">Go</button>';
  });

  it.each<[string, string, KeyboardEventInit, boolean]>([
    ['Enter on a key', 'key', { key: 'Enter' }, true],
    ['Space on a key', 'key', { key: ' ' }, true],
    ['Enter on a key label', 'label', { key: 'Enter' }, true],
    ['Enter with Control', 'key', { key: 'Enter', ctrlKey: true }, false],
    ['Enter with Command', 'key', { key: 'Enter', metaKey: true }, false],
    ['Space with Alt', 'key', { key: ' ', altKey: true }, false],
    ['Enter with Shift', 'key', { key: 'Enter', shiftKey: true }, true],
    ['a letter on a key', 'key', { key: '7' }, false],
    ['Enter on another button', 'plain', { key: 'Enter' }, false],
  ])('%s: %s', (_, id, init, expected) => {
    const event = new KeyboardEvent('keydown', { ...init, bubbles: true });
    let answer: boolean | undefined;
    document.addEventListener(
      'keydown',
      (e) => {
        answer = isKeypadActivation(e);
      },
      { once: true },
    );
    document.getElementById(id)!.dispatchEvent(event);
    expect(answer).toBe(expected);
  });
});

describe('createFeedback', () => {
  const ON: FeedbackPreferences = { keySound: true, keySoundStyle: 'thock', keySoundVolume: 'high' };

  it('reads the preferences at every action and sounds the role with the event time', () => {
    let preferences: FeedbackPreferences = { keySound: false };
    const play = vi.fn<typeof playForAction>();
    const feedback = createFeedback(() => preferences, play);
    feedback.action('calculate', 'keyboard');
    expect(play).not.toHaveBeenCalled();

    preferences = ON;
    const event = new Event('pointerdown');
    feedback.action('calculate', 'pointer', event);
    feedback.action('clear-all', 'activation');
    preferences = { keySound: true };
    feedback.action('7', 'keyboard');
    expect(play.mock.calls).toEqual([
      [ON, 'equals', event.timeStamp, 'pointer'],
      [ON, 'clear', undefined, 'activation'],
      [{ keySound: true, keySoundStyle: 'pocket', keySoundVolume: 'medium' }, 'key', undefined, 'keyboard'],
    ]);
  });

  describe('watchEditor', () => {
    let field: HTMLTextAreaElement;
    let play: ReturnType<typeof vi.fn<typeof playForAction>>;
    let stop: () => void;

    beforeEach(() => {
      document.body.innerHTML = '<textarea id="editor">1+</textarea>';
      field = document.getElementById('editor') as HTMLTextAreaElement;
      play = vi.fn<typeof playForAction>();
      stop = createFeedback(() => ON, play).watchEditor(field);
      field.dispatchEvent(new FocusEvent('focus'));
    });

    /** What the browser sends for one edit: before-input, the change, input. */
    const edit = (value: string, inputType = 'insertText', isComposing = false): void => {
      field.dispatchEvent(new InputEvent('beforeinput', { inputType, isComposing }));
      field.value = value;
      field.dispatchEvent(new InputEvent('input', { inputType, isComposing }));
    };
    const edits = (): number =>
      play.mock.calls.filter(([, role, , origin]) => role === 'key' && origin === 'input').length;

    it('sounds every input that changes the text, and none that leaves it', () => {
      edit('1+2');
      edit('1+2', 'formatBold');
      edit('1+');
      expect(edits()).toBe(2);
    });

    it('sounds a composition once, when it ends with a different text', () => {
      field.dispatchEvent(new CompositionEvent('compositionstart'));
      edit('1+に', 'insertCompositionText', true);
      field.dispatchEvent(new CompositionEvent('compositionend'));
      // The committed text arrives right after the end, in an input of its own.
      edit('1+日', 'insertFromComposition');
      expect(edits()).toBe(1);

      edit('1+日2');
      expect(edits()).toBe(2);
    });

    it('does not sound a change made by the page itself', () => {
      field.value = '9';
      edit('9', 'formatBold');
      expect(edits()).toBe(0);
    });

    it('stays silent for a composition that is abandoned', () => {
      field.dispatchEvent(new CompositionEvent('compositionstart'));
      edit('1+x', 'insertCompositionText', true);
      edit('1+', 'deleteCompositionText', true);
      field.dispatchEvent(new CompositionEvent('compositionend'));
      expect(edits()).toBe(0);
    });

    it('compares with the text at focus, and stops when told', () => {
      field.value = '42';
      field.dispatchEvent(new FocusEvent('focus'));
      field.dispatchEvent(new InputEvent('input', { inputType: 'insertText' }));
      expect(edits()).toBe(0);
      stop();
      edit('43');
      expect(edits()).toBe(0);
    });
  });
});

describe('hapticFeedback', () => {
  it.each([
    ['a mobile shell', true, 'mobile', true, [['plugin:haptics|impact_feedback', { style: 'light' }]]],
    ['the desktop', true, 'desktop', true, []],
    ['haptics switched off', false, 'mobile', true, []],
    ['no native shell', true, 'mobile', false, []],
  ] as const)('asks %s for a tap only on a mobile shell with haptics on', (_, enabled, family, shell, calls) => {
    const invoke = vi.fn(() => Promise.resolve(null));
    hapticFeedback('impact', { enabled, family, invoke: shell ? invoke : undefined });
    expect(invoke.mock.calls).toEqual(calls);
  });

  it('asks for a selection tick, and ignores a shell that refuses or throws', async () => {
    const refused = vi.fn(() => Promise.reject(new Error('no haptics')));
    hapticFeedback('selection', { enabled: true, family: 'mobile', invoke: refused });
    expect(refused).toHaveBeenCalledWith('plugin:haptics|selection_feedback');
    const throwing = vi.fn((): Promise<unknown> => {
      throw new Error('no bridge');
    });
    expect(() => hapticFeedback('impact', { enabled: true, family: 'mobile', invoke: throwing })).not.toThrow();
    await Promise.resolve();
  });
});
