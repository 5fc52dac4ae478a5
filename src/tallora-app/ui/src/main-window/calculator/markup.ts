// The calculator panel's markup: badges, expression card, error line, result card and keys.
import { iconMarkup } from '../../shared/icons';
import { mainKeys, memoryKeys, phoneFunctionKeys, phoneUtilityKeys, scientificKeys } from '../../shared/keypad';
import { renderKeys } from './key-markup';

function row(className: string, label: string, keys: string): string {
  return `<div class="${className}" role="group" aria-label="${label}">${keys}</div>`;
}

export function calculatorMarkup(): string {
  return `<section class="calculator" data-panel="keys" aria-label="Calculator">
  <div class="display-stack">
    <div id="display-ambient-bar" class="display-ambient-bar" role="group" aria-label="Calculation mode indicators">
      <span id="ambient-angle" class="ambient-badge" title="Angle unit">DEG</span>
      <span id="ambient-complex" class="ambient-badge" title="Complex mode" hidden>CMPLX</span>
      <span id="ambient-precision" class="ambient-badge" title="Calculation precision">EXACT</span>
      <span id="ambient-memory" class="ambient-badge" title="Memory holds a value. mr recalls it, mc clears it." hidden>M</span>
    </div>
    <div class="expression-card" data-committed="false">
      <div id="expression-field" class="expression-field">
        <div id="expression-echo" class="expression-echo expression-text" aria-hidden="true" data-placeholder="Start calculating"></div>
        <textarea id="expression" class="expression-input expression-text" rows="1" wrap="soft" autocomplete="off"
          autocapitalize="off" autocorrect="off" spellcheck="false" inputmode="none" placeholder="Start calculating"
          aria-label="Expression" aria-describedby="error-message"></textarea>
      </div>
    </div>
    <div id="swipe-banner" class="swipe-banner" aria-hidden="true"><span class="swipe-banner-arrow"></span><span class="swipe-banner-label"></span></div>
    <div id="error-container" class="error-container" data-visible="false">
      <p id="error-message" class="error-message" role="alert"></p>
      <button type="button" id="error-recovery-chip" class="recovery-chip" aria-label="Apply suggestion" hidden></button>
    </div>
    <div class="result-card">
      <output id="result" class="result" data-state="idle" aria-live="off">0</output>
      <button type="button" id="copy-result" class="icon-button copy-result" aria-label="Copy result" title="Copy result">${iconMarkup('copy')}</button>
    </div>
  </div>
  <div class="pad-stack">
    ${row('memory-row', 'Memory and edit controls', renderKeys(memoryKeys, 'pad-key'))}
    ${row('phone-utility-row', 'Edit controls', renderKeys(phoneUtilityKeys, 'pad-key'))}
    ${row('phone-function-row', 'Function shortcuts', renderKeys(phoneFunctionKeys, 'pad-key function'))}
    ${row('keypad', 'Calculator keypad', renderKeys(mainKeys, 'key'))}
    <div class="scientific-drawer" role="group" aria-label="Scientific controls">
      <button type="button" id="complex-mode" class="quiet-control complex-switch" aria-pressed="false" data-press>Complex</button>
      ${renderKeys(scientificKeys, 'quiet-control')}
    </div>
  </div>
</section>`;
}
