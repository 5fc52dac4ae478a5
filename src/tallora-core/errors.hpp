// The engine's one error type: eighteen kinds, each with its user-facing text and kind code.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace tallora {

/// A failure of tokenizing, parsing, evaluating or arithmetic. Thrown by the engine,
/// turned into an answer record at the service boundary.
class CalcError : public std::exception {
public:
  /// The kinds in their fixed order; the order indexes the kind-code table.
  enum class Kind : std::uint8_t {
    Parse,
    UnknownSymbol,
    UnknownFunction,
    ReservedSymbol,
    Arity,
    DivisionByZero,
    IncompatibleDimensions,
    DimensionalFunction,
    ComplexDisabled,
    ComplexFunction,
    InvalidExponent,
    Domain,
    NonFiniteResult,
    ExactTooLarge,
    DimensionOverflow,
    AffineUnitArithmetic,
    UnknownUnit,
    IncompatibleConversion,
  };
  static constexpr int kind_count = 18;

  static CalcError parse(std::string message, std::size_t position);
  static CalcError unknown_symbol(std::string name);
  static CalcError unknown_function(std::string name);
  static CalcError reserved_symbol(std::string name);
  static CalcError arity(std::string function, unsigned expected, unsigned received);
  static CalcError division_by_zero();
  /// `operation` is "add" or "subtract"; the sides are already described
  /// ("a value in m", "a plain number").
  static CalcError incompatible_dimensions(std::string lhs, std::string rhs, std::string_view operation);
  static CalcError dimensional_function(std::string function);
  static CalcError complex_disabled();
  static CalcError complex_function(std::string function);
  static CalcError invalid_exponent();
  static CalcError domain(std::string function, std::string requirement);
  static CalcError non_finite_result();
  static CalcError exact_too_large();
  static CalcError dimension_overflow();
  static CalcError affine_unit_arithmetic(std::string unit);
  static CalcError unknown_unit(std::string unit);
  static CalcError incompatible_conversion(std::string from, std::string to);

  Kind kind() const noexcept { return kind_; }
  /// The kind code, for example "parse" or "incompatible-conversion".
  std::string_view code() const noexcept;
  static std::string_view code(Kind kind) noexcept;
  /// The user-facing display text.
  const std::string& message() const noexcept { return text_; }
  const char* what() const noexcept override { return text_.c_str(); }
  /// Only parse errors carry a position: a character index into the tokenized text.
  bool has_position() const noexcept { return kind_ == Kind::Parse; }
  std::size_t position() const noexcept { return position_; }
  /// The parse error's own message, without " at character N"; empty for other kinds.
  const std::string& parse_message() const noexcept { return detail_; }

  friend bool operator==(const CalcError& a, const CalcError& b) {
    return a.kind_ == b.kind_ && a.text_ == b.text_ && a.position_ == b.position_;
  }

private:
  CalcError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

  Kind kind_;
  std::string text_;
  std::string detail_;
  std::size_t position_ = 0;
};

}  // namespace tallora
