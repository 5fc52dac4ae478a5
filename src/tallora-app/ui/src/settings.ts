// The settings window's page.
import { endBooting } from './style';
import { resolveTheme, systemPrefersDark } from './theme';

const root = document.documentElement;
root.dataset.theme = resolveTheme('system', systemPrefersDark());
requestAnimationFrame(() => endBooting(root));
