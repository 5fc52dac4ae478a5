// The keypad's keys: every on-screen key with its label, action and the alternates reached by
// swiping or by a modifier chord.
import { iconMarkup } from './icons';

/** One on-screen key. */
export interface KeypadKey {
  /** What the key shows; may hold a little markup. */
  label: string;
  /** The action id the key sends. */
  action: string;
  /** Extra style classes. */
  className?: string;
  /** Accessible name; the label without its markup when absent. */
  ariaLabel?: string;
  /** The key's cell in the main keypad grid. */
  area?: string;
  /** Glyph and action of the upward swipe and of the Alt chord. */
  swipeUpLabel?: string;
  swipeUpAction?: string;
  /** Glyph and action of the downward swipe and of the Ctrl (⌘) chord. */
  swipeDownLabel?: string;
  swipeDownAction?: string;
  /** Tooltip text. */
  hint?: string;
}

const NUMBER = 'number';
const OPERATOR = 'operator';
const FUNCTION = 'compact function';

const SQUARE_LABEL = 'x<sup>2</sup>';
const POWER_LABEL = 'x<sup>y</sup>';
const BACKSPACE_LABEL = iconMarkup('backspace');
const ALL_CLEAR_HINT = 'All clear: input, answer and memory. History is kept.';

const digit = (action: string, up?: [string, string], down?: [string, string]): KeypadKey => ({
  label: action,
  action,
  className: NUMBER,
  area: `k${action}`,
  ...(up && { swipeUpLabel: up[0], swipeUpAction: up[1] }),
  ...(down && { swipeDownLabel: down[0], swipeDownAction: down[1] }),
});

/** The main keypad, in grid order. */
export const mainKeys: readonly KeypadKey[] = [
  digit('7', ['sin', 'sin('], ['asin', 'asin(']),
  digit('8', ['cos', 'cos('], ['acos', 'acos(']),
  digit('9', ['tan', 'tan('], ['atan', 'atan(']),
  { label: '÷', action: '/', className: OPERATOR, area: 'kdiv', ariaLabel: 'Divide' },
  { label: '√', action: 'sqrt(', className: FUNCTION, area: 'ksqrt', ariaLabel: 'Square root' },
  { label: 'π', action: 'pi', className: FUNCTION, area: 'kpi', ariaLabel: 'Pi' },
  digit('4', ['ln', 'ln('], ['e<sup>x</sup>', 'exp(']),
  digit('5', ['log', 'log('], ['10<sup>x</sup>', '10^']),
  digit('6', ['e', 'e'], ['i', 'i']),
  { label: '×', action: '*', className: OPERATOR, area: 'kmul', ariaLabel: 'Multiply' },
  { label: SQUARE_LABEL, action: 'square', className: FUNCTION, area: 'ksqr', ariaLabel: 'Square' },
  { label: POWER_LABEL, action: '^', className: FUNCTION, area: 'kpow', ariaLabel: 'Power' },
  digit('1', ['(', '('], ['m', 'm']),
  digit('2', [')', ')'], ['s', 's']),
  digit('3', ['%', 'percent'], ['kg', 'kg']),
  { label: '\u2212', action: '-', className: OPERATOR, area: 'ksub', ariaLabel: 'Subtract' },
  { label: 'log', action: 'log(', className: FUNCTION, area: 'klog' },
  { label: 'ln', action: 'ln(', className: FUNCTION, area: 'kln' },
  digit('0', ['00', '00'], ['000', '000']),
  { label: '.', action: '.', className: NUMBER, area: 'kdot', swipeDownLabel: '()', swipeDownAction: 'parenthesize' },
  { label: '+', action: '+', className: OPERATOR, area: 'kadd', ariaLabel: 'Add' },
  {
    label: '=',
    action: 'calculate',
    className: 'equals',
    area: 'keq',
    ariaLabel: 'Calculate',
    swipeUpLabel: 'C',
    swipeUpAction: 'clear-input',
    swipeDownLabel: 'AC',
    swipeDownAction: 'clear-result',
  },
];

/** The memory and edit row. */
export const memoryKeys: readonly KeypadKey[] = [
  { label: 'AC', action: 'clear-all', ariaLabel: 'All clear', hint: ALL_CLEAR_HINT },
  { label: 'mc', action: 'memory-clear', ariaLabel: 'Memory clear' },
  { label: 'm+', action: 'memory-add', ariaLabel: 'Memory add' },
  { label: 'm\u2212', action: 'memory-subtract', ariaLabel: 'Memory subtract' },
  { label: 'mr', action: 'memory-recall', ariaLabel: 'Memory recall' },
  { label: '%', action: 'percent', ariaLabel: 'Percent' },
  { label: '±', action: 'sign', ariaLabel: 'Toggle sign' },
  { label: '(', action: '(' },
  { label: ')', action: ')' },
  { label: BACKSPACE_LABEL, action: 'backspace', ariaLabel: 'Backspace' },
];

/** The edit row of narrow layouts. */
export const phoneUtilityKeys: readonly KeypadKey[] = [
  { label: 'AC', action: 'clear-all', ariaLabel: 'All clear', hint: ALL_CLEAR_HINT },
  { label: '+/\u2212', action: 'sign', ariaLabel: 'Toggle sign' },
  { label: '%', action: 'percent', ariaLabel: 'Percent' },
  {
    label: 'mr',
    action: 'memory-recall',
    ariaLabel: 'Memory recall',
    swipeUpLabel: 'mc',
    swipeUpAction: 'memory-clear',
    swipeDownLabel: 'ms',
    swipeDownAction: 'memory-store',
  },
  {
    label: 'm+',
    action: 'memory-add',
    ariaLabel: 'Memory add',
    swipeUpLabel: 'm\u2212',
    swipeUpAction: 'memory-subtract',
  },
  { label: BACKSPACE_LABEL, action: 'backspace', ariaLabel: 'Backspace' },
];

/** The function row of narrow layouts. */
export const phoneFunctionKeys: readonly KeypadKey[] = [
  { label: '√', action: 'sqrt(', ariaLabel: 'Square root' },
  { label: SQUARE_LABEL, action: 'square', ariaLabel: 'Square' },
  { label: 'π', action: 'pi', ariaLabel: 'Pi' },
  { label: POWER_LABEL, action: '^', ariaLabel: 'Power' },
  { label: 'log', action: 'log(' },
  { label: 'ln', action: 'ln(' },
];

/** The scientific drawer. */
export const scientificKeys: readonly KeypadKey[] = [
  { label: 'sin', action: 'sin(' },
  { label: 'cos', action: 'cos(' },
  { label: 'tan', action: 'tan(' },
  { label: '1/x', action: 'reciprocal', ariaLabel: 'Reciprocal' },
  { label: '|x|', action: 'abs(', ariaLabel: 'Absolute value' },
  { label: 'e', action: 'e', ariaLabel: "Euler's number" },
  { label: 'm', action: 'm', ariaLabel: 'Metres' },
  { label: 's', action: 's', ariaLabel: 'Seconds' },
  { label: 'kg', action: 'kg', ariaLabel: 'Kilograms' },
];

/** Keys whose Ctrl (⌘) chord belongs to a shortcut, so their downward glyph is never chorded. */
export const chordReservedActions: ReadonlySet<string> = new Set(['1', '2', '3', '9']);

/** The first main key that carries this action as a swipe (or chord) alternate. */
export function keyForSwipeAction(action: string): KeypadKey | undefined {
  return mainKeys.find((key) => key.swipeUpAction === action || key.swipeDownAction === action);
}
