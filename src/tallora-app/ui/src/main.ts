// The main window's page.
import './styles/style.css';
import { startMainWindow } from './main-window/main-window';
import { SHELL_FACES, whenFacesLoaded } from './shared/shell-faces';

void whenFacesLoaded(document.fonts, SHELL_FACES, 500).then(() => startMainWindow());
