// Redrawing a long list of rows by replacing only the rows whose markup changed: laying out all
// of a 500-line document again costs far more than a frame, one row next to nothing.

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
  }
  drawn.splice(start, oldEnd - start, ...next.slice(start, newEnd));
  return true;
}
