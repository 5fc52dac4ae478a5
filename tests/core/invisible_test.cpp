#include "tallora-core/invisible.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tallora {
namespace {

TEST(InvisibleCharacters, ThoseThatShowAsNothingAloneAndNoOthers) {
  struct Case {
    char32_t c;
    bool invisible;
    const char* what;
  };
  const Case cases[] = {
      {U'\0', true, "NUL, a C0 control"},
      {U'\t', true, "tab"},
      {0x1F, true, "unit separator"},
      {0x7F, true, "delete"},
      {0x80, true, "a C1 control"},
      {0x9F, true, "the last C1 control"},
      {U' ', false, "the plain space shows as a blank"},
      {0xA0, true, "no-break space"},
      {0x2003, true, "em space"},
      {0x202F, true, "narrow no-break space"},
      {0x3000, true, "ideographic space"},
      {0x2028, true, "line separator"},
      {0x2029, true, "paragraph separator"},
      {0xAD, true, "soft hyphen"},
      {0x061C, true, "Arabic letter mark"},
      {0x200B, true, "zero-width space"},
      {0x200C, true, "zero-width non-joiner"},
      {0x200D, true, "zero-width joiner"},
      {0x200E, true, "left-to-right mark"},
      {0x200F, true, "right-to-left mark"},
      {0x202E, true, "right-to-left override"},
      {0x2060, true, "word joiner"},
      {0x2066, true, "left-to-right isolate"},
      {0xFEFF, true, "byte order mark"},
      {0xE0001, true, "language tag"},
      {0xE007F, true, "cancel tag"},
      {0x0301, true, "combining acute accent, a non-spacing mark"},
      {0x0903, true, "Devanagari visarga, a spacing mark"},
      {0x20DD, true, "combining enclosing circle"},
      {0x034F, true, "combining grapheme joiner"},
      {0xFE0F, true, "variation selector 16"},
      {0xE0100, true, "variation selector 17"},
      {0x180B, true, "Mongolian free variation selector"},
      {0x115F, true, "Hangul choseong filler, a letter that is default-ignorable"},
      {0x3164, true, "Hangul filler"},
      {0xFFA0, true, "half-width Hangul filler"},
      {0x2800, true, "Braille pattern blank"},
      {0x0378, true, "unassigned"},
      {0xFDD0, true, "a noncharacter"},
      {0xFFFF, true, "a noncharacter"},
      {0x10FFFF, true, "the last code point, a noncharacter"},
      {U'$', false, "dollar sign"},
      {U'~', false, "tilde"},
      {U'`', false, "backtick"},
      {0xA9, false, "copyright sign"},
      {0xB5, false, "micro sign"},
      {0x03C0, false, "Greek pi"},
      {0x07FF, false, "NKo taman sign"},
      {0x0800, false, "Samaritan alaf"},
      {0x2801, false, "Braille dot 1"},
      {0x20AC, false, "euro sign"},
      {0xE000, false, "private use: whatever the font draws"},
      {0xFFFD, false, "replacement character"},
      {0x10000, false, "Linear B syllable"},
      {0x1F600, false, "grinning face"},
  };
  for (const auto& c : cases) EXPECT_EQ(is_invisible_character(c.c), c.invisible) << c.what;
}

TEST(InvisibleCharacters, CodePointNamesHaveAtLeastFourDigits) {
  EXPECT_EQ(code_point_name(0), "U+0000");
  EXPECT_EQ(code_point_name(U'A'), "U+0041");
  EXPECT_EQ(code_point_name(0x200F), "U+200F");
  EXPECT_EQ(code_point_name(0xFEFF), "U+FEFF");
  EXPECT_EQ(code_point_name(0xE0001), "U+E0001");
  EXPECT_EQ(code_point_name(0x10FFFF), "U+10FFFF");
}

TEST(InvisibleCharacters, QuotedBetweenBackticksOnlyWhenVisible) {
  EXPECT_EQ(quoted_character(U'$'), "`$`");
  EXPECT_EQ(quoted_character(0x03C0), "`\u03C0`");
  EXPECT_EQ(quoted_character(0x1F600), "`\U0001F600`");
  EXPECT_EQ(quoted_character(0x200F), "U+200F");
  EXPECT_EQ(quoted_character(0x0301), "U+0301");
  EXPECT_EQ(quoted_character(0), "U+0000");
}

}  // namespace
}  // namespace tallora
