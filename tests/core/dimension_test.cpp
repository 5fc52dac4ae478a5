#include "tallora-core/dimension.hpp"

#include <gtest/gtest.h>

#include "tallora-core/errors.hpp"

namespace tallora {
namespace {

bool overflows(auto&& f) {
  try {
    f();
  } catch (const CalcError& e) {
    return e.kind() == CalcError::Kind::DimensionOverflow;
  }
  return false;
}

TEST(Dimension, Text) {
  const std::pair<Dimension, std::string_view> cases[] = {
      {Dimension::of(1, 1, -2), "m · kg · s^-2"},
      {Dimension::of(0, 0, 0, 0, 0, 0, 0, 1), "B"},
      {Dimension{}, ""},
      {Dimension::of(2), "m^2"},
      {Dimension::of(0, 0, -1), "s^-1"},
      {Dimension::of(-128), "m^-128"},
      {Dimension::of(0, 0, 0, 1, 1, 1, 1, 1), "A · K · mol · cd · B"},
  };
  for (const auto& [d, text] : cases) EXPECT_EQ(d.text(), text);
}

TEST(Dimension, ScaledAndCombinedOverflow) {
  EXPECT_TRUE(overflows([] { return Dimension::of(64).scaled(2); }));
  EXPECT_EQ(Dimension::of(64).scaled(-2), Dimension::of(-128));
  EXPECT_TRUE(overflows([] { return Dimension::of(1).scaled(1 << 30); }));
  EXPECT_TRUE(overflows([] { return Dimension::of(100).combined(Dimension::of(28), +1); }));
  EXPECT_TRUE(overflows([] { return Dimension{}.combined(Dimension::of(-128), -1); }));
  EXPECT_EQ(Dimension::of(1, 1).combined(Dimension::of(0, 1, 2), -1), Dimension::of(1, 0, -2));
  EXPECT_EQ(Dimension::of(1, 2, 3).scaled(0), Dimension{});
}

}  // namespace
}  // namespace tallora
