// The unit converter's rules, apart from its dialog: the expression it evaluates and how its two
// unit fields follow each other.
import { isWrappedInParentheses } from '../../shared/editing';
import { unitByName, unitCategories, unitCategoryOf, unitFieldText, unitFromText } from './unit-table';

const PLAIN_NUMBER = /^[+\-−]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?$/;
const PLAIN_NAME = /^[A-Za-z_][A-Za-z0-9_]*$/;

/**
 * The amount as one operand: a sum or any other compound amount goes in parentheses, so that
 * "2+3" km converts 5 km rather than 2 plus 3 km.
 */
function amountOperand(amount: string): string {
  if (PLAIN_NUMBER.test(amount) || PLAIN_NAME.test(amount) || isWrappedInParentheses(amount)) return amount;
  return `(${amount})`;
}

/**
 * The conversion in the expression language: "1 × km to mi"; a temperature on its own scale is
 * written right after its amount ("20 C to F"). A blank amount is 1.
 */
export function conversionExpression(amount: string, from: string, to: string): string {
  const trimmed = amount.trim();
  const operand = trimmed === '' ? '1' : amountOperand(trimmed);
  if (unitByName(from)?.affine) return `${operand} ${from} to ${to}`;
  return `${operand} × ${from} to ${to}`;
}

/** The two field texts a category starts with: its first unit to its second (or first again). */
export function categoryFields(categoryId: string): { from: string; to: string } | undefined {
  const category = unitCategories.find((candidate) => candidate.id === categoryId);
  const first = category?.units[0];
  if (!category || !first) return undefined;
  return { from: unitFieldText(first), to: unitFieldText(category.units[1] ?? first) };
}

/** The unit fields after the source changed: the target follows into the source's category. */
export interface ReconciledUnits {
  /** The target field's text, replaced when it named no unit or one of another quantity. */
  to: string;
  /** The source's category, for the select. */
  categoryId: string;
}

/** Keeps the target in the source's category; undefined while the source names no unit. */
export function reconcileUnits(fromText: string, toText: string): ReconciledUnits | undefined {
  const from = unitFromText(fromText);
  const category = from === undefined ? undefined : unitCategoryOf(from);
  const first = category?.units[0];
  if (!category || !first) return undefined;
  const to = unitFromText(toText);
  const sameQuantity = to !== undefined && unitCategoryOf(to) === category;
  return { to: sameQuantity ? toText : unitFieldText(first), categoryId: category.id };
}
