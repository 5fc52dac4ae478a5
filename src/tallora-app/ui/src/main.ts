// The main window's page.
import './style';
import { startMainWindow } from './main-window';

startMainWindow();
