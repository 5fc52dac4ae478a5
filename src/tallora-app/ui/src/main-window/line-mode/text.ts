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

/** Converts a whole document line by line, reusing the lines it converted last time. */
export function createLineConverter(
  convert: Convert,
): (text: string, preferences: EditingPreferences) => ConvertedDocument {
  let cache = new Map<string, MappedText>();
  let cachedFor: EditingPreferences | undefined;
  let last: { text: string; converted: ConvertedDocument } | undefined;
  return (text, preferences) => {
    if (preferences !== cachedFor) {
      cache = new Map();
      cachedFor = preferences;
      last = undefined;
    }
    if (last?.text === text) return last.converted;
    const next = new Map<string, MappedText>();
    const lines = text.split('\n');
    const parts: MappedText[] = [];
    // Where each line starts, in the source and in the result.
    const sourceStarts: number[] = [];
    const resultStarts: number[] = [];
    let source = 0;
    let result = 0;
    for (const line of lines) {
      const converted = next.get(line) ?? cache.get(line) ?? convert(line, preferences);
      next.set(line, converted);
      parts.push(converted);
      sourceStarts.push(source);
      resultStarts.push(result);
      // Each line but the last is followed by its line break, kept as it is.
      source += line.length + 1;
      result += converted.text.length + 1;
    }
    cache = next;
    const converted: ConvertedDocument = {
      text: parts.map((part) => part.text).join('\n'),
      position(index) {
        let low = 0;
        let high = sourceStarts.length - 1;
        while (low < high) {
          const middle = (low + high + 1) >> 1;
          if ((sourceStarts[middle] ?? 0) <= index) low = middle;
          else high = middle - 1;
        }
        const part = parts[low]!;
        const offset = Math.max(0, index - (sourceStarts[low] ?? 0));
        return (resultStarts[low] ?? 0) + (part.map[Math.min(offset, part.map.length - 1)] ?? part.text.length);
      },
    };
    last = { text, converted };
    return converted;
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
