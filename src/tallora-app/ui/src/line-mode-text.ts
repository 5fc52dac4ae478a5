// The Line-mode document between its canonical and display forms, converted line by line with
// each line remembered: a keystroke in a long document converts only the line it changed. Both
// conversions work within a line (a number never spans a line break), so joining the lines'
// results gives exactly the conversion of the whole text.
import { canonicalizeInput, localizeExpression, type EditingPreferences, type MappedText } from './editing';

type Convert = (line: string, preferences: EditingPreferences) => MappedText;

/** Converts a whole document line by line, reusing the lines it converted last time. */
export function createLineConverter(convert: Convert): (text: string, preferences: EditingPreferences) => MappedText {
  let cache = new Map<string, MappedText>();
  let cachedFor: EditingPreferences | undefined;
  let last: { text: string; converted: MappedText } | undefined;
  return (text, preferences) => {
    if (preferences !== cachedFor) {
      cache = new Map();
      cachedFor = preferences;
      last = undefined;
    }
    if (last?.text === text) return last.converted;
    const next = new Map<string, MappedText>();
    let out = '';
    const map: number[] = [];
    const lines = text.split('\n');
    lines.forEach((line, index) => {
      const converted = next.get(line) ?? cache.get(line) ?? convert(line, preferences);
      next.set(line, converted);
      if (index > 0) {
        // The line break before this line.
        map.push(out.length);
        out += '\n';
      }
      const base = out.length;
      // Each line's last entry (its end) is the next line's break, pushed above.
      for (let at = 0; at < converted.map.length - 1; at += 1) map.push(base + (converted.map[at] ?? 0));
      out += converted.text;
    });
    map.push(out.length);
    cache = next;
    last = { text, converted: { text: out, map } };
    return last.converted;
  };
}

/** The canonical form of a display text, white space kept. */
export const canonicalDocument = createLineConverter((line, preferences) => canonicalizeInput(line, preferences));

/** The display form of a canonical document. */
export const localizedDocument = createLineConverter((line, preferences) => localizeExpression(line, preferences));
