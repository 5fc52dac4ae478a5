// Small owning wrappers over GMP and MPFR temporaries, so no early return leaks them.
#pragma once

#include <gmp.h>
#include <mpfr.h>

namespace tallora {

class Mpz {
public:
  Mpz() noexcept { mpz_init(v_); }
  explicit Mpz(long x) noexcept { mpz_init_set_si(v_, x); }
  ~Mpz() { mpz_clear(v_); }
  Mpz(const Mpz& o) noexcept { mpz_init_set(v_, o.v_); }
  Mpz& operator=(const Mpz& o) noexcept {
    mpz_set(v_, o.v_);
    return *this;
  }
  mpz_ptr get() noexcept { return v_; }
  mpz_srcptr get() const noexcept { return v_; }
  operator mpz_ptr() noexcept { return v_; }
  operator mpz_srcptr() const noexcept { return v_; }

private:
  mpz_t v_;
};

class Mpq {
public:
  Mpq() noexcept { mpq_init(v_); }
  ~Mpq() { mpq_clear(v_); }
  Mpq(const Mpq&) = delete;
  Mpq& operator=(const Mpq&) = delete;
  mpq_ptr get() noexcept { return v_; }
  mpq_srcptr get() const noexcept { return v_; }
  operator mpq_ptr() noexcept { return v_; }
  operator mpq_srcptr() const noexcept { return v_; }

private:
  mpq_t v_;
};

class Mpfr {
public:
  explicit Mpfr(mpfr_prec_t precision) noexcept { mpfr_init2(v_, precision); }
  ~Mpfr() { mpfr_clear(v_); }
  Mpfr(const Mpfr&) = delete;
  Mpfr& operator=(const Mpfr&) = delete;
  mpfr_ptr get() noexcept { return v_; }
  mpfr_srcptr get() const noexcept { return v_; }
  operator mpfr_ptr() noexcept { return v_; }
  operator mpfr_srcptr() const noexcept { return v_; }

private:
  mpfr_t v_;
};

}  // namespace tallora
