// The main window's page.
import './style';
import { startMainWindow } from './main-window';
import { SHELL_FACES, whenFacesLoaded } from './shell-faces';

void whenFacesLoaded(document.fonts, SHELL_FACES, 500).then(() => startMainWindow());
