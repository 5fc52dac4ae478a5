// The unit converter dialog's markup, written into the page by the shell.
import { iconMarkup } from '../../shared/icons';
import { unitCategories, unitFieldText } from './unit-table';

const SWAP_ICON =
  '<svg class="icon" viewBox="0 0 24 24" aria-hidden="true" focusable="false">' +
  '<path d="M7 4v16m0 0-3-3m3 3 3-3M17 20V4m0 0-3 3m3-3 3 3"/></svg>';
const SEND_ICON =
  '<svg class="icon" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="M5 12h13m-5-5 5 5-5 5"/></svg>';

function categoryOptions(): string {
  return unitCategories.map((category) => `<option value="${category.id}">${category.label}</option>`).join('');
}

function unitSuggestions(): string {
  return unitCategories
    .flatMap((category) =>
      category.units.map(
        (unit) =>
          `<option value="${unitFieldText(unit)}" data-unit="${unit.name}" data-category="${category.id}"></option>`,
      ),
    )
    .join('');
}

/** The dialog `units-dialog`: category, the From and To cards, the formula and "Send to Calculator". */
export function unitConverterMarkup(): string {
  return `<dialog id="units-dialog" class="settings-dialog units-dialog" aria-labelledby="units-title">
  <header class="dialog-header">
    <div class="units-heading">
      <p class="units-section-label">Tools</p>
      <h2 id="units-title" class="dialog-title">Unit Converter</h2>
    </div>
    <button id="close-units" class="icon-button" type="button" aria-label="Close units" title="Close">${iconMarkup('close')}</button>
  </header>
  <div class="dialog-body units-body">
    <label class="units-category">
      <span class="units-field-label">Category</span>
      <span class="veloma-select"><select id="units-category" aria-label="Unit category">${categoryOptions()}</select>${iconMarkup('chevron')}</span>
    </label>
    <datalist id="units-datalist">${unitSuggestions()}</datalist>
    <section class="units-card" aria-labelledby="units-from-title">
      <h3 id="units-from-title" class="units-card-title">From</h3>
      <input id="units-from-input" class="input units-unit" type="text" list="units-datalist" aria-label="Convert from"
        value="Kilometres (km)" autocomplete="off" spellcheck="false">
      <input id="units-value" class="input units-amount" type="text" inputmode="decimal" aria-label="Amount" value="1"
        placeholder="0" autocomplete="off" spellcheck="false">
    </section>
    <button id="units-swap" class="icon-button units-swap" type="button" aria-label="Swap units" title="Swap units">${SWAP_ICON}</button>
    <section class="units-card" aria-labelledby="units-to-title">
      <h3 id="units-to-title" class="units-card-title">To</h3>
      <input id="units-to-input" class="input units-unit" type="text" list="units-datalist" aria-label="Convert to"
        value="Miles (mi)" autocomplete="off" spellcheck="false">
      <output id="units-result" class="units-result" aria-live="polite" for="units-value units-from-input units-to-input"></output>
    </section>
    <section class="units-formula" aria-label="Formula">
      <code id="units-expression" class="units-expression"></code>
      <p id="units-error" class="units-error"></p>
    </section>
  </div>
  <footer class="dialog-actions">
    <button id="units-insert" class="button button--primary" type="button" aria-describedby="units-error">${SEND_ICON}<span>Send to Calculator</span></button>
  </footer>
</dialog>`;
}
