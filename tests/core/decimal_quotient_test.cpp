#include "tallora-core/decimal_quotient.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/number_fixtures.hpp"

namespace tallora::detail {
namespace {

using tallora::testing::q;

TEST(ScaledQuotient, DigitsAndWhereTheRestLies) {
  struct Case {
    const char* value;
    long scale;
    const char* digits;
    Rest rest;
  };
  const Case cases[] = {
      {"1/8", 2, "12", Rest::Half},
      {"-1/8", 2, "12", Rest::Half},  // the magnitude
      {"1/8", 3, "125", Rest::Zero},
      {"2/3", 3, "666", Rest::AboveHalf},
      {"1/3", 3, "333", Rest::BelowHalf},
      {"0", 5, "0", Rest::Zero},
      {"1/7", -1, "0", Rest::BelowHalf},
      {"6", -1, "0", Rest::AboveHalf},
      {"5", -1, "0", Rest::Half},
      {"123456789", -4, "12345", Rest::AboveHalf},
      {"18446744073709551615/7", 2, "263524915338707880214", Rest::BelowHalf},  // words at their largest
      // GMP integers: a denominator past a word, and a scale past MAX_WORD_SCALE.
      {"1/40000000000000000000", 20, "2", Rest::Half},
      {"1/40000000000000000000", 21, "25", Rest::Zero},
  };
  for (const auto& c : cases) {
    std::string out = "x";  // appended to, never replaced
    EXPECT_EQ(append_scaled_quotient(out, q(c.value).rational(), c.scale), c.rest) << c.value << " at " << c.scale;
    EXPECT_EQ(out, std::string("x") + c.digits) << c.value << " at " << c.scale;
  }
  // Across the limit of the word path, 1/3 keeps its threes and 2/3 its sixes.
  for (long scale : {MAX_WORD_SCALE - 1, MAX_WORD_SCALE, MAX_WORD_SCALE + 1, -MAX_WORD_SCALE - 1}) {
    std::string third, two_thirds;
    const Rest a = append_scaled_quotient(third, q("1/3").rational(), scale);
    const Rest b = append_scaled_quotient(two_thirds, q("20/3").rational(), scale);
    if (scale < 0) {
      EXPECT_EQ(third + two_thirds, "00");
      EXPECT_EQ(a, Rest::BelowHalf);
      EXPECT_EQ(b, Rest::BelowHalf);
      continue;
    }
    EXPECT_EQ(third, std::string(static_cast<std::size_t>(scale), '3')) << scale;
    EXPECT_EQ(two_thirds, std::string(static_cast<std::size_t>(scale) + 1, '6')) << scale;
    EXPECT_EQ(a, Rest::BelowHalf);
    EXPECT_EQ(b, Rest::AboveHalf);
  }
}

TEST(ExactSignificantDigits, AnyExponentEstimateEndsAtTheSameDigits) {
  struct Case {
    const char* value;
    std::size_t count;
    RoundingMode mode;
    const char* digits;
    long exponent;
  };
  const Case cases[] = {
      {"1/7", 5, RoundingMode::HalfEven, "14286", 0},
      {"-22/7", 3, RoundingMode::TowardZero, "314", 1},
      {"99995/1000", 4, RoundingMode::HalfEven, "1000", 3},  // 99.995 carries to 100.0
      {"99995/1000", 4, RoundingMode::TowardZero, "9999", 2},
      {"1/800000000000000000000000000000", 2, RoundingMode::HalfUp, "13", -29},
      {"123456789012345678901234567890", 3, RoundingMode::HalfUp, "123", 30},
  };
  for (const auto& c : cases) {
    for (long estimate : {c.exponent - 40, c.exponent - 2, c.exponent - 1, c.exponent, c.exponent + 1, c.exponent + 3,
                          c.exponent + 40}) {
      std::string digits = "stale";
      long exponent = estimate;
      exact_significant_digits(digits, exponent, c.count, q(c.value).rational(), c.mode);
      EXPECT_EQ(digits, c.digits) << c.value << " from " << estimate;
      EXPECT_EQ(exponent, c.exponent) << c.value << " from " << estimate;
    }
    const long estimate = estimated_decimal_exponent(q(c.value).rational());
    // The estimate is the value's own exponent or one less (a carry may raise the rounded one).
    EXPECT_LE(estimate, c.exponent) << c.value;
    EXPECT_GE(estimate, c.exponent - 2) << c.value;
  }
}

TEST(RoundsUp, ByModeRestAndParity) {
  EXPECT_FALSE(rounds_up(Rest::Half, false, RoundingMode::HalfEven));
  EXPECT_TRUE(rounds_up(Rest::Half, true, RoundingMode::HalfEven));
  EXPECT_TRUE(rounds_up(Rest::Half, false, RoundingMode::HalfUp));
  EXPECT_FALSE(rounds_up(Rest::BelowHalf, true, RoundingMode::HalfUp));
  EXPECT_TRUE(rounds_up(Rest::AboveHalf, false, RoundingMode::HalfEven));
  EXPECT_FALSE(rounds_up(Rest::AboveHalf, true, RoundingMode::TowardZero));
  EXPECT_FALSE(rounds_up(Rest::Zero, true, RoundingMode::HalfUp));
}

TEST(IncrementDecimal, CarriesIntoANewLeadingDigit) {
  std::string digits = "-129";
  EXPECT_FALSE(increment_decimal(digits, 1));
  EXPECT_EQ(digits, "-130");
  digits = "-999";
  EXPECT_TRUE(increment_decimal(digits, 1));
  EXPECT_EQ(digits, "-1000");
}

}  // namespace
}  // namespace tallora::detail
