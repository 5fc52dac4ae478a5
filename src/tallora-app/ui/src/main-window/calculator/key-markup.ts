// The markup of a row of keypad keys.
import { escapeHtml } from '../../shared/dom';
import { chordReservedActions, type KeypadKey } from '../../shared/keypad';

const stripMarkup = (label: string): string => label.replace(/<[^>]*>/g, '');

/** The markup of a row of key buttons. */
export function renderKeys(keys: readonly KeypadKey[], rowClass: string): string {
  return keys.map((key) => renderKey(key, rowClass)).join('');
}

function renderKey(key: KeypadKey, rowClass: string): string {
  const classes = [rowClass, key.className, key.area && `area-${key.area}`].filter(Boolean).join(' ');
  const attributes = [`type="button"`, `class="${escapeHtml(classes)}"`, `data-action="${escapeHtml(key.action)}"`];
  if (key.swipeUpAction) attributes.push(`data-swipe-up-action="${escapeHtml(key.swipeUpAction)}"`);
  if (key.swipeDownAction) attributes.push(`data-swipe-down-action="${escapeHtml(key.swipeDownAction)}"`);
  if (key.swipeDownAction && chordReservedActions.has(key.action)) attributes.push('data-chord-reserved="true"');
  if (key.hint) attributes.push(`title="${escapeHtml(key.hint)}"`);
  attributes.push(`aria-label="${escapeHtml(key.ariaLabel ?? stripMarkup(key.label))}"`);
  const echo =
    key.swipeUpLabel || key.swipeDownLabel ? `<span class="key-echo" aria-hidden="true">${key.label}</span>` : '';
  return (
    `<button ${attributes.join(' ')}>` +
    `<span class="swipe-label swipe-up">${key.swipeUpLabel ?? ''}</span>` +
    `<span class="key-label">${key.label}</span>` +
    `<span class="swipe-label swipe-down">${key.swipeDownLabel ?? ''}</span>` +
    echo +
    '</button>'
  );
}
