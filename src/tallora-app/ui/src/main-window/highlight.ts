// Syntax colouring of expressions and Line-mode documents: names become spans whose classes the
// style sheet colours. Shared by the calculator's echo and Line mode.
import { unitNames } from './unit-converter/unit-table';

/** The class a name is coloured with. */
export type TokenClass = 'fn' | 'const' | 'unit' | 'var';

const FUNCTIONS: ReadonlySet<string> = new Set([
  'sqrt',
  'sin',
  'cos',
  'tan',
  'asin',
  'acos',
  'atan',
  'exp',
  'ln',
  'log',
  'abs',
  'approx',
]);
const BUILT_IN_CONSTANTS = ['pi', 'e', 'i'];
const UNITS: ReadonlySet<string> = new Set(['to', ...unitNames]);
const LINE_VARIABLE = /^line[0-9]+$/;

/** Grows with the identifiers of the constants catalog once the page has it. */
const constants = new Set<string>(BUILT_IN_CONSTANTS);
/** Raised whenever the vocabulary grows, so remembered markup is made again. */
let vocabulary = 0;

/** Colours the catalog's identifiers as constants from now on. */
export function learnConstantIdentifiers(identifiers: Iterable<string>): void {
  for (const identifier of identifiers) constants.add(identifier);
  vocabulary += 1;
}

/** The class of `name`: functions, then constants, units, and variables (`ans`, line1, and `names`). */
export function tokenClass(name: string, names: ReadonlySet<string>): TokenClass | undefined {
  if (FUNCTIONS.has(name)) return 'fn';
  if (constants.has(name)) return 'const';
  if (UNITS.has(name)) return 'unit';
  if (name === 'ans' || LINE_VARIABLE.test(name) || names.has(name)) return 'var';
  return undefined;
}

const NAME_START = /[A-Za-z_]/;
const NAME_PART = /[A-Za-z0-9_]/;
const DIGIT = /[0-9]/;

function escapeText(text: string): string {
  return text.replace(/[&<>]/g, (c) => (c === '&' ? '&amp;' : c === '<' ? '&lt;' : '&gt;'));
}

/** The end of a number's exponent ("e", a sign, digits) starting at `at`, or `at` when there is none. */
function exponentEnd(text: string, at: number): number {
  if (text[at] !== 'e' && text[at] !== 'E') return at;
  let end = at + 1;
  if (text[end] === '+' || text[end] === '-') end += 1;
  while (end < text.length && DIGIT.test(text[end] ?? '')) end += 1;
  return end;
}

/** Markup of `text` with every classed name in a span "tok tok-{class}"; everything else escaped. */
export function highlightExpression(text: string, names: ReadonlySet<string> = new Set()): string {
  let markup = '';
  let at = 0;
  while (at < text.length) {
    const c = text[at] ?? '';
    if (DIGIT.test(c)) {
      // A letter e right after digits is the number's exponent, as the tokenizer reads it (1e3).
      let end = at + 1;
      while (end < text.length && DIGIT.test(text[end] ?? '')) end += 1;
      end = exponentEnd(text, end);
      markup += escapeText(text.slice(at, end));
      at = end;
    } else if (NAME_START.test(c)) {
      let end = at + 1;
      while (end < text.length && NAME_PART.test(text[end] ?? '')) end += 1;
      const name = text.slice(at, end);
      const kind = tokenClass(name, names);
      markup += kind ? `<span class="tok tok-${kind}">${name}</span>` : name;
      at = end;
    } else {
      markup += escapeText(c);
      at += 1;
    }
  }
  return markup;
}

/** Whether a line is a note: its text starts with "#" after white space. */
function isNoteLine(line: string): boolean {
  return line.trimStart().startsWith('#');
}

const ASSIGNMENT = /^\s*([A-Za-z_][A-Za-z0-9_]*)\s*=(?!=)/;

/** The names a document assigns, so they are coloured as variables before any result arrives. */
export function documentVariableNames(document: string): Set<string> {
  const names = new Set<string>();
  for (const line of document.split('\n')) {
    const name = assignedName(line);
    if (name !== undefined) names.add(name);
  }
  return names;
}

const noNames: ReadonlySet<string> = new Set();

/** The variable a line assigns, if any. */
function assignedName(line: string): string | undefined {
  if (isNoteLine(line)) return undefined;
  const name = ASSIGNMENT.exec(line)?.[1];
  return name !== undefined && tokenClass(name, noNames) === undefined ? name : undefined;
}

function highlightLine(line: string, names: ReadonlySet<string>): string {
  return isNoteLine(line) ? `<span class="tok tok-note">${escapeText(line)}</span>` : highlightExpression(line, names);
}

/** One markup text per document line: notes in one note span, other lines highlighted. */
export function highlightDocumentLines(document: string, names: ReadonlySet<string>): string[] {
  const known = new Set([...names, ...documentVariableNames(document)]);
  return document.split('\n').map((line) => highlightLine(line, known));
}

/**
 * `highlightDocumentLines` that remembers each line's markup while the names and the vocabulary
 * stay the same, so that an edit highlights only the lines it changed, and the names each line
 * assigns, so that it reads only those lines for the names the document defines.
 */
export function createDocumentHighlighter(): (document: string, names: ReadonlySet<string>) => string[] {
  let cache = new Map<string, string>();
  let cachedFor = '';
  let last:
    | {
        document: string;
        names: string;
        texts: string[];
        lines: string[];
        /** The name each line assigns, and how many lines assign each, for `vocabulary`. */
        assigned: (string | undefined)[];
        counts: Map<string, number>;
        vocabulary: number;
      }
    | undefined;
  return (document, names) => {
    const given = `${vocabulary}\n${[...names].sort().join(' ')}`;
    if (last?.document === document && last.names === given) return last.lines;
    const texts = document.split('\n');
    // The lines from `first` to `after` (`oldAfter` in the last document) are the ones that differ.
    let first = 0;
    let after = texts.length;
    let oldAfter = 0;
    let assigned: (string | undefined)[];
    let counts: Map<string, number>;
    const count = (name: string | undefined, by: number): void => {
      if (name !== undefined) counts.set(name, (counts.get(name) ?? 0) + by);
    };
    if (last && last.vocabulary === vocabulary) {
      const old = last.texts;
      oldAfter = old.length;
      const shorter = Math.min(old.length, texts.length);
      while (first < shorter && old[first] === texts[first]) first += 1;
      while (after > first && oldAfter > first && old[oldAfter - 1] === texts[after - 1]) {
        after -= 1;
        oldAfter -= 1;
      }
      counts = new Map(last.counts);
      for (let index = first; index < oldAfter; index += 1) count(last.assigned[index], -1);
      const middle = texts.slice(first, after).map(assignedName);
      for (const name of middle) count(name, 1);
      assigned = [...last.assigned.slice(0, first), ...middle, ...last.assigned.slice(oldAfter)];
    } else {
      counts = new Map();
      assigned = texts.map(assignedName);
      for (const name of assigned) count(name, 1);
    }
    const defined = [...counts].filter(([, lines]) => lines > 0).map(([name]) => name);
    const known = new Set([...names, ...defined]);
    const key = `${vocabulary}\n${[...known].sort().join(' ')}`;
    let lines: string[];
    if (key === cachedFor && last) {
      // Only the lines that differ are looked up; the others keep their markup.
      const middle = texts.slice(first, after).map((line) => {
        let markup = cache.get(line);
        if (markup === undefined) {
          markup = highlightLine(line, known);
          cache.set(line, markup);
        }
        return markup;
      });
      lines = [...last.lines.slice(0, first), ...middle, ...last.lines.slice(oldAfter)];
      // The remembered lines are those of the document, with room for the lines recent keys made.
      if (cache.size > 2 * texts.length + 64) cache = new Map(texts.map((line, index) => [line, lines[index]!]));
    } else {
      if (key !== cachedFor) {
        cache = new Map();
        cachedFor = key;
      }
      const next = new Map<string, string>();
      lines = texts.map((line) => {
        const markup = next.get(line) ?? cache.get(line) ?? highlightLine(line, known);
        next.set(line, markup);
        return markup;
      });
      cache = next;
    }
    for (const [name, lines] of counts) if (lines <= 0) counts.delete(name);
    last = { document, names: given, texts, lines, assigned, counts, vocabulary };
    return lines;
  };
}

/** Markup of a whole document, one line per document line. */
export function highlightDocument(document: string, names: ReadonlySet<string>): string {
  return highlightDocumentLines(document, names).join('\n');
}
