// The main window's page.
import './styles/style.css';
import { startMainWindow } from './main-window/main-window';
import { SHELL_FACES, whenFacesLoaded } from './shared/shell-faces';

// The benchmarks split the page's start at these marks.
performance.mark('tallora-script');

void whenFacesLoaded(document.fonts, SHELL_FACES, 500).then(() => {
  performance.mark('tallora-faces');
  startMainWindow();
});
