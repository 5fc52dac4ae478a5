// The unit converter dialog: builds a conversion from its fields, has the native side evaluate
// it, and sends it to the calculator or to the Line-mode document.
import { restartAnimation } from '../calculator/animation';
import { canonicalizeInput, localizeExpression } from '../../shared/editing';
import { requireElement } from '../../shared/dom';
import { describeError } from '../../shared/native/failures';
import { evaluateExpression } from '../../shared/native/ipc';
import { appendDocumentLine } from '../line-mode/document';
import { evaluateDocumentNow, focusLineEnd } from '../line-mode/line-mode';
import { setDocument, state, updateState } from '../../shared/store';
import { keepFocusOffControls, takesText } from '../pointer-focus';
import { categoryFields, conversionExpression, reconcileUnits } from './model';
import { unitFromText } from './unit-table';
import { pageSignal } from '../../shared/page-signal';

export { unitConverterMarkup } from './markup';
export { unitCategoryOf, unitFromText } from './unit-table';
export { conversionExpression } from './model';

const NO_RESULT = '—';

/** What the converter needs from the calculator panel. */
export interface UnitConverterHost {
  /**
   * Makes `expression` the calculator's expression (committed state dropped, error cleared),
   * focuses its field at the end and runs a non-immediate preview.
   */
  sendToCalculator(expression: string): void;
}

interface Elements {
  dialog: HTMLDialogElement;
  category: HTMLSelectElement;
  from: HTMLInputElement;
  to: HTMLInputElement;
  amount: HTMLInputElement;
  result: HTMLOutputElement;
  expression: HTMLElement;
  error: HTMLElement;
  insert: HTMLButtonElement;
}

let elements: Elements | undefined;
let host: UnitConverterHost | undefined;
let sequence = 0;
let opener: Element | null = null;

/** Opens the dialog with the focus on the amount and converts what its fields hold. */
export function openUnitConverter(): void {
  if (!elements) return;
  const { dialog, amount } = elements;
  opener = dialog.ownerDocument.activeElement;
  if (!dialog.open) dialog.showModal();
  amount.focus();
  refreshUnitConverter();
}

/** Normalises the amount to the locale's form, keeping its caret on its character; answers it canonical. */
function normalizeAmount(amount: HTMLInputElement): string {
  const preferences = state.preferences;
  const canonical = canonicalizeInput(amount.value, preferences, { stripSpaces: true });
  const display = localizeExpression(canonical.text, preferences);
  if (display.text !== amount.value) {
    const focused = amount.ownerDocument.activeElement === amount;
    const caret = canonical.map[amount.selectionStart ?? amount.value.length] ?? canonical.text.length;
    amount.value = display.text;
    if (focused) {
      const at = display.map[caret] ?? display.text.length;
      amount.setSelectionRange(at, at);
    }
  }
  return canonical.text;
}

function showOutcome(result: string, error: string): void {
  if (!elements) return;
  elements.result.textContent = result;
  elements.error.textContent = error;
}

/** Converts what the fields hold; nothing while the dialog is closed. */
export function refreshUnitConverter(): void {
  if (!elements?.dialog.open) return;
  const { from, to, category, amount, expression, insert } = elements;
  const reconciled = reconcileUnits(from.value, to.value);
  if (reconciled) {
    if (to.value !== reconciled.to) to.value = reconciled.to;
    category.value = reconciled.categoryId;
  }
  const canonicalAmount = normalizeAmount(amount);
  const source = unitFromText(from.value);
  const target = unitFromText(to.value);
  // An answer still on its way belongs to fields that are gone.
  sequence += 1;
  const mine = sequence;
  if (source === undefined || target === undefined) {
    // The formula line keeps the last conversion; Send stays shut while it is not the fields'.
    insert.disabled = true;
    showOutcome(NO_RESULT, 'Unknown unit');
    return;
  }
  const text = conversionExpression(canonicalAmount, source, target);
  expression.textContent = text;
  insert.disabled = false;
  // A conversion is shown as the engine formats it on its own, and never becomes `ans`.
  const preferences = { ...state.preferences, outputFormat: 'automatic' as const };
  evaluateExpression(text, preferences, undefined, false).then(
    (answer) => {
      if (mine === sequence) showOutcome(answer.displayed_text, '');
    },
    (failure: unknown) => {
      if (mine === sequence) showOutcome(NO_RESULT, describeError(failure));
    },
  );
}

/** Plays the editor's flash on the box that took the expression. */
function flash(element: Element | null): void {
  if (element instanceof HTMLElement) restartAnimation(element, 'is-flash');
}

function sendExpression(): void {
  if (!elements) return;
  const text = elements.expression.textContent ?? '';
  if (text === '' || elements.insert.disabled) return;
  // The focus goes to the editor that receives the expression, not back to the opener.
  opener = null;
  elements.dialog.close();
  const page = elements.dialog.ownerDocument;
  if (state.preferences.mode === 'line') {
    setDocument(appendDocumentLine(state.document, text));
    void evaluateDocumentNow();
    focusLineEnd();
    flash(page.getElementById('line-field'));
  } else {
    host?.sendToCalculator(text);
    flash(page.getElementById('expression-field')?.closest('.expression-card') ?? null);
  }
  updateState({ status: `Sent ${text}` });
}

/** Binds the dialog's fields and buttons; `calculator` takes expressions sent outside Line mode. */
export function initUnitConverter(calculator: UnitConverterHost, page: Document = document): void {
  const signal = pageSignal();
  host = calculator;
  const els: Elements = {
    dialog: requireElement<HTMLDialogElement>('units-dialog', page),
    category: requireElement<HTMLSelectElement>('units-category', page),
    from: requireElement<HTMLInputElement>('units-from-input', page),
    to: requireElement<HTMLInputElement>('units-to-input', page),
    amount: requireElement<HTMLInputElement>('units-value', page),
    result: requireElement<HTMLOutputElement>('units-result', page),
    expression: requireElement('units-expression', page),
    error: requireElement('units-error', page),
    insert: requireElement<HTMLButtonElement>('units-insert', page),
  };
  elements = els;
  for (const field of [els.amount, els.from, els.to]) {
    field.addEventListener('input', refreshUnitConverter, { signal });
    field.addEventListener('change', refreshUnitConverter, { signal });
  }
  els.category.addEventListener(
    'change',
    () => {
      const fields = categoryFields(els.category.value);
      if (!fields) return;
      els.from.value = fields.from;
      els.to.value = fields.to;
      refreshUnitConverter();
    },
    { signal },
  );
  requireElement('units-swap', page).addEventListener(
    'click',
    () => {
      [els.from.value, els.to.value] = [els.to.value, els.from.value];
      refreshUnitConverter();
    },
    { signal },
  );
  // Swap leaves the keys in the field that had them.
  keepFocusOffControls(els.dialog, {
    control: (target) => target.closest('#units-swap'),
    afterActivation: () => {
      if (!takesText(page.activeElement)) els.amount.focus();
    },
  });
  requireElement('close-units', page).addEventListener('click', () => els.dialog.close(), { signal });
  els.dialog.addEventListener(
    'close',
    () => {
      if (opener instanceof HTMLElement && opener.isConnected) opener.focus();
      opener = null;
    },
    { signal },
  );
  els.insert.addEventListener('click', sendExpression, { signal });
}
