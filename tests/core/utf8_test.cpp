#include "tallora-core/utf8.hpp"

#include <gtest/gtest.h>

namespace tallora {
namespace {

TEST(Utf8, AcceptsWellFormedAndRefusesIllFormedText) {
  const std::pair<std::string_view, bool> cases[] = {
      {"", true},
      {"2 + 2", true},
      {"\xC3\xA9", true},          // é
      {"\xE2\x80\x94", true},      // em dash
      {"\xF0\x9F\x98\x80", true},  // emoji, four bytes
      {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
      {"\xFF", false},
      {"\x80", false},              // lone continuation byte
      {"\xC3", false},              // truncated
      {"\xE2\x80", false},          // truncated
      {"\xC0\xAF", false},          // overlong "/"
      {"\xE0\x80\xAF", false},      // overlong "/"
      {"\xED\xA0\x80", false},      // surrogate U+D800
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"ok\xFFok", false},
  };
  for (const auto& [bytes, valid] : cases) EXPECT_EQ(is_valid_utf8(bytes), valid) << ::testing::PrintToString(bytes);
}

TEST(Utf8, LossyConversionReplacesEachMaximalIllFormedPart) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"plain", "plain"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      // E2 80 is one truncated sequence: one replacement, then the following "x" survives.
      {"\xE2\x80x", "\xEF\xBF\xBDx"},
      // Two lone continuation bytes are two ill-formed parts.
      {"\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      // C0 can never start a sequence: it and the following byte are replaced one by one.
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"/tmp/caf\xC3\xA9", "/tmp/caf\xC3\xA9"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(utf8_lossy(bytes), text) << ::testing::PrintToString(bytes);
}

TEST(TrimWhiteSpace, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {" 7 * 6 ", "7 * 6"},
      {"\t\n\v\f\r2\r\n", "2"},
      {"\xC2\xA0"
       "1\xE3\x80\x80",
       "1"},  // no-break space, ideographic space
      {"\xE2\x80\xAF"
       "1 + 1\xE2\x80\xA8",
       "1 + 1"},  // narrow no-break space, line separator
      {"\xC2\x85"
       "x\xE1\x9A\x80",
       "x"},  // next line, ogham space mark
      {"   ", ""},
      {"", ""},
      {"a  b", "a  b"},
      // Zero-width space is not white space.
      {"\xE2\x80\x8B"
       "1",
       "\xE2\x80\x8B"
       "1"},
      {"caf\xC3\xA9 ", "caf\xC3\xA9"},
  };
  for (const auto& [text, trimmed] : cases)
    EXPECT_EQ(trim_white_space(text), trimmed) << ::testing::PrintToString(text);
}

}  // namespace
}  // namespace tallora
