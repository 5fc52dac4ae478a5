// Invariants the fuzz targets check on every answer of the engine.
#pragma once

#include <gmp.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tallora-core/errors.hpp"
#include "tallora-core/number.hpp"
#include "tallora-core/units.hpp"
#include "tallora-core/value.hpp"

namespace tallora::fuzz {

[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

inline void check(bool ok, const char* what) {
  if (!ok) fail(what);
}

/// Characters of valid UTF-8 text (or, for any text, its count of non-continuation bytes).
inline std::size_t char_count(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char b : text) n += (b & 0xC0) != 0x80;
  return n;
}

inline void check_number(const Number& n) {
  if (n.is_exact()) {
    mpq_srcptr q = n.rational();
    check(mpz_sgn(mpq_denref(q)) > 0, "exact denominator not positive");
    mpz_t g;
    mpz_init(g);
    mpz_gcd(g, mpq_numref(q), mpq_denref(q));
    const bool reduced = mpz_cmp_ui(g, 1) == 0;
    mpz_clear(g);
    check(reduced, "exact number not reduced");
  } else {
    check(mpfr_number_p(n.flt()) != 0, "approximate number not finite");
    check(n.precision() >= MPFR_PREC_MIN, "bad precision");
  }
}

inline void check_value(const Value& v) {
  check_number(v.re);
  if (v.im) check_number(*v.im);
  if (v.unit) {
    const UnitDefinition* unit = unit_by_name(*v.unit);
    check(unit != nullptr, "display unit is no unit");
    check(unit->dimension == v.dimension, "display unit of another dimension");
  }
}

inline void check_error(const CalcError& e, std::string_view text) {
  check(!e.message().empty(), "empty message");
  if (e.kind() == CalcError::Kind::Parse) check(e.position() <= char_count(text), "parse position past the end");
}

}  // namespace tallora::fuzz
