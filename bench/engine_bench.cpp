// Time of one whole evaluation (tokenize, parse, evaluate) over three fixed sets of
// expressions, and of the stages alone for a few of them.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "tallora-core/evaluator.hpp"
#include "tallora-core/parser.hpp"
#include "tallora-core/tokenizer.hpp"

namespace {

using namespace tallora;

struct Set {
  std::string_view name;
  AngleUnit angle;
  std::vector<std::string_view> expressions;
};

// clang-format off
const Set sets[] = {
    {"exact", AngleUnit::Radians, {
        "1 + 2 * 3 - 4 / 5",
        "(1/3 + 1/6) * 12",
        "0.1 + 0.2",
        "-2^2 + 3 * (4 - 5)",
        "2^64 - 1",
        "123456789 * 987654321 / 3",
        "1.5e3 / 0.25 - 6.02214076e23",
    }},
    {"function", AngleUnit::Radians, {
        "sqrt(2)",
        "ln(10)",
        "sin(1)",
        "cos(pi / 3)",
        "exp(1) + atan(2)",
        "approx(1/3)",
    }},
    {"function-degrees", AngleUnit::Degrees, {
        "sin(30)",
        "asin(0.5)",
    }},
    {"units", AngleUnit::Radians, {
        "5 km to mi",
        "100 C to F",
        "3 h + 20 min to s",
        "1 GiB to MB",
        "2 N * 3 m to J",
        "1 lb + 3 oz to kg",
    }},
};
// clang-format on

CalculationSettings settings_for(const Set& set) {
  CalculationSettings s;
  s.angle_unit = set.angle;
  return s;
}

void whole(benchmark::State& state, std::string_view text, CalculationSettings settings) {
  const Context context;
  for (auto _ : state) benchmark::DoNotOptimize(evaluate(text, context, settings));
}

void tokenize_only(benchmark::State& state, std::string_view text, CalculationSettings settings) {
  for (auto _ : state) benchmark::DoNotOptimize(tokenize(text, settings));
}

void parse_only(benchmark::State& state, std::string_view text, CalculationSettings settings) {
  const Context context;
  for (auto _ : state) benchmark::DoNotOptimize(parse_input(text, settings, context));
}

// The tree is built once; only the walk is timed.
void eval_only(benchmark::State& state, std::string_view text, CalculationSettings settings) {
  const Context context;
  const ParsedExpr tree = parse_input(text, settings, context);
  for (auto _ : state) benchmark::DoNotOptimize(eval_expr(*tree, context, settings));
}

}  // namespace

int main(int argc, char** argv) {
  for (const auto& set : sets)
    for (auto text : set.expressions)
      benchmark::RegisterBenchmark(("evaluate/" + std::string(set.name) + "/" + std::string(text)).c_str(), whole, text,
                                   settings_for(set));
  for (const auto& set : {sets[0], sets[1], sets[3]}) {
    const auto text = set.expressions.front();
    const std::string suffix = std::string(set.name) + "/" + std::string(text);
    benchmark::RegisterBenchmark(("stage/tokenize/" + suffix).c_str(), tokenize_only, text, settings_for(set));
    benchmark::RegisterBenchmark(("stage/parse/" + suffix).c_str(), parse_only, text, settings_for(set));
    benchmark::RegisterBenchmark(("stage/eval/" + suffix).c_str(), eval_only, text, settings_for(set));
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
