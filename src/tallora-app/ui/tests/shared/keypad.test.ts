import { describe, expect, it } from 'vitest';
import { iconMarkup, type IconName } from '../../src/shared/icons';
import {
  formatShortcutLabel,
  glyphChordAction,
  isMacUserAgent,
  keyForSwipeAction,
  keyGlyph,
  keypadInsertText,
  mainKeys,
  memoryKeys,
  phoneFunctionKeys,
  phoneUtilityKeys,
  plainKeyAction,
  renderKeys,
  scientificKeys,
  shortcutAction,
  shortcutHelp,
  shortcutHelpRows,
  type KeyInput,
} from '../../src/shared/keypad';

/** A key event: `mods` holds any of "ctrl", "meta", "alt", "shift". */
function press(key: string, mods = '', code = ''): KeyInput {
  return {
    key,
    code,
    ctrlKey: mods.includes('ctrl'),
    metaKey: mods.includes('meta'),
    altKey: mods.includes('alt'),
    shiftKey: mods.includes('shift'),
  };
}

function rendered(markup: string): HTMLButtonElement[] {
  const holder = document.createElement('div');
  holder.innerHTML = markup;
  return [...holder.querySelectorAll('button')];
}

describe('key tables', () => {
  it('have the rows and sizes the pages draw', () => {
    expect(mainKeys.map((key) => key.area)).toEqual([
      'k7', 'k8', 'k9', 'kdiv', 'ksqrt', 'kpi', 'k4', 'k5', 'k6', 'kmul', 'ksqr', 'kpow',
      'k1', 'k2', 'k3', 'ksub', 'klog', 'kln', 'k0', 'kdot', 'kadd', 'keq',
    ]);
    expect([memoryKeys, phoneUtilityKeys, phoneFunctionKeys, scientificKeys].map((row) => row.length))
      .toEqual([10, 6, 6, 9]);
  });

  it('give every insertion action its text and every named action none', () => {
    for (const key of [...mainKeys, ...memoryKeys, ...phoneUtilityKeys, ...phoneFunctionKeys, ...scientificKeys]) {
      for (const action of [key.action, key.swipeUpAction, key.swipeDownAction]) {
        if (action === undefined) continue;
        const named = /^[a-z]+(-[a-z]+)+$|^(calculate|square|percent|reciprocal|sign|backspace|parenthesize)$/
          .test(action);
        expect(keypadInsertText(action) === undefined, action).toBe(named);
      }
    }
  });
});

describe('renderKeys', () => {
  it('draws a key with its alternates, classes and names', () => {
    const [seven] = rendered(renderKeys(mainKeys.slice(0, 1), 'key'));
    expect(seven!.outerHTML).toBe(
      '<button type="button" class="key number area-k7" data-action="7" data-swipe-up-action="sin(" ' +
      'data-swipe-down-action="asin(" aria-label="7">' +
      '<span class="swipe-label swipe-up">sin</span><span class="key-label">7</span>' +
      '<span class="swipe-label swipe-down">asin</span><span class="key-echo" aria-hidden="true">7</span></button>');
  });

  it('marks the keys whose Ctrl chord is a shortcut', () => {
    const reserved = rendered(renderKeys(mainKeys, 'key'))
      .filter((button) => button.dataset.chordReserved === 'true')
      .map((button) => button.dataset.action);
    expect(reserved).toEqual(['9', '1', '2', '3']);
  });

  it('names keys without markup, and echoes only keys with alternates', () => {
    const buttons = rendered(renderKeys(memoryKeys, 'pad-key'));
    expect(buttons.map((button) => button.getAttribute('aria-label'))).toEqual([
      'All clear', 'Memory clear', 'Memory add', 'Memory subtract', 'Memory recall', 'Percent', 'Toggle sign',
      '(', ')', 'Backspace',
    ]);
    expect(buttons[0]!.title).toBe('All clear: input, answer and memory. History is kept.');
    expect(buttons[0]!.className).toBe('pad-key');
    expect(buttons.some((button) => button.querySelector('.key-echo'))).toBe(false);
    expect(buttons[9]!.querySelector('.key-label svg.icon')).not.toBeNull();
    const functions = rendered(renderKeys(phoneFunctionKeys, 'pad-key function'));
    expect(functions[1]!.getAttribute('aria-label')).toBe('Square');
    expect(functions[1]!.querySelector('.key-label')!.innerHTML).toBe('x<sup>2</sup>');
    const [log] = rendered(renderKeys([{ label: '<b>log</b>', action: 'log(' }], 'x'));
    expect(log!.getAttribute('aria-label')).toBe('log');
  });
});

describe('keyGlyph', () => {
  it.each<[KeyInput, string]>([
    [press('7', '', 'Digit7'), '7'],
    [press('¶', 'alt', 'Digit7'), '7'],
    [press('≠', 'alt', 'Equal'), '='],
    [press('¡', 'alt', 'Numpad1'), '1'],
    [press('å', 'alt', 'KeyA'), 'a'],
    [press('≤', 'alt', 'Comma'), ','],
    [press('…', 'alt', 'Semicolon'), '…'],
    [press('¶', 'alt', ''), '¶'],
    [press('é', '', 'Digit2'), 'é'],
    [press('7', 'alt', 'Digit7'), '7'],
  ])('%j gives %s', (event, glyph) => {
    expect(keyGlyph(event)).toBe(glyph);
  });
});

describe('shortcutAction', () => {
  it.each<[KeyInput, string | undefined]>([
    [press('F1'), 'show-shortcuts'],
    [press('F1', 'shift'), undefined],
    [press('9', 'ctrl'), 'parenthesize'],
    [press('.', 'meta'), 'parenthesize'],
    [press(',', 'ctrl'), 'show-settings'],
    [press('l', 'ctrl'), 'clear'],
    [press('L', 'ctrl shift'), 'clear-all'],
    [press('1', 'ctrl'), 'mode-basic'],
    [press('3', 'meta'), 'mode-line'],
    [press('4', 'ctrl'), undefined],
    [press('(', 'ctrl shift', 'Digit9'), undefined],
    [press('Y', 'ctrl shift'), 'copy-line'],
    [press('T', 'ctrl shift'), 'toggle-theme'],
    [press('=', 'ctrl alt'), 'memory-add'],
    [press('≠', 'meta alt', 'Equal'), 'memory-add'],
    [press('-', 'ctrl alt'), 'memory-subtract'],
    [press('t', 'ctrl alt'), 'toggle-tools'],
    [press('b', 'ctrl'), 'toggle-tools'],
    [press('c', 'ctrl meta'), 'copy-result'],
    [press('c', 'meta'), undefined],
    [press('c', 'ctrl meta shift'), undefined],
    [press('s', 'ctrl alt shift'), undefined],
    [press('l'), undefined],
  ])('%j gives %s', (event, action) => {
    expect(shortcutAction(event)).toBe(action);
  });
});

describe('glyphChordAction', () => {
  it.each<[KeyInput, string | undefined]>([
    [press('7', 'alt'), 'sin('],
    [press('¶', 'alt', 'Digit7'), 'sin('],
    [press('7', 'ctrl'), 'asin('],
    [press('4', 'ctrl'), 'exp('],
    [press('0', 'alt'), '00'],
    [press('0', 'meta'), '000'],
    [press('3', 'alt'), 'percent'],
    [press('3', 'ctrl'), undefined],
    [press('1', 'ctrl'), undefined],
    [press('.', 'ctrl'), 'parenthesize'],
    [press('+', 'alt'), undefined],
    [press('7', 'alt shift'), undefined],
    [press('7', 'ctrl alt'), undefined],
    [press('7'), undefined],
  ])('%j gives %s', (event, action) => {
    expect(glyphChordAction(event)).toBe(action);
  });
});

describe('small lookups', () => {
  it.each([
    ['Enter', 'calculate'],
    ['=', 'calculate'],
    ['Escape', 'clear'],
    ['Backspace', 'backspace'],
    ['Delete', undefined],
  ])('plain key %s gives %s', (key, action) => {
    expect(plainKeyAction(key)).toBe(action);
  });

  it.each([
    ['7', '7'], ['000', '000'], ['*', '×'], ['×', '×'], ['10^', '10^'], ['sqrt(', 'sqrt('],
    ['calculate', undefined], ['memory-add', undefined], ['7a', undefined],
  ])('%s inserts %s', (action, text) => {
    expect(keypadInsertText(action)).toBe(text);
  });

  it('finds the key a chord stands for', () => {
    expect(keyForSwipeAction('asin(')?.action).toBe('7');
    expect(keyForSwipeAction('parenthesize')?.action).toBe('.');
    expect(keyForSwipeAction('clear-result')?.action).toBe('calculate');
    expect(keyForSwipeAction('sin')).toBeUndefined();
  });
});

describe('shortcut labels', () => {
  it.each<[string, boolean, string]>([
    ['CmdOrCtrl+Shift+Space', true, '⌘ ⇧ Space'],
    ['CmdOrCtrl+Shift+Space', false, 'Ctrl + Shift + Space'],
    ['CommandOrControl+Alt+k', false, 'Ctrl + Alt + K'],
    ['Control+Option+F1', true, '⌃ ⌥ F1'],
    ['Control+Option+F1', false, 'Ctrl + Alt + F1'],
    ['Cmd+Super+Meta+x', true, '⌘ Win ⌘ X'],
    ['Cmd+Super+Meta+x', false, 'Super + Super + Super + X'],
    [' shift + space ', false, 'Shift + Space'],
  ])('%s on a Mac %s reads %s', (shortcut, mac, label) => {
    expect(formatShortcutLabel(shortcut, mac)).toBe(label);
  });

  it.each([
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15', true],
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 Safari/605.1.15', false],
  ])('%s is a Mac: %s', (userAgent, mac) => {
    expect(isMacUserAgent(userAgent)).toBe(mac);
  });

  it('has 33 help rows, written for Ctrl and Super away from a Mac', () => {
    expect(shortcutHelp).toHaveLength(33);
    expect(shortcutHelpRows(true)).toBe(shortcutHelp);
    const linux = shortcutHelpRows(false);
    expect(linux.some((row) => row.keys.includes('⌘'))).toBe(false);
    expect(linux.map((row) => row.description)).toEqual(shortcutHelp.map((row) => row.description));
    expect(linux.find((row) => row.description === 'Copy result')!.keys).toBe('Ctrl + Super + C');
    expect(linux[4]!.keys).toBe('Ctrl 0');
  });
});

describe('iconMarkup', () => {
  // The names the pages use; a name missing from the icon table fails to compile here.
  const ICON_NAMES: readonly IconName[] = [
    'stones', 'leaf', 'sigma', 'cube', 'search', 'keyboard', 'ruler', 'gear', 'collapse', 'close', 'history',
    'chevron', 'copy', 'check', 'trash', 'backspace', 'sun', 'moon', 'half-circle', 'alert', 'info', 'lock',
    'keypad', 'wave', 'document', 'speaker', 'speaker-off', 'more-h', 'more-v',
  ];
  it('draws 29 hidden icons on a 24 by 24 grid', () => {
    expect(ICON_NAMES).toHaveLength(29);
    for (const name of ICON_NAMES) {
      const holder = document.createElement('div');
      holder.innerHTML = iconMarkup(name);
      const svg = holder.firstElementChild!;
      expect(svg.tagName.toLowerCase(), name).toBe('svg');
      expect(svg.getAttribute('class')).toBe('icon');
      expect(svg.getAttribute('viewBox')).toBe('0 0 24 24');
      expect(svg.getAttribute('aria-hidden')).toBe('true');
      expect(svg.getAttribute('focusable')).toBe('false');
      expect(svg.children.length, name).toBeGreaterThan(0);
    }
    expect(iconMarkup('copy', 'small')).toMatch(/^<svg class="icon small" /);
  });
});
