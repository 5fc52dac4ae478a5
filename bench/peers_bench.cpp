// Whole evaluations in process, side by side with their peers: three generated sets of 10,000
// expressions (arithmetic, functions, unit conversions), each evaluated
//   - by Tallora with the command line's settings (text in, displayed text out),
//   - by bare GMP and MPFR doing the same operations on the generator's own tree (the floor:
//     literals read as exact rationals, the operations, the result rounded to 16 digits),
//   - by libqalculate at 50 digits, text in, printed result out.
// Times are per expression: the mean over one pass through the set.
//
// libqalculate brings GnuTLS into the process (through libcurl), and GnuTLS replaces GMP's memory
// functions with ones that wipe every block they free. Neither Tallora nor bare GMP runs that way
// in a process of its own, so each benchmark runs with the memory functions its program has.
#include <benchmark/benchmark.h>
#include <gmp.h>
#include <libqalculate/qalculate.h>
#include <mpfr.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cli/evaluate_once.hpp"
#include "tallora-core/evaluator.hpp"
#include "tallora-core/units.hpp"

namespace {

constexpr std::size_t SET_SIZE = 10000;
constexpr mpfr_prec_t WORKING_BITS = 199;  // 50 digits
constexpr mpfr_prec_t DISPLAY_BITS = 86;   // 16 digits

// splitmix64: the same sets on every run and machine.
class Random {
public:
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
  }
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

private:
  std::uint64_t state_ = 17;
};

// A number literal as text and as the exact rational the engine reads it as.
std::string literal(Random& r) {
  const std::size_t whole = 1 + r.below(999);
  switch (r.below(3)) {
    case 0: return std::to_string(whole);
    case 1: return std::to_string(whole) + "." + std::to_string(r.below(10));
    default: return std::to_string(r.below(10)) + "." + std::to_string(10 + r.below(90));
  }
}

void read_literal(mpq_ptr out, const std::string& text) {
  const auto point = text.find('.');
  if (point == std::string::npos) {
    mpq_set_str(out, text.c_str(), 10);
    return;
  }
  const std::string digits = text.substr(0, point) + text.substr(point + 1);
  mpz_set_str(mpq_numref(out), digits.c_str(), 10);
  mpz_ui_pow_ui(mpq_denref(out), 10, text.size() - point - 1);
  mpq_canonicalize(out);
}

// The floor's last step, as the displayed text takes it: the value rounded to the display
// precision, then its 16 significant digits.
void digits_of_display_float(mpfr_srcptr shown, std::string& out) {
  char digits[32];
  mpfr_exp_t e = 0;
  mpfr_get_str(digits, &e, 10, 16, shown, MPFR_RNDN);
  out.assign(digits);
}

void sixteen_digits(mpfr_srcptr value, std::string& out) {
  mpfr_t shown;
  mpfr_init2(shown, DISPLAY_BITS);
  mpfr_set(shown, value, MPFR_RNDN);
  digits_of_display_float(shown, out);
  mpfr_clear(shown);
}

void sixteen_digits(mpq_srcptr value, std::string& out) {
  mpfr_t shown;
  mpfr_init2(shown, DISPLAY_BITS);
  mpfr_set_q(shown, value, MPFR_RNDN);
  digits_of_display_float(shown, out);
  mpfr_clear(shown);
}

// ---- Arithmetic: random trees of + - * / over literals -------------------------------------

struct Node {
  char op = 0;  // 0 for a literal
  std::string text;
  std::unique_ptr<Node> lhs, rhs;
};

int rank(char op) { return op == '+' || op == '-' ? 1 : 2; }

std::unique_ptr<Node> arithmetic_tree(Random& r, int depth) {
  auto n = std::make_unique<Node>();
  if (depth == 0 || r.below(4) == 0) {
    n->text = literal(r);
    return n;
  }
  n->op = "+-*/"[r.below(4)];
  n->lhs = arithmetic_tree(r, depth - 1);
  n->rhs = arithmetic_tree(r, depth - 1);
  return n;
}

std::string print(const Node& n, int parent_rank = 0, bool right = false) {
  if (n.op == 0) return n.text;
  const bool group = rank(n.op) < parent_rank || (rank(n.op) == parent_rank && right);
  std::string s = print(*n.lhs, rank(n.op), false) + " " + n.op + " " + print(*n.rhs, rank(n.op), true);
  return group ? "(" + s + ")" : s;
}

// Exact evaluation with bare GMP; false for a division by zero (such trees are not used).
bool exact_value(const Node& n, mpq_ptr out) {
  if (n.op == 0) {
    read_literal(out, n.text);
    return true;
  }
  mpq_t rhs;
  mpq_init(rhs);
  const bool ok = exact_value(*n.lhs, out) && exact_value(*n.rhs, rhs);
  bool defined = ok;
  if (ok) {
    switch (n.op) {
      case '+': mpq_add(out, out, rhs); break;
      case '-': mpq_sub(out, out, rhs); break;
      case '*': mpq_mul(out, out, rhs); break;
      default:
        if (mpq_sgn(rhs) == 0)
          defined = false;
        else
          mpq_div(out, out, rhs);
    }
  }
  mpq_clear(rhs);
  return defined;
}

// ---- Functions: one or two calls joined by an operator ---------------------------------------

struct Call {
  std::string name;
  int (*compute)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
  bool unit_interval;  // the argument must lie in -1..1
};

const Call calls[] = {
    {"sqrt", mpfr_sqrt, false}, {"ln", mpfr_log, false},   {"log", mpfr_log10, false}, {"exp", mpfr_exp, false},
    {"sin", mpfr_sin, false},   {"cos", mpfr_cos, false},  {"tan", mpfr_tan, false},   {"atan", mpfr_atan, false},
    {"asin", mpfr_asin, true},  {"acos", mpfr_acos, true},
};

struct FunctionExpression {
  const Call* first;
  std::string x;
  char op;  // 0: the first call alone
  const Call* second;
  std::string y;
};

std::string argument(Random& r, const Call& c) {
  return c.unit_interval ? "0." + std::to_string(10 + r.below(90)) : literal(r);
}

std::string print(const FunctionExpression& f) {
  std::string s = f.first->name + "(" + f.x + ")";
  if (f.op != 0) s += std::string(" ") + f.op + " " + f.second->name + "(" + f.y + ")";
  return s;
}

void call_value(const Call& c, const std::string& x, mpfr_ptr out) {
  mpq_t q;
  mpq_init(q);
  read_literal(q, x);
  mpfr_set_q(out, q, MPFR_RNDN);
  c.compute(out, out, MPFR_RNDN);
  mpq_clear(q);
}

void function_value(const FunctionExpression& f, mpfr_ptr out) {
  call_value(*f.first, f.x, out);
  if (f.op == 0) return;
  mpfr_t y;
  mpfr_init2(y, WORKING_BITS);
  call_value(*f.second, f.y, y);
  switch (f.op) {
    case '+': mpfr_add(out, out, y, MPFR_RNDN); break;
    case '-': mpfr_sub(out, out, y, MPFR_RNDN); break;
    case '*': mpfr_mul(out, out, y, MPFR_RNDN); break;
    default: mpfr_div(out, out, y, MPFR_RNDN);
  }
  mpfr_clear(y);
}

// ---- Conversions: a quantity in one unit converted to another of the same dimension -----------

const std::vector<std::vector<std::string_view>> unit_families = {
    {"mm", "cm", "m", "km", "in", "ft", "yd", "mi", "nmi"},
    {"mg", "g", "kg", "t", "oz", "lb"},
    {"ms", "s", "min", "h", "day", "week"},
    {"bit", "B", "kB", "MB", "GB", "KiB", "MiB", "GiB"},
};

struct Conversion {
  std::string x;
  const tallora::UnitDefinition* from;
  const tallora::UnitDefinition* to;
};

std::string print(const Conversion& c) {
  return c.x + " " + std::string(c.from->name) + " to " + std::string(c.to->name);
}

void factor(mpq_ptr out, const tallora::UnitDefinition& u) {
  mpz_set_ui(mpq_numref(out), u.factor_num);
  mpz_set_ui(mpq_denref(out), u.factor_den);
  mpq_canonicalize(out);
}

void conversion_value(const Conversion& c, mpq_ptr out) {
  mpq_t f;
  mpq_init(f);
  read_literal(out, c.x);
  factor(f, *c.from);
  mpq_mul(out, out, f);
  factor(f, *c.to);
  mpq_div(out, out, f);
  mpq_clear(f);
}

// ---- The three sets ----------------------------------------------------------------------------

struct Sets {
  std::vector<std::unique_ptr<Node>> arithmetic;
  std::vector<FunctionExpression> functions;
  std::vector<Conversion> conversions;
  std::vector<std::string> texts[3];
};

const Sets& sets() {
  static const Sets s = [] {
    Sets out;
    Random r;
    mpq_t q;
    mpq_init(q);
    while (out.arithmetic.size() < SET_SIZE) {
      auto tree = arithmetic_tree(r, 3);
      if (tree->op == 0 || !exact_value(*tree, q)) continue;
      out.texts[0].push_back(print(*tree));
      out.arithmetic.push_back(std::move(tree));
    }
    mpq_clear(q);
    while (out.functions.size() < SET_SIZE) {
      FunctionExpression f{};
      f.first = &calls[r.below(std::size(calls))];
      f.x = argument(r, *f.first);
      if (r.below(2) == 0) {
        f.op = "+-*/"[r.below(4)];
        f.second = &calls[r.below(std::size(calls))];
        f.y = argument(r, *f.second);
      }
      out.texts[1].push_back(print(f));
      out.functions.push_back(std::move(f));
    }
    while (out.conversions.size() < SET_SIZE) {
      const auto& family = unit_families[r.below(unit_families.size())];
      Conversion c{literal(r), tallora::unit_by_name(family[r.below(family.size())]),
                   tallora::unit_by_name(family[r.below(family.size())])};
      out.texts[2].push_back(print(c));
      out.conversions.push_back(std::move(c));
    }
    return out;
  }();
  return s;
}

// GMP's memory functions as the process started (GnuTLS's, with libqalculate loaded).
struct GmpMemory {
  void* (*allocate)(std::size_t);
  void* (*reallocate)(void*, std::size_t, std::size_t);
  void (*free)(void*, std::size_t);
};

const GmpMemory& loaded_gmp_memory() {
  static const GmpMemory m = [] {
    GmpMemory out{};
    mp_get_memory_functions(&out.allocate, &out.reallocate, &out.free);
    return out;
  }();
  return m;
}

// GMP's own functions (plain malloc, realloc and free), as in a process without GnuTLS. Blocks
// allocated under either set may be freed under the other: both end in the C library's calls.
void use_plain_gmp_memory() {
  loaded_gmp_memory();
  mp_set_memory_functions(nullptr, nullptr, nullptr);
}

void use_loaded_gmp_memory() {
  const GmpMemory& m = loaded_gmp_memory();
  mp_set_memory_functions(m.allocate, m.reallocate, m.free);
}

void per_expression(benchmark::State& state) {
  state.counters["per_expression"] = benchmark::Counter(
      static_cast<double>(SET_SIZE), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Tallora(benchmark::State& state) {
  use_plain_gmp_memory();
  const auto& texts = sets().texts[state.range(0)];
  std::size_t failed = 0;
  for (auto _ : state) {
    failed = 0;
    for (const auto& text : texts) {
      auto answer = tallora::cli::evaluate_once(text);
      failed += answer.ok ? 0 : 1;
      benchmark::DoNotOptimize(answer);
    }
  }
  per_expression(state);
  state.counters["failed"] = static_cast<double>(failed);
}

void BM_Floor(benchmark::State& state) {
  use_plain_gmp_memory();
  const Sets& s = sets();
  std::string out;
  mpq_t q;
  mpq_init(q);
  mpfr_t x;
  mpfr_init2(x, WORKING_BITS);
  for (auto _ : state) {
    switch (state.range(0)) {
      case 0:
        for (const auto& tree : s.arithmetic) {
          exact_value(*tree, q);
          sixteen_digits(q, out);
        }
        break;
      case 1:
        for (const auto& f : s.functions) {
          function_value(f, x);
          sixteen_digits(x, out);
        }
        break;
      default:
        for (const auto& c : s.conversions) {
          conversion_value(c, q);
          sixteen_digits(q, out);
        }
    }
    benchmark::DoNotOptimize(out);
  }
  mpfr_clear(x);
  mpq_clear(q);
  per_expression(state);
}

Calculator& qalculate() {
  static Calculator* calculator = [] {
    auto* c = new Calculator();
    c->loadGlobalDefinitions();
    c->setPrecision(50);
    return c;
  }();
  return *calculator;
}

void BM_Libqalculate(benchmark::State& state) {
  use_loaded_gmp_memory();
  const auto& texts = sets().texts[state.range(0)];
  Calculator& calculator = qalculate();
  EvaluationOptions eo;
  eo.parse_options.angle_unit = ANGLE_UNIT_RADIANS;
  PrintOptions po;
  po.max_decimals = 16;
  po.use_max_decimals = false;
  for (auto _ : state) {
    for (const auto& text : texts) {
      MathStructure result = calculator.calculate(text, eo);
      result.format(po);
      std::string printed = result.print(po);
      benchmark::DoNotOptimize(printed);
    }
  }
  per_expression(state);
}

const char* set_names[] = {"arithmetic", "functions", "conversions"};

}  // namespace

int main(int argc, char** argv) {
  loaded_gmp_memory();
  for (int set = 0; set < 3; ++set) {
    const std::string name = set_names[set];
    benchmark::RegisterBenchmark(("peers/" + name + "/tallora").c_str(), BM_Tallora)
        ->Arg(set)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("peers/" + name + "/gmp-mpfr-floor").c_str(), BM_Floor)
        ->Arg(set)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("peers/" + name + "/libqalculate").c_str(), BM_Libqalculate)
        ->Arg(set)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
