import { describe, expect, it } from 'vitest';
import { categoryFields, conversionExpression, reconcileUnits } from '../../../src/main-window/unit-converter/model';

describe('conversionExpression', () => {
  const cases: [string, string, string, string][] = [
    ['1', 'km', 'mi', '1 × km to mi'],
    ['', 'km', 'mi', '1 × km to mi'],
    ['  ', 'kg', 'lb', '1 × kg to lb'],
    [' 2.5 ', 'h', 'min', '2.5 × h to min'],
    ['-5', 'km', 'mi', '-5 × km to mi'],
    ['1e3', 'm', 'km', '1e3 × m to km'],
    ['.5', 'km', 'm', '.5 × km to m'],
    ['ans', 'km', 'mi', 'ans × km to mi'],
    // A compound amount is one operand: 2+3 km would convert only the 3.
    ['2+3', 'km', 'mi', '(2+3) × km to mi'],
    ['1/2', 'km', 'mi', '(1/2) × km to mi'],
    ['2^3', 'm', 'km', '(2^3) × m to km'],
    ['(1)+(2)', 'm', 'km', '((1)+(2)) × m to km'],
    ['(2+3)', 'km', 'mi', '(2+3) × km to mi'],
    ['sqrt(2)', 'm', 'cm', '(sqrt(2)) × m to cm'],
    // Temperatures on their own scale follow the amount directly.
    ['20', 'C', 'K', '20 C to K'],
    ['-40', 'C', 'F', '-40 C to F'],
    ['', 'F', 'C', '1 F to C'],
    ['2+3', 'C', 'K', '(2+3) C to K'],
    ['300', 'K', 'C', '300 × K to C'],
  ];
  it.each(cases)('%j %s to %s builds %j', (amount, from, to, expected) => {
    expect(conversionExpression(amount, from, to)).toBe(expected);
  });
});

describe('categoryFields', () => {
  it('starts a category at its first unit converted to its second', () => {
    expect(categoryFields('length')).toEqual({ from: 'Millimetres (mm)', to: 'Centimetres (cm)' });
    expect(categoryFields('temperature')).toEqual({ from: 'Celsius (C)', to: 'Fahrenheit (F)' });
  });
  it('uses the only unit twice when there is one', () => {
    expect(categoryFields('current')).toEqual({ from: 'Amperes (A)', to: 'Amperes (A)' });
  });
  it('knows no other category', () => {
    expect(categoryFields('volume')).toBeUndefined();
  });
});

describe('reconcileUnits', () => {
  const cases: [string, string, { to: string; categoryId: string } | undefined][] = [
    ['Kilometres (km)', 'Miles (mi)', { to: 'Miles (mi)', categoryId: 'length' }],
    ['kg', 'Miles (mi)', { to: 'Milligrams (mg)', categoryId: 'mass' }],
    ['kg', 'nonsense', { to: 'Milligrams (mg)', categoryId: 'mass' }],
    ['kg', 'lb', { to: 'lb', categoryId: 'mass' }],
    ['Kelvin (K)', 'Celsius (C)', { to: 'Celsius (C)', categoryId: 'temperature' }],
    ['nonsense', 'Miles (mi)', undefined],
  ];
  it.each(cases)('source %j with target %j', (from, to, expected) => {
    expect(reconcileUnits(from, to)).toEqual(expected);
  });
});
