// The Line-mode document between its canonical and display forms, converted line by line with
// each line remembered: a keystroke in a long document converts only the line it changed. Both
// conversions work within a line (a number never spans a line break), so joining the lines'
// results gives exactly the conversion of the whole text.
import { canonicalizeInput, localizeExpression, type EditingPreferences, type MappedText } from '../../shared/editing';

type Convert = (line: string, preferences: EditingPreferences) => MappedText;

/** A converted document: its text, and where each position of the source text went. */
export interface ConvertedDocument {
  text: string;
  /** The position in `text` of position `index` (0 to its length) of the source text. */
  position(index: number): number;
}

/** What a converter made last: the lines, their conversions and where each starts. */
interface Converted {
  text: string;
  parts: MappedText[];
  /** Where each line starts in the source and in the result. */
  sourceStarts: number[];
  resultStarts: number[];
  converted: ConvertedDocument;
}

/** The last line starting at or before `index`. */
function lineAt(starts: readonly number[], index: number): number {
  let low = 0;
  let high = starts.length - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if ((starts[middle] ?? 0) <= index) low = middle;
    else high = middle - 1;
  }
  return low;
}

function converted(text: string, parts: MappedText[], resultText: string): Converted {
  const sourceStarts: number[] = [];
  const resultStarts: number[] = [];
  let source = 0;
  let result = 0;
  for (const part of parts) {
    sourceStarts.push(source);
    resultStarts.push(result);
    // Each line but the last is followed by its line break, kept as it is.
    source += part.map.length;
    result += part.text.length + 1;
  }
  return {
    text,
    parts,
    sourceStarts,
    resultStarts,
    converted: {
      text: resultText,
      position(index) {
        const line = lineAt(sourceStarts, index);
        const part = parts[line]!;
        const offset = Math.max(0, index - (sourceStarts[line] ?? 0));
        return (resultStarts[line] ?? 0) + (part.map[Math.min(offset, part.map.length - 1)] ?? part.text.length);
      },
    },
  };
}

/**
 * Converts a whole document line by line, reusing the lines it converted before: the lines
 * before and after the span where the text differs from the last one's are taken as they were,
 * so a key in a long document converts its line and looks at no other.
 */
export function createLineConverter(
  convert: Convert,
): (text: string, preferences: EditingPreferences) => ConvertedDocument {
  let cache = new Map<string, MappedText>();
  let cachedFor: EditingPreferences | undefined;
  let last: Converted | undefined;
  const convertLine = (line: string, preferences: EditingPreferences): MappedText => {
    let part = cache.get(line);
    if (!part) {
      part = convert(line, preferences);
      cache.set(line, part);
    }
    return part;
  };
  return (text, preferences) => {
    if (preferences !== cachedFor) {
      cache = new Map();
      cachedFor = preferences;
      last = undefined;
    }
    if (last?.text === text) return last.converted;
    let head: MappedText[] = [];
    let tail: MappedText[] = [];
    let middle = text;
    let resultHead = '';
    let resultTail = '';
    if (last) {
      const old = last.text;
      const shorter = Math.min(old.length, text.length);
      let same = 0;
      while (same < shorter && old.charCodeAt(same) === text.charCodeAt(same)) same += 1;
      let sameEnd = 0;
      while (
        sameEnd < shorter - same &&
        old.charCodeAt(old.length - 1 - sameEnd) === text.charCodeAt(text.length - 1 - sameEnd)
      )
        sameEnd += 1;
      // Lines before `first` are the same, line breaks and all; so are the lines from `after` on,
      // and the line break before each.
      const first = lineAt(last.sourceStarts, same);
      let after = last.parts.length;
      while (after - 1 > first && (last.sourceStarts[after - 1] ?? 0) - 1 >= old.length - sameEnd) after -= 1;
      const from = last.sourceStarts[first] ?? 0;
      const to =
        after < last.parts.length ? text.length - (old.length - (last.sourceStarts[after] ?? 0) + 1) : text.length;
      head = last.parts.slice(0, first);
      tail = last.parts.slice(after);
      middle = text.slice(from, to);
      resultHead = last.converted.text.slice(0, last.resultStarts[first] ?? 0);
      resultTail = after < last.parts.length ? last.converted.text.slice((last.resultStarts[after] ?? 0) - 1) : '';
    }
    const changed = middle.split('\n').map((line) => convertLine(line, preferences));
    const parts = [...head, ...changed, ...tail];
    // The remembered lines are those of the text, with room for the lines recent keys made.
    if (cache.size > 2 * parts.length + 64) {
      const lines = text.split('\n');
      cache = new Map(lines.map((line, index) => [line, parts[index]!]));
    }
    last = converted(text, parts, resultHead + changed.map((part) => part.text).join('\n') + resultTail);
    return last.converted;
  };
}

/** The canonical form of a display text, white space kept. */
export const canonicalDocument = createLineConverter((line, preferences) => canonicalizeInput(line, preferences));

/** The display form of a canonical document. */
export const localizedDocument = createLineConverter((line, preferences) => localizeExpression(line, preferences));

/**
 * The same conversions for the part of the document the editor holds, with caches of their own:
 * converting the part and the whole document by turns would otherwise convert every line anew.
 */
export const canonicalPart = createLineConverter((line, preferences) => canonicalizeInput(line, preferences));
export const localizedPart = createLineConverter((line, preferences) => localizeExpression(line, preferences));
