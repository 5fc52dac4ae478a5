#include "service/value_rule.hpp"

#include <algorithm>

namespace tallora::service {

bool ValueRule::admits_text(std::string_view text) const {
  switch (kind) {
    case Kind::any: return true;
    case Kind::texts: return std::find(texts.begin(), texts.end(), text) != texts.end();
    case Kind::text_test: return test(text);
    case Kind::text_bytes: return text.size() <= max_bytes;
    case Kind::integers: return false;
  }
  return false;
}

bool ValueRule::admits_integer(std::int64_t value) const {
  switch (kind) {
    case Kind::any: return true;
    case Kind::integers:
      return (ranged && value >= minimum && value <= maximum) ||
             std::find(integers.begin(), integers.end(), value) != integers.end();
    default: return false;
  }
}

nlohmann::ordered_json ValueRule::describe() const {
  switch (kind) {
    case Kind::any: return {{"kind", "any"}};
    case Kind::texts: {
      nlohmann::ordered_json values = nlohmann::ordered_json::array();
      for (const std::string_view text : texts) values.push_back(text);
      return {{"kind", "texts"}, {"values", std::move(values)}};
    }
    case Kind::integers: {
      nlohmann::ordered_json out = {{"kind", "integers"}, {"values", nlohmann::ordered_json::array()}};
      for (const std::int64_t value : integers) out["values"].push_back(value);
      if (ranged) {
        out["minimum"] = minimum;
        out["maximum"] = maximum;
      }
      return out;
    }
    case Kind::text_test: return {{"kind", "test"}, {"name", test_name}};
    case Kind::text_bytes: return {{"kind", "bytes"}, {"maximum", max_bytes}};
  }
  return nullptr;
}

}  // namespace tallora::service
