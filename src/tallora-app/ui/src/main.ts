// The main window's page.
import { endBooting } from './style';
import { resolveTheme, systemPrefersDark } from './theme';
import { bindKeyActivation, createFeedback } from './feedback';

const root = document.documentElement;
root.dataset.theme = resolveTheme('system', systemPrefersDark());

// Key sounds stay off until the preferences are known.
const feedback = createFeedback(() => ({ keySound: false }));
bindKeyActivation(document, feedback);

/** Resolves once the first layout is final. A hidden document gets no animation frames. */
function firstLayoutDone(): Promise<void> {
  if (document.hidden) {
    void root.offsetHeight;
    return new Promise((resolve) => setTimeout(resolve, 0));
  }
  return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve())));
}

void firstLayoutDone().then(() => {
  endBooting(root);
  // The native side shows the window now instead of waiting for its fallback.
  window.__TALLORA__?.invoke('frontend_ready').catch(() => undefined);
});
