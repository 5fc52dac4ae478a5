// Redrawing a long list of rows by replacing only the rows whose markup changed: laying out all
// of a 500-line document again costs far more than a frame, one row next to nothing.

/**
 * The HTML parser cuts a text longer than this into several text nodes. A line of a few hundred
 * thousand characters drawn so takes the layout seconds to wrap (tens of times what the same
 * text in one node takes), so the rows that may hold one are joined back.
 */
const PARSER_TEXT_LIMIT = 65_536;

/** Joins the text nodes that the parser split in the children of `container` from `start`, drawn from `rows`. */
function joinSplitTexts(container: Element, start: number, rows: readonly string[]): void {
  rows.forEach((row, index) => {
    if (row.length > PARSER_TEXT_LIMIT) container.children[start + index]?.normalize();
  });
}

/**
 * Makes `container`'s children the elements of `next`, one markup text per child, given the
 * markup it holds (`drawn`, which is updated). Only the run between the unchanged rows at the
 * start and at the end is replaced, so an edit, an inserted line or a removed one touches only
 * the rows around it. Answers whether anything changed.
 */
export function patchRows(container: Element, drawn: string[], next: readonly string[]): boolean {
  if (container.children.length !== drawn.length) {
    // Something else changed the rows: draw them all.
    container.innerHTML = next.join('');
    joinSplitTexts(container, 0, next);
    drawn.length = 0;
    for (const row of next) drawn.push(row);
    return true;
  }
  let start = 0;
  while (start < drawn.length && start < next.length && drawn[start] === next[start]) start += 1;
  let oldEnd = drawn.length;
  let newEnd = next.length;
  while (oldEnd > start && newEnd > start && drawn[oldEnd - 1] === next[newEnd - 1]) {
    oldEnd -= 1;
    newEnd -= 1;
  }
  if (start === oldEnd && start === newEnd) return false;
  for (let index = oldEnd - 1; index >= start; index -= 1) container.children[index]?.remove();
  const markup = next.slice(start, newEnd).join('');
  if (markup !== '') {
    const before = start > 0 ? container.children[start - 1] : undefined;
    if (before) before.insertAdjacentHTML('afterend', markup);
    else container.insertAdjacentHTML('afterbegin', markup);
    joinSplitTexts(container, start, next.slice(start, newEnd));
  }
  drawn.splice(start, oldEnd - start, ...next.slice(start, newEnd));
  return true;
}

/**
 * As `patchRows`, but when the rows keep their number each changed row is changed on its own,
 * and a row that `update` can change in place (answering true) keeps its element: an element
 * made anew is parsed and laid out from nothing. Only the rows in `only` are changed when it is
 * given; answers whether any row changed, whether any was made anew (or all were redrawn) and
 * whether changed rows outside `only` were left as they were drawn.
 */
export function patchRowsInPlace(
  container: Element,
  drawn: string[],
  next: readonly string[],
  update: (element: Element, index: number) => boolean,
  only?: { start: number; end: number },
): { changed: boolean; anew: boolean; left: boolean } {
  if (container.children.length !== drawn.length || drawn.length !== next.length) {
    const changed = patchRows(container, drawn, next);
    return { changed, anew: changed, left: false };
  }
  const start = Math.max(0, only?.start ?? 0);
  const end = Math.min(next.length, only?.end ?? next.length);
  let changed = false;
  let anew = false;
  let left = false;
  for (let index = 0; index < next.length; index += 1) {
    const markup = next[index]!;
    if (drawn[index] === markup) continue;
    if (index < start || index >= end) {
      left = true;
      continue;
    }
    changed = true;
    drawn[index] = markup;
    const element = container.children[index]!;
    if (update(element, index)) continue;
    anew = true;
    element.insertAdjacentHTML('afterend', markup);
    element.remove();
    joinSplitTexts(container, index, [markup]);
  }
  return { changed, anew, left };
}
