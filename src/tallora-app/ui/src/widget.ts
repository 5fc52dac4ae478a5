// The widget's page.
import './styles/style.css';
import './styles/widget.css';
import { SHELL_FACES, whenFacesLoaded } from './shared/shell-faces';
import { startWidgetPage } from './widget/widget-page';

// Laid out before its embedded faces have loaded, the page would look up every family of the
// stacks the machine lacks.
void whenFacesLoaded(document.fonts, SHELL_FACES, 500).then(() => startWidgetPage(document));
