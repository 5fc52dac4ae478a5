import { describe, expect, it } from 'vitest';
import { patchRows, patchRowsInPlace } from '../../../src/main-window/line-mode/patch';

const row = (text: string) => `<li>${text}</li>`;
const texts = (list: Element) => [...list.children].map((child) => child.textContent);

describe('patchRows', () => {
  const cases: [string, string[], string[]][] = [
    ['an edited row', ['a', 'b', 'c'], ['a', 'B', 'c']],
    ['an inserted row', ['a', 'b', 'c'], ['a', 'b', 'x', 'c']],
    ['a removed row', ['a', 'b', 'c'], ['a', 'c']],
    ['rows added at the start', ['b'], ['a', 'a', 'b']],
    ['rows added at the end', ['a'], ['a', 'b', 'c']],
    ['everything gone', ['a', 'b'], []],
    ['from nothing', [], ['a']],
    ['repeated rows', ['a', 'a', 'a'], ['a', 'a']],
  ];
  it.each(cases)('%s', (_, before, after) => {
    const list = document.createElement('ol');
    const drawn: string[] = [];
    patchRows(list, drawn, before.map(row));
    const untouched = [...list.children];
    expect(patchRows(list, drawn, after.map(row))).toBe(true);
    expect(texts(list)).toEqual(after);
    expect(drawn).toEqual(after.map(row));
    // The rows before the change are the same elements.
    const firstChange = after.findIndex((text, index) => text !== before[index]);
    const kept = firstChange === -1 ? Math.min(before.length, after.length) : firstChange;
    for (let index = 0; index < kept; index += 1) expect(list.children[index]).toBe(untouched[index]);
  });

  it('touches nothing when nothing changed', () => {
    const list = document.createElement('ol');
    const drawn: string[] = [];
    patchRows(list, drawn, ['a', 'b'].map(row));
    const first = list.firstElementChild;
    expect(patchRows(list, drawn, ['a', 'b'].map(row))).toBe(false);
    expect(list.firstElementChild).toBe(first);
  });

  it('draws everything again when its rows were changed behind its back', () => {
    const list = document.createElement('ol');
    const drawn: string[] = [];
    patchRows(list, drawn, ['a', 'b'].map(row));
    list.lastElementChild!.remove();
    patchRows(list, drawn, ['a', 'b'].map(row));
    expect(texts(list)).toEqual(['a', 'b']);
  });
});

describe('patchRowsInPlace', () => {
  const drawnList = (rows: string[]): { list: Element; drawn: string[]; elements: Element[] } => {
    const list = document.createElement('ol');
    const drawn: string[] = [];
    patchRows(list, drawn, rows.map(row));
    return { list, drawn, elements: [...list.children] };
  };
  // Rows whose text starts with "=" are changed in place by the update; others are made anew.
  const update = (next: string[]) => (element: Element, index: number) => {
    if (!next[index]!.startsWith('=')) return false;
    element.textContent = next[index]!;
    return true;
  };
  it.each([
    ['every changed row, in place or anew', undefined, ['=A', 'b', 'C', '=D'], ['=A', 'b', 'C', '=D'], false],
    [
      'only the rows asked for; the others wait',
      { start: 2, end: 4 },
      ['=A', 'b', 'C', '=D'],
      ['a', 'b', 'C', '=D'],
      true,
    ],
  ])('%s', (_, only, next, shown, left) => {
    const { list, drawn, elements } = drawnList(['a', 'b', 'c', 'd']);
    expect(patchRowsInPlace(list, drawn, next.map(row), update(next), only)).toEqual({
      changed: true,
      anew: true,
      left,
    });
    expect(texts(list)).toEqual(shown);
    expect(drawn).toEqual(shown.map(row));
    // A row changed in place keeps its element; one made anew does not.
    expect(list.children[3]).toBe(elements[3]);
    expect(list.children[2]).not.toBe(elements[2]);
    expect(list.children[1]).toBe(elements[1]);
  });

  it('says no row was made anew when every changed row was changed in place', () => {
    const { list, drawn, elements } = drawnList(['a', 'b', 'c']);
    const next = ['a', '=B', '=C'];
    expect(patchRowsInPlace(list, drawn, next.map(row), update(next))).toEqual({
      changed: true,
      anew: false,
      left: false,
    });
    expect([...list.children]).toEqual(elements);
    expect(texts(list)).toEqual(next);
  });

  it('patches as patchRows does when the number of rows changes', () => {
    const { list, drawn } = drawnList(['a', 'b']);
    expect(patchRowsInPlace(list, drawn, ['a', 'x', 'b'].map(row), () => true)).toEqual({
      changed: true,
      anew: true,
      left: false,
    });
    expect(texts(list)).toEqual(['a', 'x', 'b']);
  });
});
