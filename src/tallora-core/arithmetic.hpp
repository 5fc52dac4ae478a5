// Arithmetic on whole values: + - * / ^ over exact and approximate, real and complex values with dimensions.
#pragma once

#include <cstdint>
#include <string>

#include "tallora-core/binary_op.hpp"
#include "tallora-core/dimension.hpp"
#include "tallora-core/value.hpp"

namespace tallora {

/// Applies `op` to two values and returns a new value without a display unit.
///
/// `precision` is the calculation precision in decimal digits (0 = automatic); only a power
/// that leaves the exact path uses it (together with the operands' own precisions and the
/// 199-bit floor). `complex_mode` allows complex powers and powers of negative bases.
///
/// Throws CalcError:
/// - Add, Subtract: IncompatibleDimensions (sides described by `operand_description`),
///   ExactTooLarge, NonFiniteResult.
/// - Multiply, Divide: as `Value::checked_mul` and `Value::checked_div`.
/// - Power: DimensionalFunction ("power") for an exponent with a dimension; for an exact
///   integer exponent in -1024..1024: Domain (0^0), ExactTooLarge, DimensionOverflow,
///   DivisionByZero; otherwise InvalidExponent (base with a dimension), ComplexDisabled,
///   Domain, DivisionByZero, NonFiniteResult.
Value eval_binary(BinaryOp op, Value lhs, Value rhs, std::uint16_t precision, bool complex_mode);

namespace detail {
/// eval_binary on operands it only reads, for callers that keep them.
Value apply_binary(BinaryOp op, const Value& lhs, const Value& rhs, std::uint16_t precision, bool complex_mode);
}  // namespace detail

/// How an operand of + or - is named in CalcError::IncompatibleDimensions:
/// "a value in m · s^-1", or "a plain number" for a dimensionless one.
std::string operand_description(const Dimension& dimension);

}  // namespace tallora
