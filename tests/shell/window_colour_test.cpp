#include <gtest/gtest.h>

#include "shell/window_colour.hpp"

namespace {

using tallora::context::Rgba;
using tallora::shell::parse_hex_colour;

TEST(WindowColour, ReadsBothCasesAsTheSameOpaqueColour) {
  EXPECT_EQ(parse_hex_colour("#f7f4ed"), (Rgba{0xf7, 0xf4, 0xed, 255}));
  EXPECT_EQ(parse_hex_colour("#F7F4ED"), (Rgba{247, 244, 237, 255}));
  EXPECT_EQ(parse_hex_colour("#000000"), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(parse_hex_colour("#aB09fF"), (Rgba{0xab, 0x09, 0xff, 255}));
}

TEST(WindowColour, RefusesEverythingButSevenByteHash) {
  for (const char* text : {"#fff", "f7f4ed", "#f7f4ed00", "#g7f4ed", "#+7f4ed", " #f7f4ed", "#f7f4ed ", "", "#",
                           "##f7f4e", "#-1f4ed", "#0x1234", "#f7f4\xc3\xa9", "#\xc3\xa9\xc3\xa9\xc3\xa9"}) {
    EXPECT_FALSE(parse_hex_colour(text)) << text;
  }
}

}  // namespace
