// One real number: an exact reduced rational or an MPFR float with its own precision.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include <gmp.h>
#include <mpfr.h>

namespace tallora {

/// Lowest precision of an approximate result of the four operations and of power.
inline constexpr mpfr_prec_t MIN_ARITHMETIC_BITS = 199;
/// Largest magnitude_bits of the exact operands of one operation.
inline constexpr std::uint64_t EXACT_BITS_LIMIT = 262144;
/// Largest binary exponent of an angle (in radians) whose sine or cosine is computed. Reducing a
/// larger one modulo 2 pi needs pi to more bits than the exponent, which takes minutes to hours,
/// so such an angle is refused as out of range (CalcError::NonFiniteResult).
inline constexpr mpfr_exp_t MAX_TRIG_ARGUMENT_EXPONENT = mpfr_exp_t{1} << 20;

/// Bits of working precision for a precision in decimal digits (0 = automatic, 64 digits).
std::uint32_t working_precision_bits(std::uint16_t digits) noexcept;

/// True when x is not NaN and lies in -1..1, both ends included.
bool within_unit_interval(mpfr_srcptr x) noexcept;

/// An exact rational (always reduced, denominator >= 1) or an approximate binary float.
/// Owns its storage: moves are cheap, copies are deep. An exact number whose numerator and
/// denominator each fit a machine word is held inline and computed with machine arithmetic; a
/// larger one is a GMP rational.
class Number {
public:
  /// The exact zero.
  Number() noexcept { set_small(false, 0, 1); }
  static Number integer(long value) noexcept;
  /// The exact num/den, reduced; `den` must not be 0.
  static Number ratio(std::int64_t num, std::uint64_t den) noexcept;
  static Number ratio(bool negative, std::uint64_t magnitude, std::uint64_t den) noexcept;
  /// Takes an exact rational; `q` must already be canonical (reduced, positive denominator).
  static Number exact(mpq_srcptr q);
  /// Takes the value of a canonical rational, stealing its storage when it needs GMP's; `q` is
  /// left as 0 (or untouched) and stays owned by the caller.
  static Number exact_from(mpq_ptr q) noexcept;
  /// Copies an approximate value at its own precision.
  static Number approx(mpfr_srcptr x);
  /// Steals an initialised MPFR float; `x` is left re-initialised (tiny) and stays owned by the caller.
  static Number approx_from(mpfr_ptr x) noexcept;

  Number(const Number& other);
  Number& operator=(const Number& other);
  Number(Number&& other) noexcept { take(other); }
  Number& operator=(Number&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  ~Number() { release(); }

  bool is_exact() const noexcept { return kind_ != Kind::Approx; }
  bool is_approx() const noexcept { return kind_ == Kind::Approx; }
  /// The rational; only for an exact number. Valid while this number lives unchanged.
  mpq_srcptr rational() const noexcept { return &u_.q; }
  /// The float; only for an approximate number.
  mpfr_srcptr flt() const noexcept { return &u_.f; }
  /// Precision in bits of an approximate number; 0 for an exact one.
  mpfr_prec_t precision() const noexcept { return is_exact() ? 0 : mpfr_get_prec(&u_.f); }

  /// Exact when both operands are exact; otherwise rounded to nearest at the largest of the
  /// operands' precisions and MIN_ARITHMETIC_BITS. An approximate result beyond MPFR's
  /// exponent range throws CalcError::NonFiniteResult.
  static Number add(const Number& a, const Number& b);
  static Number sub(const Number& a, const Number& b);
  static Number mul(const Number& a, const Number& b);
  /// As `add`; also throws CalcError::DivisionByZero for an exact zero or an approximate zero divisor.
  static Number div(const Number& a, const Number& b);
  /// As `add`, `sub` and `mul`, but an approximate result beyond MPFR's exponent range is kept
  /// (infinite or NaN) instead of refused: for callers that try another way when it is.
  static Number add_unbounded(const Number& a, const Number& b);
  static Number sub_unbounded(const Number& a, const Number& b);
  static Number mul_unbounded(const Number& a, const Number& b);

  Number neg() const;
  Number abs() const;
  /// An approximate number of `bits` precision, rounded to nearest; `bits` must not be 0.
  Number to_float(mpfr_prec_t bits) const;
  /// Writes this number into `out`, rounded to nearest at out's precision.
  void set_float(mpfr_ptr out) const noexcept;
  /// Size of an exact number: bit length of |numerator| plus bit length of the denominator; 0 when approximate.
  std::uint64_t magnitude_bits() const noexcept;
  /// Bit lengths of |numerator| (0 for zero) and of the denominator of an exact number.
  std::uint64_t numerator_bits() const noexcept;
  std::uint64_t denominator_bits() const noexcept;
  /// True for every exact number and for an approximate one that is neither infinite nor NaN.
  bool is_finite() const noexcept { return is_exact() || mpfr_number_p(&u_.f) != 0; }
  /// Compares |this| with |other|: negative, zero or positive.
  int compare_magnitude(const Number& other) const;
  /// True for the exact zero and for an approximate zero of either sign.
  bool is_zero() const noexcept;
  /// True when the sign is negative (an approximate -0 counts as negative).
  bool sign_bit() const noexcept;
  /// True for an exact integer.
  bool is_integer() const noexcept {
    return kind_ == Kind::Small ? small_[1] == 1 : kind_ == Kind::Big && mpz_cmp_ui(mpq_denref(&u_.q), 1) == 0;
  }
  /// True for an exact integer within -limit..limit, whose value is then written to `out`.
  bool integer_within(std::int64_t limit, std::int64_t& out) const noexcept;
  /// True for an exact number whose |numerator| and denominator each fit a machine word; they
  /// and the sign are then written out.
  bool word_parts(bool& negative, std::uint64_t& numerator, std::uint64_t& denominator) const noexcept {
    if (kind_ != Kind::Small) return false;
    negative = small_negative();
    numerator = small_[0];
    denominator = small_[1];
    return true;
  }

  /// Text that reads back as this number: "5", "-7/3", or "approx(d.ddd…)" with every digit
  /// of the float's precision (result.cpp).
  std::string canonical_text() const;

private:
  union Storage {
    __mpq_struct q;
    __mpfr_struct f;
  };
  enum class Op : std::uint8_t { Add, Sub, Mul, Div };
  enum class Range : bool { Checked, Unbounded };
  // Small: |numerator| and denominator in small_, which u_.q views (alloc 0: GMP only reads it).
  // Big: u_.q owns GMP storage, and the value does not fit the small form. Approx: u_.f owns
  // MPFR storage.
  enum class Kind : std::uint8_t { Small, Big, Approx };

  struct Uninitialised {};
  explicit Number(Uninitialised) noexcept {}

  void set_small(bool negative, mp_limb_t magnitude, mp_limb_t denominator) noexcept {
    kind_ = Kind::Small;
    small_[0] = magnitude;
    small_[1] = denominator;
    u_.q._mp_num._mp_alloc = 0;
    u_.q._mp_num._mp_size = magnitude == 0 ? 0 : (negative ? -1 : 1);
    u_.q._mp_num._mp_d = &small_[0];
    u_.q._mp_den._mp_alloc = 0;
    u_.q._mp_den._mp_size = 1;
    u_.q._mp_den._mp_d = &small_[1];
  }
  bool small_negative() const noexcept { return u_.q._mp_num._mp_size < 0; }
  // GMP and MPFR structures hold only a pointer to their limbs, so a bitwise move is sound as
  // long as the source is left without storage and never cleared twice. A small number's view
  // points into the number itself and is pointed at the new place.
  void take(Number& other) noexcept {
    std::memcpy(static_cast<void*>(this), &other, sizeof *this);
    if (kind_ == Kind::Small) {
      u_.q._mp_num._mp_d = &small_[0];
      u_.q._mp_den._mp_d = &small_[1];
    } else {
      other.set_small(false, 0, 1);
    }
  }
  void release() noexcept {
    if (kind_ != Kind::Small) release_storage();
  }
  void release_storage() noexcept;
  static Number combine(const Number& a, const Number& b, Op op, Range range);
  static Number combine_exact(const Number& a, const Number& b, Op op);

  Storage u_;
  mp_limb_t small_[2];
  Kind kind_;
};

}  // namespace tallora
