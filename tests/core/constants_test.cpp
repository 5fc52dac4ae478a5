/*
 * Checks the scientific-constants catalog for internal consistency and against the unit table.
 * read_literal turns each decimal string into an exact GMP rational, and value_of turns it into a
 * double, so derived constants can be compared exactly where the printed digits allow and within a
 * relative tolerance otherwise. The unit text, the dimension formula and the engine's Dimension
 * are each reduced to a Dimension and compared through their text() forms. This works by splitting
 * the text on a separator and combining each factor's dimension, scaled by its superscript
 * exponent. Unit tests check unique names, nonzero denominators and that only C and F are affine.
 */
#include "tallora-core/constants.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <set>
#include <string>

#include "tallora-core/big.hpp"
#include "tallora-core/units.hpp"

namespace tallora {
namespace {

/// Unicode characters in a UTF-8 text.
std::size_t characters(std::string_view text) {
  std::size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx, so counting every other byte counts one byte
  // per character: a three-byte character adds exactly one.
  for (unsigned char byte : text)
    if ((byte & 0xC0) != 0x80) ++n;
  return n;
}

// No sign on the mantissa, only a lowercase e, and an optional minus but never a plus in the
// exponent, so stol and mpz_set_str below see only digits and that one minus.
const std::regex DECIMAL_LITERAL(R"([0-9]+(\.[0-9]+)?(e-?[0-9]+)?)");

/// The exact rational of a decimal literal such as "6.67430e-11".
void read_literal(std::string_view text, Mpq& out) {
  const std::string s(text);
  // Example "6.67430e-11": e is at 7, the mantissa is "6.67430" and the exponent starts as -11;
  // without an e, npos makes substr take the whole text and the exponent stays 0.
  const std::size_t e = s.find('e');
  std::string mantissa = s.substr(0, e);
  long exponent = e == std::string::npos ? 0 : std::stol(s.substr(e + 1));
  if (const std::size_t point = mantissa.find('.'); point != std::string::npos) {
    // Each digit after the point moves the exponent down by one: "6.67430" has 5 such digits, so
    // -11 becomes -16 and the mantissa becomes "667430", giving 667430/10^16.
    exponent -= static_cast<long>(mantissa.size() - point - 1);
    mantissa.erase(point, 1);
  }
  Mpz digits, scale;
  mpz_set_str(digits, mantissa.c_str(), 10);
  // The scale is 10 to the absolute exponent, so a negative exponent divides by it below and a
  // positive one multiplies.
  mpz_ui_pow_ui(scale, 10, static_cast<unsigned long>(std::labs(exponent)));
  mpq_set_z(out, digits);
  Mpq factor;
  mpq_set_z(factor, scale);
  if (exponent < 0)
    mpq_div(out, out, factor);
  else
    mpq_mul(out, out, factor);
}

double value_of(std::string_view identifier) {
  Mpq q;
  // The identifier must exist in the catalog, because the pointer is dereferenced without a check.
  read_literal(scientific_constant(identifier)->value, q);
  return mpq_get_d(q);
}

TEST(ScientificConstants, LookupIsExactAndCaseSensitive) {
  ASSERT_NE(scientific_constant("_alpha"), nullptr);
  EXPECT_EQ(scientific_constant("_alpha")->name, "Fine-structure constant");
  EXPECT_EQ(scientific_constant("_e")->name, "Elementary charge");
  // No case folding and no trimming: a bare name, a different case, the underscore alone, the
  // empty text and a trailing blank all miss.
  for (std::string_view missing : {"alpha", "_Alpha", "_ALPHA", "c", "_", "", "_c "})
    EXPECT_EQ(scientific_constant(missing), nullptr) << missing;
  // Every record is found under its own identifier, so no two share one.
  for (const auto& constant : SCIENTIFIC_CONSTANTS) EXPECT_EQ(scientific_constant(constant.identifier), &constant);
}

TEST(ScientificConstants, CatalogOrder) {
  std::string order;
  for (const auto& constant : SCIENTIFIC_CONSTANTS) order += std::string(constant.identifier) + " ";
  // Each identifier is followed by one blank, so the expected text ends with a blank too.
  EXPECT_EQ(order, "_c _G _h _hbar _e _kB _NA _R _F _mu0 _eps0 _me _mp _mn _alpha _Rinf _a0 _g0 _atm ");
}

TEST(ScientificConstants, ExactAndMeasuredSplit) {
  // Exactly these ten must be marked exact and carry no uncertainty; every other record must be
  // measured and carry one.
  const std::set<std::string_view> exact = {"_c", "_h", "_hbar", "_e", "_kB", "_NA", "_R", "_F", "_g0", "_atm"};
  for (const auto& constant : SCIENTIFIC_CONSTANTS) {
    SCOPED_TRACE(constant.identifier);
    if (exact.contains(constant.identifier)) {
      EXPECT_EQ(constant.status, "exact");
      EXPECT_FALSE(constant.uncertainty.has_value());
      continue;
    }
    EXPECT_EQ(constant.status, "measured");
    ASSERT_TRUE(constant.uncertainty.has_value());
    // Written like the value, then a blank and the unit (nothing for a dimensionless constant).
    const std::string_view u = *constant.uncertainty;
    // A dimensionless constant's uncertainty is all number; otherwise the number runs up to the
    // first blank and the rest must equal the unit text exactly.
    const std::string_view number = constant.unit.empty() ? u : u.substr(0, u.find(' '));
    EXPECT_TRUE(std::regex_match(std::string(number), DECIMAL_LITERAL)) << u;
    if (!constant.unit.empty()) {
      EXPECT_EQ(u.substr(u.find(' ') + 1), constant.unit);
    }
  }
}

TEST(ScientificConstants, ProseLengthsInCharacters) {
  for (const auto& constant : SCIENTIFIC_CONSTANTS) {
    SCOPED_TRACE(constant.identifier);
    // The bounds count characters, so text with multibyte symbols is measured the same as ASCII
    // text.
    EXPECT_GE(characters(constant.explanation), 39u) << constant.explanation;
    EXPECT_LE(characters(constant.explanation), 102u) << constant.explanation;
    EXPECT_GE(characters(constant.relevance), 82u) << constant.relevance;
    EXPECT_LE(characters(constant.relevance), 126u) << constant.relevance;
    ASSERT_GE(constant.history.size(), 1u);
    for (const auto& entry : constant.history) {
      EXPECT_GE(characters(entry.fact), 44u) << entry.fact;
      EXPECT_LE(characters(entry.fact), 152u) << entry.fact;
      EXPECT_FALSE(entry.people_or_organization.empty());
      EXPECT_FALSE(entry.source.empty());
      EXPECT_TRUE(entry.source_url.starts_with("https://")) << entry.source_url;
    }
  }
  // The counting is by character, not by byte: "ℏ" is one character of three bytes.
  EXPECT_EQ(characters("ℏ·s⁻¹"), 5u);
}

TEST(ScientificConstants, RecordFieldsAreWellFormed) {
  const std::set<std::string_view> categories = {"relativity",       "gravitation",    "quantum",
                                                 "electromagnetism", "thermodynamics", "chemistry",
                                                 "particle",         "atomic",         "engineering"};
  const std::set<std::string_view> events = {"standardized", "introduced", "first measured", "named", "identified"};
  const std::regex identifier("_[A-Za-z0-9]+");
  // A single four-digit year or a range joined by an en dash, which is a multibyte character
  // inside the pattern.
  const std::regex year("[0-9]{4}(–[0-9]{4})?");
  for (const auto& constant : SCIENTIFIC_CONSTANTS) {
    SCOPED_TRACE(constant.identifier);
    EXPECT_TRUE(std::regex_match(std::string(constant.identifier), identifier));
    EXPECT_TRUE(categories.contains(constant.category));
    EXPECT_TRUE(std::regex_match(std::string(constant.value), DECIMAL_LITERAL)) << constant.value;
    EXPECT_TRUE(constant.source_url.starts_with("https://")) << constant.source_url;
    EXPECT_FALSE(constant.symbol.empty());
    EXPECT_FALSE(constant.source_vintage.empty());
    // Tags may hold no ASCII capital; bytes of non-ASCII characters fall outside 'A'..'Z' and
    // pass.
    for (std::string_view tag : constant.tags)
      for (char ch : tag) EXPECT_FALSE(ch >= 'A' && ch <= 'Z') << tag;
    for (const auto& entry : constant.history) {
      EXPECT_TRUE(events.contains(entry.event)) << entry.event;
      EXPECT_TRUE(std::regex_match(std::string(entry.year), year)) << entry.year;
    }
    // Each related identifier must resolve to a record and must not be the constant's own, so
    // every link in the graph points to another entry.
    ASSERT_FALSE(constant.related.empty());
    for (std::string_view other : constant.related) {
      EXPECT_NE(scientific_constant(other), nullptr) << other;
      EXPECT_NE(other, constant.identifier);
    }
  }
}

/// The exponent written in superscripts after a symbol: "" is 1, "⁻¹" is -1, "³" is 3.
int superscript_exponent(std::string_view text) {
  constexpr std::string_view minus = "⁻";
  constexpr std::array<std::string_view, 5> digits = {"⁰", "¹", "²", "³", "⁴"};
  // Example "⁻²": the minus prefix sets sign to -1 and leaves "²", which matches index 2, giving
  // -2; "⁻" alone gives -1 and "" gives 1.
  int sign = 1;
  if (text.starts_with(minus)) {
    sign = -1;
    text.remove_prefix(minus.size());
  }
  if (text.empty()) return sign;
  // A digit's index in the array is its value, so only single superscripts ⁰ to ⁴ are read;
  // anything else records a failure and counts as 0.
  for (std::size_t d = 0; d < digits.size(); ++d)
    if (text == digits[d]) return sign * static_cast<int>(d);
  ADD_FAILURE() << "unreadable exponent " << text;
  return 0;
}

/// Splits "a·b·c" (or "a b c") and adds up the dimension of each factor.
template <class FactorDimension>
Dimension sum_of_factors(std::string_view text, std::string_view separator, FactorDimension factor_dimension) {
  Dimension total;
  while (!text.empty()) {
    // When no separator is left, find returns npos and min clamps the end to the size, so the last
    // factor runs to the end of the text.
    const std::size_t end = std::min(text.find(separator), text.size());
    total = total.combined(factor_dimension(text.substr(0, end)), +1);
    // The separator size is in bytes, so the two-byte "·" is removed whole, and min stops the
    // prefix removal from passing the end after the last factor.
    text.remove_prefix(std::min(text.size(), end + separator.size()));
  }
  return total;
}

// A unit text such as "m³·kg⁻¹·s⁻²" or "J·mol⁻¹·K⁻¹", over the names of the unit table.
Dimension dimension_of_unit(std::string_view text) {
  return sum_of_factors(text, "·", [](std::string_view factor) {
    // The name is the leading run of ASCII letters and the rest is the exponent: "kg⁻¹" gives name
    // "kg" and exponent -1, and "m³" gives "m" and 3.
    std::size_t name_size = 0;
    while (name_size < factor.size() && std::isalpha(static_cast<unsigned char>(factor[name_size]))) ++name_size;
    std::string name(factor.substr(0, name_size));
    // Coulomb and farad have other names in the unit table, where C and F are temperatures.
    if (name == "C") name = "Coul";
    if (name == "F") name = "farad";
    const UnitDefinition* unit = unit_by_name(name);
    EXPECT_NE(unit, nullptr) << name;
    // An unknown name has already failed the check above and then adds nothing, so the comparison
    // that follows shows the missing factor.
    return unit ? unit->dimension.scaled(superscript_exponent(factor.substr(name_size))) : Dimension{};
  });
}

// A dimension text such as "L² M T⁻² Θ⁻¹" over L, M, T, I, Θ, N; "1" when dimensionless.
Dimension dimension_of_formula(std::string_view text) {
  if (text == "1") return Dimension{};
  // Position in this array is the slot in Dimension's exponent array: "T⁻²" sets slot 2 to -2 and
  // leaves the others 0.
  constexpr std::array<std::string_view, 6> symbols = {"L", "M", "T", "I", "Θ", "N"};
  return sum_of_factors(text, " ", [&](std::string_view factor) {
    for (std::size_t i = 0; i < symbols.size(); ++i) {
      // Symbols are matched by prefix, so "Θ", which spans several bytes, is skipped as a whole by
      // its byte size before the exponent is read.
      if (!factor.starts_with(symbols[i])) continue;
      std::array<std::int8_t, Dimension::count> exponents{};
      exponents[i] = static_cast<std::int8_t>(superscript_exponent(factor.substr(symbols[i].size())));
      return Dimension(exponents);
    }
    ADD_FAILURE() << "unknown symbol in " << factor;
    return Dimension{};
  });
}

TEST(ScientificConstants, UnitTextDimensionTextAndEngineDimensionAgree) {
  for (const auto& constant : SCIENTIFIC_CONSTANTS) {
    SCOPED_TRACE(constant.identifier);
    EXPECT_EQ(dimension_of_unit(constant.unit).text(), constant.si_dimension.text()) << constant.unit;
    EXPECT_EQ(dimension_of_formula(constant.dimension).text(), constant.si_dimension.text()) << constant.dimension;
  }
  EXPECT_TRUE(scientific_constant("_alpha")->unit.empty());
  EXPECT_EQ(scientific_constant("_alpha")->dimension, "1");
  EXPECT_TRUE(scientific_constant("_alpha")->si_dimension.is_dimensionless());
}

TEST(ScientificConstants, DerivedValuesAgreeWithTheirDefinitions) {
  // R = NA·kB and F = NA·e hold exactly for the printed digits.
  const auto exact_product = [](std::string_view product, std::string_view a, std::string_view b) {
    Mpq p, x, y;
    read_literal(scientific_constant(product)->value, p);
    read_literal(scientific_constant(a)->value, x);
    read_literal(scientific_constant(b)->value, y);
    // Multiplying the two rationals in place and comparing with mpq_equal tests the product
    // exactly, with no rounding at all.
    mpq_mul(x, x, y);
    return mpq_equal(p, x) != 0;
  };
  EXPECT_TRUE(exact_product("_R", "_NA", "_kB"));
  EXPECT_TRUE(exact_product("_F", "_NA", "_e"));

  // The measured and rounded values satisfy their relations to the precision they are given with.
  const double pi = std::acos(-1.0);
  const double c = value_of("_c"), h = value_of("_h"), hbar = value_of("_hbar"), e = value_of("_e");
  const double alpha = value_of("_alpha"), me = value_of("_me"), mu0 = value_of("_mu0"), eps0 = value_of("_eps0");
  const auto near = [](double x, double y, double relative) { return std::fabs(x / y - 1) < relative; };
  // The tight 1e-15 bound holds because hbar is given to full double precision; the measured
  // relations get 1e-9 and the mass ratio 1e-8, which matches the digits the measured values are
  // printed with.
  EXPECT_TRUE(near(hbar, h / (2 * pi), 1e-15));
  EXPECT_TRUE(near(eps0, 1 / (mu0 * c * c), 1e-9));
  EXPECT_TRUE(near(mu0, 2 * alpha * h / (e * e * c), 1e-9));
  EXPECT_TRUE(near(value_of("_a0"), hbar / (me * c * alpha), 1e-9));
  EXPECT_TRUE(near(value_of("_Rinf"), alpha * alpha * me * c / (2 * h), 1e-9));
  EXPECT_TRUE(near(value_of("_mp") / me, 1836.15267, 1e-8));
}

TEST(Units, NamesAreUniqueAndOnlyTemperaturesAreAffine) {
  std::set<std::string_view> names;
  for (const auto& unit : UNITS) {
    EXPECT_TRUE(names.insert(unit.name).second) << unit.name;
    EXPECT_NE(unit.factor_den, 0u) << unit.name;
    EXPECT_NE(unit.offset_den, 0u) << unit.name;
    // Affinity must match the name exactly: C and F are affine and every other unit, kelvin
    // included, must not be.
    EXPECT_EQ(unit.is_affine(), unit.name == "C" || unit.name == "F") << unit.name;
  }
  // No constant identifier can be mistaken for a unit name.
  for (const auto& constant : SCIENTIFIC_CONSTANTS) EXPECT_EQ(unit_by_name(constant.identifier), nullptr);
}

TEST(Units, LookupIsExactAndCaseSensitive) {
  ASSERT_NE(unit_by_name("m"), nullptr);
  EXPECT_EQ(unit_by_name("m")->dimension, Dimension::of(1));
  EXPECT_NE(unit_by_name("mm"), nullptr);
  EXPECT_NE(unit_by_name("Coul"), nullptr);
  for (std::string_view missing : {"M", "MM", "coulomb", "Mm", "kb", ""})
    EXPECT_EQ(unit_by_name(missing), nullptr) << missing;
  EXPECT_EQ(unit_by_name("bit")->factor_den, 8u);
}

}  // namespace
}  // namespace tallora
