#include "service/json_reader.hpp"

#include <charconv>
#include <cstdio>

#include "tallora-core/utf8.hpp"

namespace tallora::service {
namespace {

// Plain decimal of a double from its shortest round-trip digits, never with an exponent:
// 20.0 -> "20", 0.1 -> "0.1", 1e21 -> "1000000000000000000000".
std::string plain_decimal(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e = text.find('e');
  std::string_view mantissa = text.substr(0, e);
  int exponent = 0;
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);

  std::string out;
  if (!mantissa.empty() && mantissa.front() == '-') {
    out.push_back('-');
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (char c : mantissa) {
    if (c != '.') digits.push_back(c);
  }
  const long point = static_cast<long>(exponent) + 1;  // digits before the decimal point
  const long count = static_cast<long>(digits.size());
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= count) {
    out += digits;
    out.append(static_cast<std::size_t>(point - count), '0');
  } else {
    out.append(digits, 0, static_cast<std::size_t>(point));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(point));
  }
  return out;
}

// Characters that a quoted string in a message shows as an escape rather than as themselves:
// controls, and the invisible separators and format characters.
bool shown_escaped(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  switch (c) {
    case 0x00A0:
    case 0x00AD:
    case 0x1680:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF: return true;
    default: break;
  }
  return (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064);
}

std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto cp = next_code_point(text, pos);
    if (!cp) {  // not reachable for parsed JSON; keep the message readable anyway
      out += "\\u{fffd}";
      ++pos;
      continue;
    }
    switch (*cp) {
      case U'"': out += "\\\""; break;
      case U'\\': out += "\\\\"; break;
      case U'\n': out += "\\n"; break;
      case U'\r': out += "\\r"; break;
      case U'\t': out += "\\t"; break;
      case U'\0': out += "\\0"; break;
      default:
        if (shown_escaped(*cp)) {
          char hex[16];
          std::snprintf(hex, sizeof hex, "\\u{%x}", static_cast<unsigned>(*cp));
          out += hex;
        } else {
          append_utf8(out, *cp);
        }
    }
  }
  out += '"';
  return out;
}

[[noreturn]] void fail(std::string message) { throw DecodeError(std::move(message)); }

}  // namespace

namespace detail {

std::string describe_integer(std::int64_t value) { return "integer `" + std::to_string(value) + "`"; }
std::string describe_integer(std::uint64_t value) { return "integer `" + std::to_string(value) + "`"; }

std::string_view read_variant_name(const nlohmann::json& value, std::span<const std::string_view> variants) {
  const std::string* name = nullptr;
  if (value.is_string()) {
    name = value.get_ptr<const std::string*>();
  } else if (value.is_object()) {
    if (value.size() != 1) fail_invalid_value("map", "map with a single key");
    name = &value.begin().key();
  } else {
    fail_invalid_type(value, "string or map");
  }
  for (std::string_view variant : variants) {
    if (variant == *name) {
      // The one-key map form carries the unit value null.
      if (value.is_object() && !value.begin().value().is_null()) fail_invalid_type(value.begin().value(), "unit");
      return variant;
    }
  }
  fail_unknown_variant(*name, variants);
}

}  // namespace detail

std::string describe_json_value(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case nlohmann::json::value_t::number_unsigned: return detail::describe_integer(value.get<std::uint64_t>());
    case nlohmann::json::value_t::number_integer: return detail::describe_integer(value.get<std::int64_t>());
    case nlohmann::json::value_t::number_float: return "floating point `" + plain_decimal(value.get<double>()) + "`";
    case nlohmann::json::value_t::string: return "string " + debug_quoted(value.get_ref<const std::string&>());
    case nlohmann::json::value_t::array: return "sequence";
    case nlohmann::json::value_t::object: return "map";
    case nlohmann::json::value_t::binary: return "byte array";
    case nlohmann::json::value_t::discarded: break;
  }
  return "unit";
}

void fail_invalid_type(const nlohmann::json& value, std::string_view expected) {
  fail("invalid type: " + describe_json_value(value) + ", expected " + std::string(expected));
}

void fail_invalid_value(std::string_view unexpected, std::string_view expected) {
  fail("invalid value: " + std::string(unexpected) + ", expected " + std::string(expected));
}

void fail_invalid_length(std::size_t length, std::string_view expected) {
  fail("invalid length " + std::to_string(length) + ", expected " + std::string(expected));
}

void fail_missing_field(std::string_view key) { fail("missing field `" + std::string(key) + "`"); }

void fail_duplicate_field(std::string_view key) { fail("duplicate field `" + std::string(key) + "`"); }

void fail_unknown_variant(std::string_view given, std::span<const std::string_view> variants) {
  std::string message = "unknown variant `" + std::string(given) + "`, expected ";
  const auto tick = [](std::string_view name) { return "`" + std::string(name) + "`"; };
  if (variants.empty()) {
    message = "unknown variant `" + std::string(given) + "`, there are no variants";
  } else if (variants.size() == 1) {
    message += tick(variants[0]);
  } else if (variants.size() == 2) {
    message += tick(variants[0]) + " or " + tick(variants[1]);
  } else {
    message += "one of ";
    for (std::size_t i = 0; i < variants.size(); ++i) {
      if (i > 0) message += ", ";
      message += tick(variants[i]);
    }
  }
  fail(std::move(message));
}

std::string json_error_text(const nlohmann::json::exception& error) {
  std::string_view text = error.what();
  if (text.starts_with("[json.exception.")) {
    const std::size_t end = text.find("] ");
    if (end != std::string_view::npos) text.remove_prefix(end + 2);
  }
  return std::string(text);
}

bool read_bool(const nlohmann::json& value) {
  if (!value.is_boolean()) fail_invalid_type(value, "a boolean");
  return value.get<bool>();
}

std::string read_string(const nlohmann::json& value) {
  if (!value.is_string()) fail_invalid_type(value, "a string");
  return value.get<std::string>();
}

char32_t read_char(const nlohmann::json& value) {
  if (!value.is_string()) fail_invalid_type(value, "a character");
  const auto& text = value.get_ref<const std::string&>();
  std::size_t pos = 0;
  const auto cp = next_code_point(text, pos);
  if (!cp || pos != text.size()) fail_invalid_value(describe_json_value(value), "a character");
  return *cp;
}

}  // namespace tallora::service
