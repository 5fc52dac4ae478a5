import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { CompletionConstant } from '../../../src/main-window/line-mode/completion-model';
import { createCompletion, NO_MATCH_TEXT, type Completion } from '../../../src/main-window/line-mode/completion';

const catalog: CompletionConstant[] = [
  {
    identifier: '_c',
    symbol: 'c',
    name: 'Speed of light in vacuum',
    aliases: [],
    value: '299792458',
    unit: 'm·s⁻¹',
    explanation: 'Light.',
  },
  {
    identifier: '_h',
    symbol: 'h',
    name: 'Planck constant',
    aliases: [],
    value: '6.62607015e-34',
    unit: 'J·s',
    explanation: 'Action.',
  },
  {
    identifier: '_hbar',
    symbol: 'ℏ',
    name: 'Reduced Planck constant',
    aliases: [],
    value: '1.05e-34',
    unit: 'J·s',
    explanation: '<h/2π>',
  },
  {
    identifier: '_alpha',
    symbol: 'α',
    name: 'Fine-structure constant',
    aliases: [],
    value: '7.29e-3',
    unit: '',
    explanation: 'Coupling.',
  },
];

describe('completion list', () => {
  let field: HTMLTextAreaElement;
  let completion: Completion;
  let inputs: string[];

  /** Types `text` with the caret after it, as the editor would report it. */
  async function typeText(text: string, caret = text.length): Promise<void> {
    field.value = text;
    field.setSelectionRange(caret, caret);
    await completion.update(true);
  }
  const list = () => document.getElementById('constant-autocomplete')!;
  const options = () => [...list().querySelectorAll<HTMLElement>('[role="option"]')];
  const key = (name: string) => completion.handleKey(new KeyboardEvent('keydown', { key: name }));

  beforeEach(() => {
    document.body.innerHTML = '<div id="echo"></div><textarea id="field"></textarea>';
    field = document.getElementById('field') as HTMLTextAreaElement;
    inputs = [];
    field.addEventListener('input', (event) => inputs.push((event as InputEvent).inputType));
    completion = createCompletion({
      field,
      echo: document.getElementById('echo')!,
      loadCatalog: async () => catalog,
      searchText: (c) => `${c.identifier} ${c.name}`.toLowerCase(),
      composing: () => false,
    });
  });
  afterEach(() => completion.close());

  it('lists every constant for "_" alone, the first selected', async () => {
    await typeText('x = _');
    expect(completion.isOpen()).toBe(true);
    expect(options().map((o) => o.querySelector('strong')!.textContent)).toEqual(['_c', '_h', '_hbar', '_alpha']);
    expect(options()[0]!.getAttribute('aria-selected')).toBe('true');
    expect(field.getAttribute('role')).toBe('combobox');
    expect(field.getAttribute('aria-expanded')).toBe('true');
    expect(field.getAttribute('aria-activedescendant')).toBe('constant-option-0');
  });

  it('shows value with unit and escapes the catalog’s texts', async () => {
    await typeText('_hb');
    expect(options()).toHaveLength(1);
    expect(options()[0]!.querySelector('.constant-option-value')!.textContent).toBe('1.05e-34 J·s');
    expect(options()[0]!.querySelector('.constant-option-explanation')!.textContent).toBe('<h/2π>');
    await typeText('_alp');
    expect(options()[0]!.querySelector('.constant-option-value')!.textContent).toBe('7.29e-3');
  });

  it('says so when nothing matches', async () => {
    await typeText('_zz');
    expect(completion.isOpen()).toBe(true);
    expect(options()).toHaveLength(0);
    expect(list().textContent).toContain(NO_MATCH_TEXT);
    expect(key('Enter')).toBe(false);
  });

  it('stays closed on a note line and without "_"', async () => {
    await typeText('# see _c');
    expect(completion.isOpen()).toBe(false);
    await typeText('total');
    expect(completion.isOpen()).toBe(false);
  });

  it('moves the selection with the arrow and page keys, within the matches', async () => {
    await typeText('_');
    expect(key('ArrowUp')).toBe(true);
    expect(field.getAttribute('aria-activedescendant')).toBe('constant-option-0');
    key('ArrowDown');
    key('ArrowDown');
    expect(field.getAttribute('aria-activedescendant')).toBe('constant-option-2');
    key('PageDown');
    expect(field.getAttribute('aria-activedescendant')).toBe('constant-option-3');
    key('PageUp');
    expect(field.getAttribute('aria-activedescendant')).toBe('constant-option-0');
    expect(key('a')).toBe(false);
  });

  it('keeps the selection while the same query is refined, and starts afresh when forced', async () => {
    await typeText('_');
    key('ArrowDown');
    await completion.update(false);
    expect(field.getAttribute('aria-activedescendant')).toBe('constant-option-1');
    await completion.update(true);
    expect(field.getAttribute('aria-activedescendant')).toBe('constant-option-0');
  });

  it('inserts the selected identifier over the whole query, then stays closed there', async () => {
    await typeText('2 × _h + 1', 6);
    key('ArrowDown');
    expect(key('Tab')).toBe(true);
    expect(field.value).toBe('2 × _hbar + 1');
    expect(field.selectionStart).toBe(9);
    expect(inputs).toEqual(['insertReplacementText']);
    expect(completion.isOpen()).toBe(false);
    await completion.update(false);
    expect(completion.isOpen()).toBe(false);
  });

  it('closes on Escape and stays closed until the query or the caret moves', async () => {
    await typeText('_h');
    expect(key('Escape')).toBe(true);
    expect(completion.isOpen()).toBe(false);
    await completion.update(false);
    expect(completion.isOpen()).toBe(false);
    expect(key('ArrowDown')).toBe(false);
    await typeText('_hb');
    expect(completion.isOpen()).toBe(true);
  });

  it('completes a name from the middle, replacing all of it', async () => {
    await typeText('2 × _hb + 1', 6);
    expect(key('Enter')).toBe(true);
    expect(field.value).toBe('2 × _hbar + 1');
  });

  it('inserts an option that is clicked', async () => {
    await typeText('_');
    options()[3]!.click();
    expect(field.value).toBe('_alpha');
  });

  it('drops an answer for a query that no longer stands', async () => {
    field.value = '_c';
    field.setSelectionRange(2, 2);
    const pending = completion.update(true);
    field.value = 'c';
    field.setSelectionRange(1, 1);
    await completion.update(true);
    await pending;
    expect(completion.isOpen()).toBe(false);
  });
});
