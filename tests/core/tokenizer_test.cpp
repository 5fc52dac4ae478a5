#include "tallora-core/tokenizer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tallora-core/big.hpp"
#include "tallora-core/errors.hpp"

namespace tallora {
namespace {

CalculationSettings plain_input() { return CalculationSettings{}; }

CalculationSettings locale_input(char32_t decimal, char32_t grouping) {
  CalculationSettings s;
  s.decimal_input = true;
  s.locale = LocaleSettings{"xx", decimal, grouping};
  return s;
}

const char* kind_name(TokenKind kind) {
  switch (kind) {
    case TokenKind::Number: return "Number";
    case TokenKind::Ident: return "Ident";
    case TokenKind::Plus: return "Plus";
    case TokenKind::Minus: return "Minus";
    case TokenKind::Star: return "Star";
    case TokenKind::Slash: return "Slash";
    case TokenKind::Caret: return "Caret";
    case TokenKind::Equals: return "Equals";
    case TokenKind::LParen: return "LParen";
    case TokenKind::RParen: return "RParen";
    case TokenKind::Comma: return "Comma";
    case TokenKind::End: return "End";
  }
  return "?";
}

// "Number(1.5)@0 Comma@3 End@4": kind, text when it has one, position.
std::string describe(const std::vector<Token>& tokens) {
  std::string out;
  for (const auto& t : tokens) {
    if (!out.empty()) out += ' ';
    out += kind_name(t.kind);
    if (!t.text.empty()) out += "(" + t.text + ")";
    out += "@" + std::to_string(t.position);
  }
  return out;
}

std::string error_text(std::string_view text, const CalculationSettings& settings) {
  try {
    tokenize(text, settings);
  } catch (const CalcError& e) {
    return std::string(e.code()) + ": " + e.message();
  }
  return "no error";
}

struct TokenCase {
  std::string_view text;
  CalculationSettings settings;
  std::string_view tokens;
};

TEST(Tokenizer, TokenLists) {
  const auto en = locale_input(U'.', U',');
  const auto de = locale_input(U',', U'.');
  const auto nbsp = locale_input(U'.', U'\u00A0');
  const TokenCase cases[] = {
      {"", plain_input(), "End@0"},
      {"2*3/4-1", plain_input(), "Number(2)@0 Star@1 Number(3)@2 Slash@3 Number(4)@4 Minus@5 Number(1)@6 End@7"},
      {"2×3÷4−1", plain_input(), "Number(2)@0 Star@1 Number(3)@2 Slash@3 Number(4)@4 Minus@5 Number(1)@6 End@7"},
      {"a=b(c)^+", plain_input(), "Ident(a)@0 Equals@1 Ident(b)@2 LParen@3 Ident(c)@4 RParen@5 Caret@6 Plus@7 End@8"},
      {"1.2.3", plain_input(), "Number(1.2)@0 Number(.3)@3 End@5"},
      {".5 5.", plain_input(), "Number(.5)@0 Number(5.)@3 End@5"},
      {".", plain_input(), "Number(.)@0 End@1"},
      {"x_1 _c Ab9", plain_input(), "Ident(x_1)@0 Ident(_c)@4 Ident(Ab9)@7 End@10"},
      {"2x", plain_input(), "Number(2)@0 Ident(x)@1 End@2"},
      {"2e3x 2E+3 1.5e-07", plain_input(), "Number(2e3)@0 Ident(x)@3 Number(2E+3)@5 Number(1.5e-07)@10 End@17"},
      {"1,5", plain_input(), "Number(1)@0 Comma@1 Number(5)@2 End@3"},
      // decimal_input off ignores the locale entirely
      {"1,5",
       [] {
         auto s = locale_input(U',', U'.');
         s.decimal_input = false;
         return s;
       }(),
       "Number(1)@0 Comma@1 Number(5)@2 End@3"},
      {"1,234.5", en, "Number(1234.5)@0 End@7"},
      {"1.5,2", en, "Number(1.5)@0 Comma@3 Number(2)@4 End@5"},
      {",5", en, "Comma@0 Number(5)@1 End@2"},
      {"1.234,5", de, "Number(1234.5)@0 End@7"},
      {",5 f(1,2)", de, "Number(.5)@0 Ident(f)@3 LParen@4 Number(1.2)@5 RParen@8 End@9"},
      {"1\u00A0000", nbsp, "Number(1000)@0 End@5"},
      {"1.234,5e-3+2,5E2", de, "Number(1234.5e-3)@0 Plus@10 Number(2.5E2)@11 End@16"},
      {"1\u00A0000.25e+1", nbsp, "Number(1000.25e+1)@0 End@11"},
      {"1 000", nbsp, "Number(1)@0 Number(000)@2 End@5"},
      // an NBSP outside a number is white space
      {"\u00A01", nbsp, "Number(1)@1 End@2"},
      {"\t1\u3000+\u2029\u00852\u202F\u205F\u1680\u200A\u000B", plain_input(), "Number(1)@1 Plus@3 Number(2)@6 End@12"},
      // positions count characters, not bytes
      {"−×÷(x", plain_input(), "Minus@0 Star@1 Slash@2 LParen@3 Ident(x)@4 End@5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe(tokenize(c.text, c.settings)), c.tokens) << c.text;
  }
}

TEST(Tokenizer, Errors) {
  const auto de = locale_input(U',', U'.');
  struct Case {
    std::string_view text;
    CalculationSettings settings;
    std::string_view error;
  };
  const Case cases[] = {
      {"$", plain_input(), "parse: Unexpected character `$` at character 0"},
      {"×$", plain_input(), "parse: Unexpected character `$` at character 1"},
      {"1 µ", plain_input(), "parse: Unexpected character `µ` at character 2"},
      {"2π", plain_input(), "parse: Unexpected character `π` at character 1"},
      {"1,5.2", de, "parse: Unexpected character `.` at character 3"},
      // Characters that show as nothing are named by their code point.
      {"1\u200F+2", plain_input(), "parse: Unexpected character U+200F at character 1"},
      {"2\u200D3", plain_input(), "parse: Unexpected character U+200D at character 1"},
      {"5\u0301", plain_input(), "parse: Unexpected character U+0301 at character 1"},
      {"1\uFE0F", plain_input(), "parse: Unexpected character U+FE0F at character 1"},
      {"\u00AD1", plain_input(), "parse: Unexpected character U+00AD at character 0"},
      {"\U000E0031", plain_input(), "parse: Unexpected character U+E0031 at character 0"},
      {"1\x7F", plain_input(), "parse: Unexpected character U+007F at character 1"},
      {"1,2\u2800", de, "parse: Unexpected character U+2800 at character 3"},
      {"2e", plain_input(), "parse: Scientific notation needs an exponent at character 2"},
      {"2e+", plain_input(), "parse: Scientific notation needs an exponent at character 3"},
      {"2exp(1)", plain_input(), "parse: Scientific notation needs an exponent at character 2"},
      {"2e−3", plain_input(), "parse: Scientific notation needs an exponent at character 2"},
      // the first failure in reading order wins
      {"$ 2e", plain_input(), "parse: Unexpected character `$` at character 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_text(c.text, c.settings), c.error) << c.text;
}

TEST(Tokenizer, InvalidUtf8IsRefusedAtTheFirstBadByte) {
  struct Case {
    std::string text;
    std::size_t position;
  };
  const Case cases[] = {
      {"1+\xFF", 2},            // never a UTF-8 byte
      {"\x80", 0},              // lone continuation byte
      {"×\xC3", 1},             // truncated two-byte sequence at the end
      {"ab\xE2\x82+", 2},       // truncated three-byte sequence before ASCII
      {"\xC0\x80", 0},          // overlong NUL
      {"\xE0\x80\xAF", 0},      // overlong "/"
      {"x\xED\xA0\x80", 1},     // UTF-16 surrogate
      {"\xF4\x90\x80\x80", 0},  // above U+10FFFF
      {"\xF5\x80\x80\x80", 0},  // lead byte beyond the range
      {"12345\xC3\x28", 5},     // bad continuation inside a number
  };
  for (const auto& c : cases) {
    try {
      tokenize(c.text, plain_input());
      ADD_FAILURE() << "no error for case at " << c.position;
    } catch (const CalcError& e) {
      EXPECT_EQ(e.message(), "Invalid UTF-8 text at character " + std::to_string(c.position));
    }
  }
  // Reading stops at the first failure: the NUL before the bad byte is reported instead.
  EXPECT_EQ(error_text(std::string("1\0\xFF", 3), plain_input()), "parse: Unexpected character U+0000 at character 1");
}

TEST(Tokenizer, WellFormedMultibyteCharactersAreAccepted) {
  // Boundaries of each sequence length: U+0080, U+07FF, U+0800, U+FFFF, U+10000, U+10FFFF (the
  // control and the two noncharacters show as nothing and are named).
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"\xC2\x80", "U+0080"},
      {"\xDF\xBF", "`\xDF\xBF`"},
      {"\xE0\xA0\x80", "`\xE0\xA0\x80`"},
      {"\xEF\xBF\xBF", "U+FFFF"},
      {"\xF0\x90\x80\x80", "`\xF0\x90\x80\x80`"},
      {"\xF4\x8F\xBF\xBF", "U+10FFFF"},
  };
  for (const auto& [ch, quoted] : cases) {
    try {
      tokenize(std::string(ch) + "1", plain_input());
      ADD_FAILURE() << "accepted";
    } catch (const CalcError& e) {
      EXPECT_EQ(e.message(), "Unexpected character " + std::string(quoted) + " at character 0");
    }
  }
}

TEST(Tokenizer, UnusualSeparatorsNeverBreakIt) {
  // Separators equal to each other, to digits, operators, white space or no scalar value at all.
  const std::pair<char32_t, char32_t> separators[] = {
      {U'.', U'.'}, {U'1', U'2'}, {U'+', U'-'}, {U' ', U'\u00A0'}, {U'e', U'x'}, {0xD800, 0x110000}, {0, 0},
  };
  for (auto [decimal, grouping] : separators) {
    const auto s = locale_input(decimal, grouping);
    for (std::string_view text : {"1.2,3 4e5", "(1+2)*3", "x 1e+", "1\u00A02"}) {
      try {
        const auto tokens = tokenize(text, s);
        EXPECT_EQ(tokens.back().kind, TokenKind::End);
      } catch (const CalcError& e) {
        EXPECT_EQ(e.kind(), CalcError::Kind::Parse);
      }
    }
  }
  // The digit loop prefers digits, so a digit separator changes nothing in "12".
  EXPECT_EQ(describe(tokenize("12", locale_input(U'1', U'2'))), "Number(12)@0 End@2");
}

TEST(Tokenizer, HugeNumberIsOneToken) {
  const std::string digits(10'000'000, '7');
  const auto tokens = tokenize(digits, plain_input());
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0].text.size(), digits.size());
  EXPECT_EQ(tokens[1].position, digits.size());
}

TEST(Tokenizer, TrimWhiteSpace) {
  EXPECT_EQ(trim_white_space("  \u3000x = 4\u00A0\t"), "x = 4");
  EXPECT_EQ(trim_white_space("\u2029"), "");
  EXPECT_EQ(trim_white_space(""), "");
  EXPECT_EQ(trim_white_space("\xFF "), "\xFF");  // bad bytes are kept for the tokenizer to report
  EXPECT_EQ(trim_white_space(" \x85"), "\x85");  // a bare continuation byte is no U+0085
  EXPECT_EQ(trim_white_space("a\u0085"), "a");
}

// num/den as GMP writes it, or "invalid", or the error code.
std::string literal(std::string_view text) {
  try {
    const auto n = parse_number_literal(text);
    if (!n) return "invalid";
    char* s = mpq_get_str(nullptr, 10, n->rational());
    std::string out(s);
    void (*free_fn)(void*, std::size_t);
    mp_get_memory_functions(nullptr, nullptr, &free_fn);
    free_fn(s, out.size() + 1);
    return out;
  } catch (const CalcError& e) {
    return std::string(e.code());
  }
}

TEST(NumberLiteral, Values) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"0.1", "1/10"},
      {"2.50e-1", "1/4"},
      {".5", "1/2"},
      {"5.", "5"},
      {"00012", "12"},
      {"1.50", "3/2"},
      {"0", "0"},
      {"0.000", "0"},
      {"0e5", "0"},
      {"2E3", "2000"},
      {"2e+3", "2000"},
      {"1234.5", "2469/2"},
      {"6.02214076e23", "602214076000000000000000"},
      {"1.0545718176461565e-34", "2109143635292313/20000000000000000000000000000000000000000000000000"},
      {"12345678901234567890.5", "24691357802469135781/2"},
      {"18446744073709551616", "18446744073709551616"},  // 2^64: past the small-integer shortcut
      {"9999999999999999999", "9999999999999999999"},    // 19 digits: the largest shortcut
      {".1234567890123456789", "1234567890123456789/10000000000000000000"},
      {"99999999.999999999990", "9999999999999999999/100000000000"},  // 20 digits, reduced
      {"1e0000000000000000000005", "100000"},                         // leading zeros in the exponent
      {"-1", "invalid"},
      {"+1", "invalid"},
      {"", "invalid"},
      {".", "invalid"},
      {".e5", "invalid"},
      {"1e", "invalid"},
      {"1e+", "invalid"},
      {"1e1.5", "invalid"},
      {"1e5e5", "invalid"},
      {"1.2.3", "invalid"},
      {"1_0", "invalid"},
      {"1e2147483647", "exact-too-large"},
      {"1e-2147483648", "exact-too-large"},
      {"1e2147483648", "invalid"},
      {"1e-2147483649", "invalid"},
      {"1e99999999999", "invalid"},
      {"1e999999999", "exact-too-large"},
      {"1e78900", "exact-too-large"},
      {"0000001e78895", "exact-too-large"},
      {"1e-78900", "exact-too-large"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(literal(text), expected) << text;
}

TEST(NumberLiteral, LargestScaleIsAccepted) {
  // 1 digit + 78,899 = 78,900 exactly.
  Mpz power;
  mpz_ui_pow_ui(power, 10, 78899);
  const auto big = parse_number_literal("1e78899");
  ASSERT_TRUE(big);
  EXPECT_EQ(mpz_cmp(mpq_numref(big->rational()), power), 0);
  EXPECT_EQ(mpz_cmp_ui(mpq_denref(big->rational()), 1), 0);
  const auto small = parse_number_literal("1e-78899");
  ASSERT_TRUE(small);
  EXPECT_EQ(mpz_cmp_ui(mpq_numref(small->rational()), 1), 0);
  EXPECT_EQ(mpz_cmp(mpq_denref(small->rational()), power), 0);
  // 78,900 digits, the fraction reduced: 5 followed by 78,899 zeros over 10^78,899 is 5.
  const std::string digits = "5." + std::string(78899, '0');
  EXPECT_EQ(literal(digits), "5");
  EXPECT_EQ(literal(digits + "0"), "exact-too-large");
}

TEST(NumberLiteral, TenMegabytesOfDigitsIsRefusedWithoutBigNumbers) {
  EXPECT_EQ(literal(std::string(10'000'000, '9')), "exact-too-large");
}

}  // namespace
}  // namespace tallora

namespace tallora {
namespace {

// With separators of one byte, ASCII text is read byte by byte; the general scanner must agree
// on every token and every error.
TEST(Tokenizer, ByteReadingAgreesWithTheScanner) {
  const std::string_view pieces[] = {
      "0",        "7",
      "12",       "1e",
      "2.5e-3",   "1,234.5",  // numbers
      ".",        ",",
      "e",        "E",
      "+",        "-",
      "(",        ")",
      "*",        "/",
      "^",        "=",  // separators and operators
      "x",        "_a",
      "to",       " ",
      "\t",       "\u00A0",  // names and white space
      "$",        std::string_view("\0", 1),
      "×",        "−",
      "µ",  // other characters
      "\xFF",     "\xC3",
      "\xE2\x82",  // not UTF-8
  };
  const std::pair<char32_t, std::optional<char32_t>> separators[] = {
      {U'.', U','}, {U',', U'.'}, {U'1', U'2'}, {U'+', U'-'}, {U'e', U'x'}, {U' ', U'_'}, {U'.', std::nullopt},
  };
  std::uint64_t seed = 17;
  const auto next = [&] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::size_t>(seed >> 33);
  };
  for (int k = 0; k < 20000; ++k) {
    std::string text;
    for (std::size_t n = next() % 9; n > 0; --n) text += pieces[next() % std::size(pieces)];
    const auto& [decimal, grouping] = separators[next() % std::size(separators)];
    CalculationSettings s = locale_input(decimal, grouping.value_or(U','));
    if (!grouping) s.decimal_input = false;
    std::string fast, general;
    try {
      fast = describe(tokenize(text, s));
    } catch (const CalcError& e) {
      fast = e.message();
    }
    try {
      general = describe(detail::tokenize_by_scanner(text, s));
    } catch (const CalcError& e) {
      general = e.message();
    }
    ASSERT_EQ(fast, general) << '"' << text << "\" with separators " << static_cast<unsigned>(decimal);
  }
}

}  // namespace
}  // namespace tallora
