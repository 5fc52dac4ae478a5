// The widget's page.
import './style';
import './styles/widget.css';
import { bindKeyActivation, createFeedback } from './feedback';

// Key sounds stay off until the preferences are known.
const feedback = createFeedback(() => ({ keySound: false }));
bindKeyActivation(document, feedback);
