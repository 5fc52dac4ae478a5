// Numbers for tests, written as text so any size reads naturally.
#pragma once

#include "tallora-core/big.hpp"
#include "tallora-core/number.hpp"

namespace tallora::testing {

/// An exact number from "n" or "n/d" in decimal, any size.
inline Number q(const char* text) {
  Mpq r;
  mpq_set_str(r, text, 10);
  mpq_canonicalize(r);
  return Number::exact(r);
}

/// The float nearest a decimal text at `bits` precision.
inline Number approx(const char* decimal, mpfr_prec_t bits) {
  Mpfr f(bits);
  mpfr_set_str(f, decimal, 10, MPFR_RNDN);
  return Number::approx(f);
}

}  // namespace tallora::testing
