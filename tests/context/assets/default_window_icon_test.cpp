#include "context/default_window_icon.hpp"

#include <gtest/gtest.h>

#include <array>

namespace tallora::context {
namespace {

using Rgba = std::array<int, 4>;

Rgba pixel(std::size_t x, std::size_t y) {
  const auto icon = default_window_icon();
  const std::size_t at = (y * window_icon_side + x) * 4;
  return {icon[at], icon[at + 1], icon[at + 2], icon[at + 3]};
}

// The mark is drawn on a 512-unit square: rounded square (corner radius 116), a disc of
// #71938f and two bars of #f9faf6 at 194..238 and 274..318 high, 164..348 wide. One icon
// pixel covers 16 units.
TEST(DefaultWindowIcon, ShowsTheMarkOnATransparentCorneredSquare) {
  EXPECT_EQ(default_window_icon().size(), 4096u);
  for (const auto& [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) {
    EXPECT_EQ(pixel(x, y)[3], 0) << x << "," << y;
  }
  EXPECT_EQ(pixel(16, 16), (Rgba{0x71, 0x93, 0x8f, 255}));  // units 256..272: disc between the bars
  EXPECT_EQ(pixel(16, 13), (Rgba{0xf9, 0xfa, 0xf6, 255}));  // units 208..224: upper bar
  EXPECT_EQ(pixel(16, 18), (Rgba{0xf9, 0xfa, 0xf6, 255}));  // units 288..304: lower bar
}

TEST(DefaultWindowIcon, EdgePixelsKeepTheirColourUnderPartialAlpha) {
  // The left edge pixel of the middle row is partly covered by the light border. Straight
  // alpha keeps its colour light; premultiplied it would darken with its alpha.
  const auto edge = pixel(0, 16);
  EXPECT_GT(edge[3], 100);
  EXPECT_LT(edge[3], 255);
  EXPECT_GE(edge[0], 0xd0);
  EXPECT_GE(edge[1], 0xd0);
  EXPECT_GE(edge[2], 0xc8);
}

}  // namespace
}  // namespace tallora::context
