// The main window's page.
import { endBooting } from './style';
import { resolveTheme, systemPrefersDark } from './theme';
import { bindKeyActivation, createFeedback } from './feedback';

const root = document.documentElement;
root.dataset.theme = resolveTheme('system', systemPrefersDark());

// Key sounds stay off until the preferences are known.
const feedback = createFeedback(() => ({ keySound: false }));
bindKeyActivation(document, feedback);

requestAnimationFrame(() => endBooting(root));
