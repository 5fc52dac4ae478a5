// The unit converter's table: every unit name of the expression language, grouped by quantity.
// The highlighter reads the same names.

/** One unit as the converter offers it. */
export interface Unit {
  /** The name as written in expressions (case-sensitive). */
  readonly name: string;
  /** The plural label shown in the fields. */
  readonly label: string;
  /** Measured from its own zero (Celsius, Fahrenheit): written right after the amount, never multiplied. */
  readonly affine?: true;
}

/** One quantity and its units, the first unit being the default source. */
export interface UnitCategory {
  readonly id: string;
  readonly label: string;
  readonly units: readonly Unit[];
}

function unit(name: string, label: string): Unit {
  return { name, label };
}

export const unitCategories: readonly UnitCategory[] = [
  {
    id: 'length',
    label: 'Length',
    units: [
      unit('mm', 'Millimetres'),
      unit('cm', 'Centimetres'),
      unit('m', 'Metres'),
      unit('km', 'Kilometres'),
      unit('in', 'Inches'),
      unit('ft', 'Feet'),
      unit('yd', 'Yards'),
      unit('mi', 'Miles'),
      unit('nmi', 'Nautical miles'),
    ],
  },
  {
    id: 'mass',
    label: 'Mass',
    units: [
      unit('mg', 'Milligrams'),
      unit('g', 'Grams'),
      unit('kg', 'Kilograms'),
      unit('t', 'Tonnes'),
      unit('oz', 'Ounces'),
      unit('lb', 'Pounds'),
      unit('st', 'Stone'),
    ],
  },
  {
    id: 'time',
    label: 'Time',
    units: [
      unit('ms', 'Milliseconds'),
      unit('s', 'Seconds'),
      unit('min', 'Minutes'),
      unit('h', 'Hours'),
      unit('day', 'Days'),
      unit('week', 'Weeks'),
    ],
  },
  {
    id: 'temperature',
    label: 'Temperature',
    units: [
      { name: 'C', label: 'Celsius', affine: true },
      { name: 'F', label: 'Fahrenheit', affine: true },
      unit('K', 'Kelvin'),
    ],
  },
  { id: 'current', label: 'Electric current', units: [unit('A', 'Amperes')] },
  { id: 'amount', label: 'Amount', units: [unit('mol', 'Moles')] },
  { id: 'luminous', label: 'Luminous intensity', units: [unit('cd', 'Candelas'), unit('lm', 'Lumens')] },
  { id: 'frequency', label: 'Frequency', units: [unit('Hz', 'Hertz')] },
  { id: 'force', label: 'Force', units: [unit('N', 'Newtons')] },
  { id: 'pressure', label: 'Pressure', units: [unit('Pa', 'Pascals')] },
  { id: 'energy', label: 'Energy', units: [unit('J', 'Joules')] },
  { id: 'power', label: 'Power', units: [unit('W', 'Watts')] },
  { id: 'charge', label: 'Electric charge', units: [unit('Coul', 'Coulombs')] },
  { id: 'voltage', label: 'Voltage', units: [unit('V', 'Volts')] },
  { id: 'resistance', label: 'Resistance', units: [unit('ohm', 'Ohms')] },
  { id: 'conductance', label: 'Conductance', units: [unit('S', 'Siemens')] },
  { id: 'capacitance', label: 'Capacitance', units: [unit('farad', 'Farads')] },
  { id: 'flux', label: 'Magnetic flux', units: [unit('Wb', 'Webers')] },
  { id: 'flux-density', label: 'Magnetic flux density', units: [unit('T', 'Teslas')] },
  { id: 'inductance', label: 'Inductance', units: [unit('H', 'Henries')] },
  { id: 'illuminance', label: 'Illuminance', units: [unit('lx', 'Lux')] },
  { id: 'catalytic', label: 'Catalytic activity', units: [unit('kat', 'Katals')] },
  {
    id: 'data',
    label: 'Data',
    units: [
      unit('bit', 'Bits'),
      unit('B', 'Bytes'),
      unit('kB', 'Kilobytes (1000)'),
      unit('MB', 'Megabytes'),
      unit('GB', 'Gigabytes'),
      unit('TB', 'Terabytes'),
      unit('KiB', 'Kibibytes (1024)'),
      unit('MiB', 'Mebibytes'),
      unit('GiB', 'Gibibytes'),
      unit('TiB', 'Tebibytes'),
    ],
  },
];

interface UnitEntry {
  readonly unit: Unit;
  readonly category: UnitCategory;
}

/** Every unit in table order with its category. */
const entries: readonly UnitEntry[] = unitCategories.flatMap((category) =>
  category.units.map((unit) => ({ unit, category })),
);

const byName = new Map<string, UnitEntry>(entries.map((entry) => [entry.unit.name, entry]));

/** The unit names, in table order. */
export const unitNames: readonly string[] = entries.map((entry) => entry.unit.name);

/** The unit called `name` exactly, or undefined. */
export function unitByName(name: string): Unit | undefined {
  return byName.get(name)?.unit;
}

/** The category of the unit called `name`, or undefined. */
export function unitCategoryOf(name: string): UnitCategory | undefined {
  return byName.get(name)?.category;
}

/** A unit as the fields show it: "Kilometres (km)". */
export function unitFieldText(unit: Unit): string {
  return `${unit.label} (${unit.name})`;
}

/**
 * The unit a field's text names: the name in a final parenthesised part, else the first unit whose
 * name or label equals the text ignoring case ("t" is the tonne before the tesla).
 */
export function unitFromText(text: string): string | undefined {
  const trimmed = text.trim();
  const parenthesised = /\(([^()]*)\)$/.exec(trimmed);
  if (parenthesised && byName.has(parenthesised[1] ?? '')) return parenthesised[1];
  const wanted = trimmed.toLowerCase();
  return entries.find((entry) => entry.unit.name.toLowerCase() === wanted || entry.unit.label.toLowerCase() === wanted)
    ?.unit.name;
}
