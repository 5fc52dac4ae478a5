// The Line-mode panel's markup, written into the page by the shell, and its redrawn parts.
import { iconMarkup } from '../../shared/icons';
import { escapeHtml } from '../../shared/dom';
import type { LineResult } from '../../shared/native/records';
import type { CopyPolicy } from '../../shared/preferences-model';
import { isNoteOrBlankLine, valueCopyText } from './document';

const HINT =
  'Write one calculation per line. Name a value with an equals sign, for example total = 12 + 8, ' +
  'then reuse the name or ans on later lines. Lines starting with a number sign are notes.';

/** The panel shown in the "line" mode: document and gutter, error, result bar, variables, hint. */
export function lineModeMarkup(): string {
  return `<section class="line-panel" data-panel="line" aria-label="Line calculator">
  <div class="line-document">
    <div id="line-field" class="line-field">
      <div class="line-layers">
        <div id="line-echo" class="line-echo line-text" aria-hidden="true"></div>
        <textarea id="line-input" class="line-input line-text" spellcheck="false" autocomplete="off"
          autocapitalize="off" autocorrect="off" wrap="soft" aria-label="Calculation lines"
          aria-describedby="line-hint line-error"></textarea>
      </div>
    </div>
    <div class="line-gutter"><ol class="line-gutter-track line-gutter-probe" aria-hidden="true"></ol><ol id="line-gutter" class="line-gutter-track"></ol></div>
  </div>
  <div id="line-error-container" class="line-error-container" data-visible="false">
    <p id="line-error" class="line-error" role="alert"></p>
    <button id="line-recovery-chip" class="recovery-chip" type="button" hidden>Apply line suggestion</button>
  </div>
  <div id="line-result-bar" class="line-result-bar">
    <p id="line-result-text" class="line-result-text"></p>
    <button id="line-status-copy" class="icon-button line-status-copy" type="button" aria-label="Copy line result"
      title="Copy line result" hidden>${iconMarkup('copy')}</button>
  </div>
  <div class="variables-strip">
    <button id="variables-handle" class="variables-handle" type="button" aria-expanded="false"
      aria-controls="variables-list"><span id="variables-count" class="variables-count" data-empty="">No variables defined</span>${iconMarkup('chevron', 'variables-chevron')}</button>
    <div id="variables-list" class="variables-list"></div>
  </div>
  <p id="line-hint" class="visually-hidden">${HINT}</p>
</section>`;
}

/** One gutter cell: empty for notes and lines without a value, a flag for an error, else the value. */
export function gutterCell(
  line: string,
  result: LineResult | undefined,
  index: number,
  copyPolicy: CopyPolicy,
): string {
  const number = index + 1;
  if (isNoteOrBlankLine(line)) return '<li class="line-cell is-note"></li>';
  if (result?.error != null) {
    return `<li class="line-cell is-error">${iconMarkup('alert', 'line-flag')}<span class="visually-hidden">Line ${number} could not be calculated</span></li>`;
  }
  const value = result?.value;
  if (value == null) return '<li class="line-cell"></li>';
  const displayed = escapeHtml(value.displayed_text);
  const assigned = result?.assigned == null ? '' : `<span class="line-assigned">${escapeHtml(result.assigned)}</span> `;
  return (
    `<li class="line-cell"><button class="line-value" type="button" tabindex="-1" ` +
    `data-value="${escapeHtml(valueCopyText(value, copyPolicy))}" aria-label="${escapeHtml(valueCellLabel(index, value.displayed_text))}">` +
    `${assigned}<span class="line-displayed">${displayed}</span></button></li>`
  );
}

/** The label of line `index`'s result button. */
export function valueCellLabel(index: number, displayed: string): string {
  return `Line ${index + 1} result ${displayed}. Activate to copy.`;
}

/** The gutter: one cell per document line. */
export function gutterCells(
  lines: readonly string[],
  results: readonly LineResult[],
  copyPolicy: CopyPolicy,
): string[] {
  return lines.map((line, index) => gutterCell(line, results[index], index, copyPolicy));
}

/**
 * The cells of the results that are likely the widest, by their text's length: the gutter takes
 * the width of the widest of them, measured without laying out every cell.
 */
export function widestCells(cells: readonly string[], results: readonly LineResult[], count = 8): string[] {
  const lengths = results.map((result, index) =>
    cells[index] === undefined || result.value == null
      ? -1
      : result.value.displayed_text.length + (result.assigned == null ? 0 : result.assigned.length + 1),
  );
  const order = lengths.map((_, index) => index).filter((index) => (lengths[index] ?? -1) >= 0);
  order.sort((a, b) => (lengths[b] ?? 0) - (lengths[a] ?? 0) || a - b);
  return order.slice(0, count).map((index) => cells[index]!);
}

/** "No variables defined", "1 Variable defined", "3 Variables defined". */
export function variablesCountText(count: number): string {
  if (count === 0) return 'No variables defined';
  return `${count} Variable${count === 1 ? '' : 's'} defined`;
}

/** One chip per defined variable, inserting its name when pressed. */
export function variablesMarkup(variables: ReadonlyMap<string, string>): string {
  return [...variables]
    .map(([name, value]) => {
      const n = escapeHtml(name);
      return (
        `<button class="variable-chip" type="button" data-variable-name="${n}" title="Insert ${n}">` +
        `<span class="variable-name">${n}</span><span class="variable-value">${escapeHtml(value)}</span></button>`
      );
    })
    .join('');
}
