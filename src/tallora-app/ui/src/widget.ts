// The widget's page.
import './style';
import './styles/widget.css';
import { startWidgetPage } from './widget-page';

startWidgetPage(document);
