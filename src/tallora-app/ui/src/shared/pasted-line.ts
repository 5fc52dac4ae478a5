// What a paste into a one-line editor (the calculator's, the widget's) may put there. Those
// editors drop every blank, line breaks included, so pasted lines ran together: 1+2 and 3+4 on
// two lines became 1+23+4. Blank lines around the text go; text that still spans lines is refused.

/** What the editor says when it refuses a paste of several lines. */
export const ONE_LINE_ONLY = 'This field takes one line; Line mode takes several.';

/** A paste as a one-line editor takes it: the one line to insert, or a refusal. */
export type PastedLine = { kind: 'line'; text: string } | { kind: 'several-lines' };

const LINE_BREAK = /\r\n|[\n\r\v\f\u0085\u2028\u2029]/;

const isBlank = (line: string): boolean => line.trim() === '';

/** The line a pasted text gives, once blank lines before and after it are dropped. */
export function pastedLine(text: string): PastedLine {
  const lines = text.split(LINE_BREAK);
  let first = 0;
  let last = lines.length - 1;
  while (first <= last && isBlank(lines[first]!)) first += 1;
  while (last > first && isBlank(lines[last]!)) last -= 1;
  if (last > first) return { kind: 'several-lines' };
  return { kind: 'line', text: first === last ? lines[first]! : '' };
}
