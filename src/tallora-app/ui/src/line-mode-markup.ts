// The Line-mode panel's markup, written into the page by the shell.

const HINT =
  'Write one calculation per line. Name a value with an equals sign, for example total = 12 + 8, ' +
  'then reuse the name or ans on later lines. Lines starting with a number sign are notes.';

const COPY_ICON =
  '<svg class="icon" viewBox="0 0 24 24" aria-hidden="true" focusable="false">' +
  '<rect x="9" y="9" width="11" height="11" rx="2"/><path d="M5 15V6a2 2 0 0 1 2-2h9"/></svg>';
const CHEVRON_ICON =
  '<svg class="icon variables-chevron" viewBox="0 0 24 24" aria-hidden="true" focusable="false">' +
  '<path d="m6 9 6 6 6-6"/></svg>';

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
    <div class="line-gutter"><ol id="line-gutter" class="line-gutter-track"></ol></div>
  </div>
  <div id="line-error-container" class="line-error-container">
    <p id="line-error" class="line-error" role="alert"></p>
    <button id="line-recovery-chip" class="recovery-chip" type="button" hidden>Apply line suggestion</button>
  </div>
  <div id="line-result-bar" class="line-result-bar">
    <p id="line-result-text" class="line-result-text"></p>
    <button id="line-status-copy" class="icon-button line-status-copy" type="button" aria-label="Copy line result"
      title="Copy line result" hidden>${COPY_ICON}</button>
  </div>
  <div class="variables-strip">
    <button id="variables-handle" class="variables-handle" type="button" aria-expanded="false"
      aria-controls="variables-list"><span id="variables-count" class="variables-count" data-empty="">No variables defined</span>${CHEVRON_ICON}</button>
    <div id="variables-list" class="variables-list"></div>
  </div>
  <p id="line-hint" class="visually-hidden">${HINT}</p>
</section>`;
}
