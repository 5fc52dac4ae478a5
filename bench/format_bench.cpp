// Cost of turning one value into its result record, the work done after every evaluation.
#include <benchmark/benchmark.h>

#include "tallora-core/big.hpp"
#include "tallora-core/format.hpp"
#include "tallora-core/result.hpp"

namespace tallora {
namespace {

Number q(const char* text) {
  Mpq r;
  mpq_set_str(r, text, 10);
  mpq_canonicalize(r);
  return Number::exact(r);
}

Number sqrt2() {
  Mpfr f(245);
  mpfr_set_ui(f, 2, MPFR_RNDN);
  mpfr_sqrt(f, f, MPFR_RNDN);
  return Number::approx(f);
}

DisplaySettings settings(OutputFormat format, bool grouping) {
  DisplaySettings s;
  s.output_format = format;
  s.grouping = grouping;
  s.locale = LocaleSettings{"fr-FR", U',', U'\u202f'};
  return s;
}

void BM_ResultExactThird(benchmark::State& state) {
  const Value v = Value::real(q("1/3"));
  const DisplaySettings s = settings(OutputFormat::Automatic, false);
  for (auto _ : state) benchmark::DoNotOptimize(v.result(s));
}
BENCHMARK(BM_ResultExactThird);

void BM_ResultApproximate(benchmark::State& state) {
  const Value v = Value::real(sqrt2());
  const DisplaySettings s = settings(OutputFormat::Automatic, true);
  for (auto _ : state) benchmark::DoNotOptimize(v.result(s));
}
BENCHMARK(BM_ResultApproximate);

void BM_ResultComplexWithUnit(benchmark::State& state) {
  const Value v{q("1234567/8"), q("-3/4"), Dimension::of(1), "km"};
  const DisplaySettings s = settings(OutputFormat::Automatic, true);
  for (auto _ : state) benchmark::DoNotOptimize(v.result(s));
}
BENCHMARK(BM_ResultComplexWithUnit);

void BM_FormatNumber(benchmark::State& state) {
  const Number n = q("123456789/7");
  DisplaySettings s = settings(static_cast<OutputFormat>(state.range(0)), true);
  s.decimal_places = 4;
  for (auto _ : state) benchmark::DoNotOptimize(format_number(n, s));
}
BENCHMARK(BM_FormatNumber)->DenseRange(0, 7);

void BM_FormatManyDigits(benchmark::State& state) {
  const Number n = q("1/7");
  DisplaySettings s = settings(OutputFormat::Automatic, false);
  s.precision = static_cast<std::uint16_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(format_number(n, s));
}
BENCHMARK(BM_FormatManyDigits)->Arg(50)->Arg(1000)->Arg(20000);

}  // namespace
}  // namespace tallora
