// Fuzzes the whole engine entry: raw bytes, or expressions built from a small grammar of the
// expression language, under settings drawn from the input.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_checks.hpp"
#include "fuzz_settings.hpp"
#include "tallora-core/big.hpp"
#include "tallora-core/evaluator.hpp"

namespace {

using namespace tallora;

constexpr std::array<std::string_view, 24> NUMBERS = {
    "0",     "1",   "2",       "3",      "10",      "0.5",  "0.1",     ".5",
    "5.",    "1e5", "2.50e-1", "1E-300", "1024",    "1025", "1e78899", "123456789012345678901234567890",
    "1e-20", "90",  "180",     "0.999",  "6.02e23", "1e9",  "7",       "1.5",
};

constexpr std::array<std::string_view, 40> NAMES = {
    "e", "pi",  "i",  "x",  "z",  "ans", "foo", "C",      "F",     "K",     "m",  "km",    "kg",
    "s", "h",   "mi", "N",  "J",  "W",   "V",   "ohm",    "farad", "Coul",  "T",  "t",     "bit",
    "B", "TiB", "_c", "_e", "_h", "_G",  "_NA", "_alpha", "_R",    "_Rinf", "to", "line1",
};

constexpr std::array<std::string_view, 14> FUNCTIONS = {
    "ln", "sin", "cos", "tan", "exp", "log", "abs", "sqrt", "asin", "acos", "atan", "approx", "foo", "Sin",
};

constexpr std::array<std::string_view, 9> OPERATORS = {"+", "-", "*", "/", "^", "×", "÷", "−", " "};
constexpr std::array<std::string_view, 6> SPACES = {"", " ", "  ", "\t", "\u00A0", "\u3000"};
constexpr std::array<std::string_view, 8> TARGETS = {"km", "m", "C", "F", "K", "s", "parsec", "B"};

// Builds one expression from the input's bytes; depth is bounded so inputs stay small.
class Grammar {
public:
  explicit Grammar(FuzzedDataProvider& in) : in_(in) {}

  std::string statement() {
    expr(0);
    if (in_.ConsumeBool()) out_ += std::string(" to ") + std::string(in_.PickValueInArray(TARGETS));
    return std::move(out_);
  }

private:
  void space() { out_ += in_.PickValueInArray(SPACES); }

  void number() {
    if (in_.ConsumeBool()) {
      out_ += in_.PickValueInArray(NUMBERS);
      return;
    }
    out_ += std::to_string(in_.ConsumeIntegralInRange<unsigned>(0, 100000));
    if (in_.ConsumeBool()) out_ += "." + std::to_string(in_.ConsumeIntegralInRange<unsigned>(0, 999));
    if (in_.ConsumeBool()) out_ += "e" + std::to_string(in_.ConsumeIntegralInRange<int>(-400, 400));
  }

  void atom() {
    if (in_.ConsumeBool())
      number();
    else
      out_ += in_.PickValueInArray(NAMES);
  }

  void expr(int depth) {
    if (depth > 10 || in_.remaining_bytes() == 0) return atom();
    space();
    switch (in_.ConsumeIntegralInRange<int>(0, 8)) {
      case 0:
      case 1: atom(); break;
      case 2:
        expr(depth + 1);
        space();
        out_ += in_.PickValueInArray(OPERATORS);
        space();
        expr(depth + 1);
        break;
      case 3:
        out_ += in_.ConsumeBool() ? "-" : "+";
        expr(depth + 1);
        break;
      case 4:
        out_ += "(";
        expr(depth + 1);
        out_ += ")";
        break;
      case 5: {
        out_ += in_.PickValueInArray(FUNCTIONS);
        out_ += "(";
        const int args = in_.ConsumeIntegralInRange<int>(0, 3) == 0 ? in_.ConsumeIntegralInRange<int>(0, 2) : 1;
        for (int a = 0; a < args; ++a) {
          if (a > 0) out_ += ",";
          expr(depth + 1);
        }
        out_ += ")";
        break;
      }
      case 6:
        number();
        out_ += in_.ConsumeBool() ? " C" : " F";
        break;
      case 7:
        expr(depth + 1);
        out_ += "^";
        expr(depth + 1);
        break;
      default:
        expr(depth + 1);
        out_ += " ";
        expr(depth + 1);
        break;
    }
    space();
  }

  FuzzedDataProvider& in_;
  std::string out_;
};

Context make_context() {
  Context c;
  c.emplace("x", Value::real(Number::integer(2), Dimension::of(1)));
  Mpq third;
  mpq_set_ui(third, 1, 3);
  c.emplace("ans", Value::real(Number::exact(third)));
  Mpfr re(80), im(300);
  mpfr_set_d(re, 1.5, MPFR_RNDN);
  mpfr_set_si(im, -2, MPFR_RNDN);
  c.emplace("z", Value{Number::approx(re), Number::approx(im), Dimension{}, std::nullopt});
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Context context = make_context();
  static const bool echo = std::getenv("TALLORA_FUZZ_ECHO") != nullptr;  // to read a reproducer
  FuzzedDataProvider in(data, size);
  const CalculationSettings settings = fuzz::draw_settings(in);
  const std::string text = in.ConsumeBool() ? Grammar(in).statement() : in.ConsumeRemainingBytesAsString();
  if (echo) fuzz::echo(settings, text);
  try {
    fuzz::check_value(evaluate(text, context, settings));
  } catch (const CalcError& e) {
    fuzz::check_error(e, text);
  }
  return 0;
}
