#include "tallora-core/tokenizer.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "tallora-core/big.hpp"
#include "tallora-core/errors.hpp"
#include "tallora-core/invisible.hpp"

namespace tallora {

namespace {

bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_name_char(char32_t c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == '_'; }

// A character that shows as nothing (a direction mark, a joiner) is named by its code point.
std::string unexpected_character(char32_t c) { return "Unexpected character " + quoted_character(c); }

// Walks the text one scalar value at a time, counting characters for positions.
class Scanner {
public:
  explicit Scanner(std::string_view text) : text_(text) { load(); }
  /// Starts at byte offset `byte`, which is character `position` of the text.
  Scanner(std::string_view text, std::size_t byte, std::size_t position)
      : text_(text), byte_(byte), position_(position) {
    load();
  }

  bool at_end() const { return byte_ == text_.size(); }
  char32_t peek() const { return current_; }
  std::size_t position() const { return position_; }
  /// Byte offset of the current character.
  std::size_t byte() const { return byte_; }
  /// The text from byte offset `start` up to the current character.
  std::string_view since(std::size_t start) const { return text_.substr(start, byte_ - start); }
  void advance() {
    byte_ = next_byte_;
    ++position_;
    load();
  }

private:
  void load() {
    if (at_end()) {
      current_ = 0;
      return;
    }
    if (const auto byte = static_cast<unsigned char>(text_[byte_]); byte < 0x80) {  // ASCII, the usual case
      current_ = byte;
      next_byte_ = byte_ + 1;
      return;
    }
    const DecodedCodePoint d = decode_utf8(text_, byte_);
    if (!d.ok) throw CalcError::parse("Invalid UTF-8 text", position_);
    current_ = d.value;
    next_byte_ = byte_ + d.length;
  }

  std::string_view text_;
  std::size_t byte_ = 0;
  std::size_t next_byte_ = 0;
  std::size_t position_ = 0;
  char32_t current_ = 0;
};

constexpr std::optional<TokenKind> operator_kind(char32_t c) {
  switch (c) {
    case '+': return TokenKind::Plus;
    case '-':
    case U'\u2212': return TokenKind::Minus;
    case '*':
    case U'\u00D7': return TokenKind::Star;
    case '/':
    case U'\u00F7': return TokenKind::Slash;
    case '^': return TokenKind::Caret;
    case '=': return TokenKind::Equals;
    case '(': return TokenKind::LParen;
    case ')': return TokenKind::RParen;
    case ',': return TokenKind::Comma;
    default: return std::nullopt;
  }
}

struct Separators {
  char32_t decimal;
  std::optional<char32_t> grouping;
};

// The literal as written, normalised as read_number reads it: "." for the decimal separator,
// grouping separators dropped, the exponent part as written.
std::string normalised_literal(std::string_view written, const Separators& separators) {
  std::string text;
  text.reserve(written.size());
  Scanner in(written);
  bool seen_point = false;
  for (; !in.at_end(); in.advance()) {
    const char32_t c = in.peek();
    if (is_ascii_digit(c)) {
      text += static_cast<char>(c);
    } else if (c == separators.decimal && !seen_point) {
      text += '.';
      seen_point = true;
    } else if (!(separators.grouping && c == *separators.grouping && !seen_point)) {
      break;
    }
  }
  text += written.substr(in.byte());  // the exponent part
  return text;
}

Token read_number(Scanner& in, const Separators& separators) {
  Token token{TokenKind::Number, {}, in.position()};
  const std::size_t start = in.byte();
  // Most literals are written as they are normalised and are copied in one piece.
  bool verbatim = separators.decimal == U'.';
  bool seen_point = false;
  while (!in.at_end()) {
    const char32_t c = in.peek();
    if (is_ascii_digit(c)) {
      // part of the literal
    } else if (c == separators.decimal && !seen_point) {
      seen_point = true;
    } else if (separators.grouping && c == *separators.grouping && !seen_point) {
      verbatim = false;  // dropped from the literal
    } else {
      break;
    }
    in.advance();
  }
  if (!in.at_end() && (in.peek() == 'e' || in.peek() == 'E')) {
    in.advance();
    if (!in.at_end() && (in.peek() == '+' || in.peek() == '-')) in.advance();
    const std::size_t digits_start = in.position();
    while (!in.at_end() && is_ascii_digit(in.peek())) in.advance();
    if (in.position() == digits_start) throw CalcError::parse("Scientific notation needs an exponent", digits_start);
  }
  if (verbatim)
    token.text.assign(in.since(start));
  else
    token.text = normalised_literal(in.since(start), separators);
  return token;
}

}  // namespace

namespace {

// One token, or one white-space character, from the scanner's place on.
void read_token(Scanner& in, const Separators& separators, std::vector<Token>& tokens) {
  const char32_t c = in.peek();
  const bool white_space = c < 0x80 ? c == ' ' || (c >= '\t' && c <= '\r') : is_unicode_white_space(c);
  if (white_space) {
    in.advance();
    return;
  }
  const auto kind = operator_kind(c);
  if (kind && !(c == ',' && separators.decimal == U',')) {
    tokens.push_back(Token{*kind, {}, in.position()});
    in.advance();
  } else if (is_ascii_digit(c) || c == separators.decimal) {
    tokens.push_back(read_number(in, separators));
  } else if (is_ascii_letter(c) || c == '_') {
    Token& token = tokens.emplace_back(Token{TokenKind::Ident, {}, in.position()});
    const std::size_t start = in.byte();
    while (!in.at_end() && is_name_char(in.peek())) in.advance();
    token.text.assign(in.since(start));
  } else {
    throw CalcError::parse(unexpected_character(c), in.position());
  }
}

// The operator kind of each ASCII character, End for none.
constexpr std::array<TokenKind, 128> ASCII_OPERATORS = [] {
  std::array<TokenKind, 128> t{};
  t.fill(TokenKind::End);
  for (unsigned c = 0; c < t.size(); ++c)
    if (const auto kind = operator_kind(c)) t[c] = *kind;
  return t;
}();

bool is_digit_byte(unsigned char b) { return b >= '0' && b <= '9'; }
bool is_name_byte(unsigned char b) { return is_name_char(b); }

// The tokens of a text whose separators are ASCII, read as read_token reads them. ASCII
// characters are taken byte by byte, where a byte is a character; a number can then hold nothing
// but ASCII. Other characters (white space, signs and letters of other scripts, invalid text)
// go through the scanner.
void tokenize_ascii(std::string_view text, const Separators& separators, std::vector<Token>& tokens) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  std::size_t byte = 0;
  std::size_t position = 0;
  while (byte < text.size()) {
    const unsigned char c = at(byte);
    if (c >= 0x80) {
      Scanner in(text, byte, position);
      read_token(in, separators, tokens);
      byte = in.byte();
      position = in.position();
      continue;
    }
    const std::size_t start = byte;
    if (c == ' ' || (c >= '\t' && c <= '\r')) {
      ++byte;
    } else if (ASCII_OPERATORS[c] != TokenKind::End && !(c == ',' && separators.decimal == U',')) {
      tokens.push_back(Token{ASCII_OPERATORS[c], {}, position});
      ++byte;
    } else if (is_digit_byte(c) || c == separators.decimal) {
      bool verbatim = separators.decimal == U'.';
      bool seen_point = false;
      for (; byte < text.size(); ++byte) {
        const unsigned char d = at(byte);
        if (is_digit_byte(d)) {
          // part of the literal
        } else if (d == separators.decimal && !seen_point) {
          seen_point = true;
        } else if (separators.grouping && d == *separators.grouping && !seen_point) {
          verbatim = false;  // dropped from the literal
        } else {
          break;
        }
      }
      if (byte < text.size() && (at(byte) == 'e' || at(byte) == 'E')) {
        ++byte;
        if (byte < text.size() && (at(byte) == '+' || at(byte) == '-')) ++byte;
        const std::size_t digits_start = byte;
        while (byte < text.size() && is_digit_byte(at(byte))) ++byte;
        if (byte == digits_start) {
          // The scanner reports text that is not UTF-8 as soon as it reaches it.
          if (byte < text.size() && at(byte) >= 0x80 && !decode_utf8(text, byte).ok)
            throw CalcError::parse("Invalid UTF-8 text", position + (byte - start));
          throw CalcError::parse("Scientific notation needs an exponent", position + (byte - start));
        }
      }
      const std::string_view written = text.substr(start, byte - start);
      std::string literal = verbatim ? std::string(written) : normalised_literal(written, separators);
      tokens.push_back(Token{TokenKind::Number, std::move(literal), position});
    } else if (is_name_byte(c) && !is_digit_byte(c)) {
      while (byte < text.size() && is_name_byte(at(byte))) ++byte;
      tokens.push_back(Token{TokenKind::Ident, std::string(text.substr(start, byte - start)), position});
    } else {
      throw CalcError::parse(unexpected_character(c), position);
    }
    position += byte - start;
  }
  tokens.push_back(Token{TokenKind::End, {}, position});
}

Separators separators_of(const CalculationSettings& settings) {
  return settings.decimal_input ? Separators{settings.locale.decimal_separator, settings.locale.grouping_separator}
                                : Separators{U'.', std::nullopt};
}

void tokenize_by_scanner(std::string_view text, const Separators& separators, std::vector<Token>& tokens) {
  Scanner in(text);
  while (!in.at_end()) read_token(in, separators, tokens);
  tokens.push_back(Token{TokenKind::End, {}, in.position()});
}

}  // namespace

std::vector<Token> tokenize(std::string_view text, const CalculationSettings& settings) {
  const Separators separators = separators_of(settings);
  std::vector<Token> tokens;
  tokens.reserve(std::min<std::size_t>(text.size() + 1, 32));  // one allocation for a typical expression
  if (separators.decimal < 0x80 && (!separators.grouping || *separators.grouping < 0x80))
    tokenize_ascii(text, separators, tokens);
  else
    tokenize_by_scanner(text, separators, tokens);
  return tokens;
}

std::vector<Token> detail::tokenize_by_scanner(std::string_view text, const CalculationSettings& settings) {
  std::vector<Token> tokens;
  tallora::tokenize_by_scanner(text, separators_of(settings), tokens);
  return tokens;
}

namespace {

// The exponent part of a literal: an optional sign and one or more digits, within 32 bits.
std::optional<std::int64_t> parse_exponent(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                      : std::int64_t{std::numeric_limits<std::int32_t>::max()};
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > limit) return std::nullopt;
  }
  return negative ? -value : value;
}

bool all_digits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

namespace {

constexpr std::array<std::uint64_t, 20> POWERS_OF_TEN = [] {
  std::array<std::uint64_t, 20> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

// The usual literal, in one pass: at most 19 digits with at most one point and no exponent.
bool read_short_literal(std::string_view text, Number& out) {
  if (text.size() > 20) return false;
  std::uint64_t n = 0;
  std::size_t digits = 0;
  std::size_t point = text.size();
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (c >= '0' && c <= '9') {
      n = n * 10 + static_cast<std::uint64_t>(c - '0');
      ++digits;
    } else if (c == '.' && point == text.size()) {
      point = k;
    } else {
      return false;
    }
  }
  if (digits == 0 || digits > 19) return false;
  const std::size_t decimals = point == text.size() ? 0 : text.size() - point - 1;
  out = Number::ratio(false, n, POWERS_OF_TEN[decimals]);
  return true;
}

}  // namespace

LiteralStatus read_number_literal(std::string_view text, Number& out) {
  if (read_short_literal(text, out)) return LiteralStatus::Valid;
  std::int64_t exponent = 0;
  std::string_view mantissa = text;
  std::size_t e = 0;
  while (e < text.size() && text[e] != 'e' && text[e] != 'E') ++e;
  if (e < text.size()) {
    const auto parsed = parse_exponent(text.substr(e + 1));
    if (!parsed) return LiteralStatus::Invalid;
    exponent = *parsed;
    mantissa = text.substr(0, e);
  }
  std::string_view integer = mantissa;
  std::string_view fraction;
  if (const auto point = mantissa.find('.'); point != std::string_view::npos) {
    integer = mantissa.substr(0, point);
    fraction = mantissa.substr(point + 1);
  }
  if ((integer.empty() && fraction.empty()) || !all_digits(integer) || !all_digits(fraction))
    return LiteralStatus::Invalid;

  const std::uint64_t digits = integer.size() + fraction.size();
  const std::uint64_t scale = static_cast<std::uint64_t>(exponent < 0 ? -exponent : exponent);
  if (digits + scale > MAX_LITERAL_SCALE) return LiteralStatus::TooLarge;

  const std::int64_t k = exponent - static_cast<std::int64_t>(fraction.size());
  // Powers of ten that fit a limb need no big-number power.
  const auto& small_powers = POWERS_OF_TEN;
  // Up to 19 digits fit a limb; with a small power of ten the value needs no big numbers at all.
  const bool limb_digits = digits <= 19;
  std::uint64_t n = 0;
  if (limb_digits) {
    for (char c : integer) n = n * 10 + static_cast<std::uint64_t>(c - '0');
    for (char c : fraction) n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (limb_digits && k > -static_cast<std::int64_t>(small_powers.size()) &&
      k < static_cast<std::int64_t>(small_powers.size())) {
    const std::uint64_t power = small_powers[static_cast<std::size_t>(k < 0 ? -k : k)];
    if (k < 0) {
      out = Number::ratio(false, n, power);
      return LiteralStatus::Valid;
    }
    if (std::uint64_t scaled = 0; !__builtin_mul_overflow(n, power, &scaled)) {
      out = Number::ratio(false, scaled, 1);
      return LiteralStatus::Valid;
    }
  }
  Mpq q;
  mpz_ptr num = mpq_numref(q.get());
  if (limb_digits) {
    mpz_set_ui(num, n);
  } else {
    std::string all;
    all.reserve(digits);
    all.append(integer).append(fraction);
    mpz_set_str(num, all.c_str(), 10);
  }
  if (k > 0) {
    if (k < static_cast<std::int64_t>(small_powers.size())) {
      mpz_mul_ui(num, num, small_powers[static_cast<std::size_t>(k)]);
    } else {
      Mpz power;
      mpz_ui_pow_ui(power, 10, static_cast<unsigned long>(k));
      mpz_mul(num, num, power);
    }
  } else if (k < 0) {
    if (-k < static_cast<std::int64_t>(small_powers.size()))
      mpz_set_ui(mpq_denref(q.get()), small_powers[static_cast<std::size_t>(-k)]);
    else
      mpz_ui_pow_ui(mpq_denref(q.get()), 10, static_cast<unsigned long>(-k));
    mpq_canonicalize(q);
  }
  out = Number::exact_from(q);
  return LiteralStatus::Valid;
}

std::optional<Number> parse_number_literal(std::string_view text) {
  Number value;
  switch (read_number_literal(text, value)) {
    case LiteralStatus::Valid: return value;
    case LiteralStatus::Invalid: return std::nullopt;
    case LiteralStatus::TooLarge: break;
  }
  throw CalcError::exact_too_large();
}

}  // namespace tallora
