// Fuzzes the tokenizer and the number-literal reader: any bytes, any separators.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz_checks.hpp"
#include "fuzz_settings.hpp"
#include "tallora-core/tokenizer.hpp"

namespace {

using namespace tallora;
using fuzz::check;

void check_literal(std::string_view text) {
  try {
    if (const auto n = parse_number_literal(text)) {
      fuzz::check_number(*n);
      check(n->is_exact(), "literal not exact");
    }
  } catch (const CalcError& e) {
    check(e.kind() == CalcError::Kind::ExactTooLarge, "literal failed with another error");
  }
}

bool is_name(std::string_view s) {
  if (s.empty()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

// Digits with at most one ".", then optionally e/E, a sign and at least one digit.
bool is_normalised_number(std::string_view s) {
  std::size_t i = 0;
  bool point = false;
  while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || (s[i] == '.' && !point))) point |= s[i++] == '.';
  if (i == s.size()) return i > 0;
  if (s[i] != 'e' && s[i] != 'E') return false;
  ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const CalculationSettings settings = fuzz::draw_settings(in);
  const std::string text = in.ConsumeRemainingBytesAsString();
  check_literal(text);
  try {
    const auto tokens = tokenize(text, settings);
    check(!tokens.empty() && tokens.back().kind == TokenKind::End, "no End token");
    check(tokens.back().position == fuzz::char_count(text), "End not at the character count");
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
      const Token& t = tokens[i];
      check(t.position < tokens[i + 1].position, "positions not increasing");
      switch (t.kind) {
        case TokenKind::Number:
          check(is_normalised_number(t.text), "number text not normalised");
          check_literal(t.text);
          break;
        case TokenKind::Ident: check(is_name(t.text), "name text"); break;
        case TokenKind::End: fuzz::fail("End before the last token");
        default: check(t.text.empty(), "operator with text");
      }
    }
  } catch (const CalcError& e) {
    check(e.kind() == CalcError::Kind::Parse, "tokenizer failed with a non-parse error");
    fuzz::check_error(e, text);
  }
  return 0;
}
