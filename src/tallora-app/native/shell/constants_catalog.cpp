#include "shell/constants_catalog.hpp"

#include <nlohmann/json.hpp>

#include "service/json_writer.hpp"
#include "tallora-core/constants.hpp"

namespace tallora::shell {

namespace {

using Json = nlohmann::ordered_json;

template <class List>
Json strings(const List& list) {
  Json out = Json::array();
  for (std::string_view item : list) out.push_back(item);
  return out;
}

Json record(const ScientificConstant& c) {
  Json out;
  out["identifier"] = c.identifier;
  out["symbol"] = c.symbol;
  out["name"] = c.name;
  out["category"] = c.category;
  out["tags"] = strings(c.tags);
  out["aliases"] = strings(c.aliases);
  out["value"] = c.value;
  out["unit"] = c.unit;
  out["dimension"] = c.dimension;
  out["explanation"] = c.explanation;
  out["relevance"] = c.relevance;
  out["status"] = c.status;
  out["uncertainty"] = c.uncertainty ? Json(*c.uncertainty) : Json(nullptr);
  out["source"] = c.source;
  out["source_url"] = c.source_url;
  out["source_vintage"] = c.source_vintage;
  out["history"] = Json::array();
  for (const ConstantHistoryEntry& entry : c.history) {
    Json item;
    item["year"] = entry.year;
    item["event"] = entry.event;
    item["fact"] = entry.fact;
    item["people_or_organization"] = entry.people_or_organization;
    item["source"] = entry.source;
    item["source_url"] = entry.source_url;
    out["history"].push_back(std::move(item));
  }
  out["related"] = strings(c.related);
  return out;
}

}  // namespace

const std::string& constants_catalog_json() {
  static const std::string text = [] {
    Json catalog;
    catalog["version"] = SCIENTIFIC_CONSTANTS_VERSION;
    catalog["constants"] = Json::array();
    for (const ScientificConstant& c : SCIENTIFIC_CONSTANTS) catalog["constants"].push_back(record(c));
    return service::compact_text(catalog);
  }();
  return text;
}

}  // namespace tallora::shell
