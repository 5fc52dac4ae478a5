#include "tallora-core/evaluator.hpp"

#include <array>
#include <climits>
#include <vector>

#include "tallora-core/arithmetic.hpp"
#include "tallora-core/big.hpp"
#include "tallora-core/constants.hpp"
#include "tallora-core/errors.hpp"
#include "tallora-core/invariant.hpp"
#include "tallora-core/tokenizer.hpp"
#include "tallora-core/units.hpp"

namespace tallora {

namespace {

static_assert(sizeof(unsigned long) == sizeof(std::uint64_t), "unit factors are set through unsigned long");

mpfr_prec_t working_bits(const CalculationSettings& settings) {
  return static_cast<mpfr_prec_t>(working_precision_bits(settings.precision));
}

bool is_finite(const Number& n) { return n.is_exact() || mpfr_number_p(n.flt()) != 0; }

void require_finite(const Value& v) {
  if (!is_finite(v.re) || (v.im && !is_finite(*v.im))) throw CalcError::non_finite_result();
}

Number unit_factor(const UnitDefinition& unit) {
  return Number::ratio(static_cast<std::int64_t>(unit.factor_num), unit.factor_den);
}

Number unit_offset(const UnitDefinition& unit) { return Number::ratio(unit.offset_num, unit.offset_den); }

const UnitDefinition& find_unit(const std::string& name) {
  const UnitDefinition* unit = unit_by_name(name);
  if (unit == nullptr) throw CalcError::unknown_unit(name);
  return *unit;
}

// Writes the angle factor of `unit` into `out` at out's precision.
void set_angle_factor(mpfr_ptr out, AngleUnit unit) {
  switch (unit) {
    case AngleUnit::Radians: mpfr_set_ui(out, 1, MPFR_RNDN); return;
    case AngleUnit::Degrees:
      mpfr_const_pi(out, MPFR_RNDN);
      mpfr_div_ui(out, out, 180, MPFR_RNDN);
      return;
    case AngleUnit::Gradians:
      mpfr_const_pi(out, MPFR_RNDN);
      mpfr_div_ui(out, out, 200, MPFR_RNDN);
      return;
  }
}

void compute(MpfrFunction f, mpfr_ptr out, mpfr_srcptr x) {
  switch (f) {
    case MpfrFunction::Log: mpfr_log(out, x, MPFR_RNDN); return;
    case MpfrFunction::Sin: mpfr_sin(out, x, MPFR_RNDN); return;
    case MpfrFunction::Cos: mpfr_cos(out, x, MPFR_RNDN); return;
    case MpfrFunction::Tan: mpfr_tan(out, x, MPFR_RNDN); return;
    case MpfrFunction::Exp: mpfr_exp(out, x, MPFR_RNDN); return;
    case MpfrFunction::Log10: mpfr_log10(out, x, MPFR_RNDN); return;
    case MpfrFunction::Sqrt: mpfr_sqrt(out, x, MPFR_RNDN); return;
    case MpfrFunction::Asin: mpfr_asin(out, x, MPFR_RNDN); return;
    case MpfrFunction::Acos: mpfr_acos(out, x, MPFR_RNDN); return;
    case MpfrFunction::Atan: mpfr_atan(out, x, MPFR_RNDN); return;
    case MpfrFunction::None: break;
  }
  invariant_failure("compute: a function without an MPFR function");
}

// The binary nodes along a left spine, top first; short spines stay off the heap.
class Spine {
public:
  void push(const node::Binary* b) {
    if (size_ < inline_.size())
      inline_[size_] = b;
    else
      heap_.push_back(b);
    ++size_;
  }
  const node::Binary* operator[](std::size_t i) const {
    return i < inline_.size() ? inline_[i] : heap_[i - inline_.size()];
  }
  std::size_t size() const { return size_; }

private:
  std::array<const node::Binary*, 4> inline_{};
  std::vector<const node::Binary*> heap_;
  std::size_t size_ = 0;
};

class Evaluator {
public:
  /// With `consume_literals`, number literals are moved out of the tree instead of copied: only
  /// for a tree that is not const and is dropped after this one walk, which visits each node once.
  Evaluator(const Context& context, const CalculationSettings& settings, bool consume_literals = false)
      : context_(context), settings_(settings), consume_literals_(consume_literals) {}

  [[gnu::always_inline]] Value eval(const Expr& e) {
    switch (e.node.index()) {
      case 0: {
        const Number& literal = std::get<node::Number>(e.node).value;
        if (consume_literals_) return Value::real(std::move(const_cast<Number&>(literal)));
        return Value::real(literal);
      }
      case 1: return eval_name_node(std::get<node::Name>(e.node));
      case 2: return eval_unary(std::get<node::Unary>(e.node));
      case 3: return eval_binary_chain(std::get<node::Binary>(e.node));
      case 4: return eval_call(std::get<node::Call>(e.node));
      case 5: return eval_affine_quantity(std::get<node::AffineQuantity>(e.node));
      default: return eval_convert(std::get<node::Convert>(e.node));
    }
  }

private:
  Value eval_name_node(const node::Name& n) {
    if (auto builtin = eval_name(n.name, settings_)) return std::move(*builtin);
    if (const auto it = context_.find(n.name); it != context_.end()) return it->second.clone();
    if (const UnitDefinition* unit = unit_by_name(n.name); unit != nullptr && unit->is_affine())
      throw CalcError::affine_unit_arithmetic(n.name);
    throw CalcError::unknown_symbol(n.name);
  }

  [[gnu::noinline]] Value eval_unary(const node::Unary& n) {
    Value v = eval(*n.operand);
    if (n.sign == UnarySign::Minus) {
      v.re = v.re.neg();
      if (v.im) v.im = v.im->neg();
    }
    return v;
  }

  // A left-associative chain (1 + 2 + 3 + ...) is walked in a loop, so its length costs no stack.
  // The chain is on the recursive path of nested input: its frame holds only what must survive
  // the recursion, and the arithmetic runs in a frame of its own.
  [[gnu::noinline]] Value eval_binary_chain(const node::Binary& top) {
    Spine spine;
    const node::Binary* b = &top;
    for (;;) {
      spine.push(b);
      const auto* next = std::get_if<node::Binary>(&b->lhs->node);
      if (next == nullptr) break;
      b = next;
    }
    Value acc = eval(*b->lhs);
    for (std::size_t i = spine.size(); i-- > 0;) {
      const node::Binary& step = *spine[i];
      const Value rhs = eval(*step.rhs);
      apply(step.op, acc, rhs);
    }
    return acc;
  }

  [[gnu::noinline]] void apply(BinaryOp op, Value& acc, const Value& rhs) const {
    acc = detail::apply_binary(op, acc, rhs, settings_.precision, settings_.complex_mode);
    require_finite(acc);
  }

  [[gnu::noinline]] Value eval_call(const node::Call& call) {
    const FunctionDefinition* function = function_by_name(call.name);
    if (function == nullptr) throw CalcError::unknown_function(call.name);
    if (call.args.size() != 1) {
      const auto received = call.args.size() > UINT_MAX ? UINT_MAX : static_cast<unsigned>(call.args.size());
      throw CalcError::arity(call.name, 1, received);
    }
    const Value v = eval(*call.args.front());
    if (!v.dimension.is_dimensionless()) throw CalcError::dimensional_function(call.name);
    if (v.im) throw CalcError::complex_function(call.name);
    if (function->name == "abs") return Value::real(v.re.abs());
    const mpfr_prec_t bits = working_bits(settings_);
    if (function->name == "approx") return Value::real(v.re.to_float(bits));
    return Value::real(apply_function(*function, v.re, bits));
  }

  [[gnu::noinline]] Number apply_function(const FunctionDefinition& f, const Number& argument, mpfr_prec_t bits) const {
    Mpfr x(bits);
    argument.set_float(x);
    if (!mpfr_number_p(x.get())) throw CalcError::non_finite_result();
    switch (f.domain) {
      case FunctionDomain::Any: break;
      case FunctionDomain::Positive:
        if (mpfr_sgn(x.get()) <= 0) throw CalcError::domain(std::string(f.name), "zero or a negative real value");
        break;
      case FunctionDomain::NotNegative:
        if (mpfr_signbit(x.get())) throw CalcError::domain(std::string(f.name), "a negative real value");
        break;
      case FunctionDomain::UnitInterval:
        if (!within_unit_interval(x)) throw CalcError::domain(std::string(f.name), "a value outside -1 to 1");
        break;
    }
    // Radians need no factor: multiplying or dividing by exactly 1 changes nothing.
    const bool scaled = f.angle != FunctionAngle::None && settings_.angle_unit != AngleUnit::Radians;
    Mpfr factor(scaled ? bits : MPFR_PREC_MIN);
    if (scaled) set_angle_factor(factor, settings_.angle_unit);
    if (scaled && f.angle == FunctionAngle::Argument) mpfr_mul(x, x, factor, MPFR_RNDN);
    if (f.angle == FunctionAngle::Argument && mpfr_regular_p(x.get()) &&
        mpfr_get_exp(x.get()) > MAX_TRIG_ARGUMENT_EXPONENT)
      throw CalcError::non_finite_result();
    Mpfr result(bits);
    compute(f.mpfr, result, x);
    if (scaled && f.angle == FunctionAngle::Result) mpfr_div(result, result, factor, MPFR_RNDN);
    if (!mpfr_number_p(result.get())) throw CalcError::non_finite_result();
    return Number::approx_from(result);
  }

  [[gnu::noinline]] Value eval_affine_quantity(const node::AffineQuantity& n) {
    Value v = eval(*n.operand);
    const UnitDefinition& unit = find_unit(n.unit);
    if (!v.dimension.is_dimensionless())
      throw CalcError::incompatible_conversion(v.dimension.text(), unit.dimension.text());
    Number kelvin = Number::add(Number::mul(v.re, unit_factor(unit)), unit_offset(unit));
    Value out = Value::real(std::move(kelvin), unit.dimension);
    out.unit = unit.name;
    return out;
  }

  [[gnu::noinline]] Value eval_convert(const node::Convert& n) {
    Value v = eval(*n.operand);
    const UnitDefinition& unit = find_unit(n.unit);
    if (v.dimension != unit.dimension)
      throw CalcError::incompatible_conversion(
          v.dimension.is_dimensionless() ? std::string("a plain number") : v.dimension.text(), unit.dimension.text());
    if (v.im) throw CalcError::complex_function("to");
    v.unit = unit.name;
    return v;
  }

  const Context& context_;
  const CalculationSettings& settings_;
  bool consume_literals_;
};

}  // namespace

Number angle_factor(AngleUnit unit, mpfr_prec_t bits) {
  Mpfr factor(bits);
  set_angle_factor(factor, unit);
  return Number::approx_from(factor);
}

std::optional<Value> eval_name(std::string_view name, const CalculationSettings& settings) {
  if (const auto constant = scientific_constant(name)) {
    std::optional<Number> value = parse_number_literal(constant->value);
    if (!value) return std::nullopt;  // the catalog holds only valid literals
    return Value::real(std::move(*value), settings.constants_carry_units ? constant->si_dimension : Dimension{});
  }
  if (const BuiltinValueDefinition* builtin = builtin_value(name)) {
    switch (builtin->value) {
      case BuiltinValue::E: {
        Mpfr one(2);
        mpfr_set_ui(one, 1, MPFR_RNDN);
        Mpfr result(working_bits(settings));
        mpfr_exp(result, one, MPFR_RNDN);
        return Value::real(Number::approx_from(result));
      }
      case BuiltinValue::Pi: {
        Mpfr result(working_bits(settings));
        mpfr_const_pi(result, MPFR_RNDN);
        return Value::real(Number::approx_from(result));
      }
      case BuiltinValue::I:
        if (!settings.complex_mode) return std::nullopt;
        return Value{Number(), Number::integer(1), Dimension{}, std::nullopt};
    }
  }
  if (const UnitDefinition* unit = unit_by_name(name); unit != nullptr && !unit->is_affine())
    return Value::real(unit_factor(*unit), unit->dimension);
  return std::nullopt;
}

Value eval_expr(const Expr& expr, const Context& context, const CalculationSettings& settings) {
  return Evaluator(context, settings).eval(expr);
}

StatementValue evaluate_statement(std::string_view text, const Context& context, const CalculationSettings& settings,
                                  Assignments assignments) {
  const std::vector<Token> tokens = tokenize(text, settings);
  ExprArena nodes;
  Statement statement = parse_statement(tokens, settings.parsing_mode, context, assignments, nodes);
  // The tree is dropped after this one walk, so its literals are moved out, not copied.
  Value value = Evaluator(context, settings, true).eval(*statement.expr);
  require_finite(value);
  return {std::move(statement.assigned), std::move(value)};
}

Value evaluate(std::string_view text, const Context& context, CalculationSettings settings) {
  return evaluate_statement(text, context, settings, Assignments::Refused).value;
}

}  // namespace tallora
