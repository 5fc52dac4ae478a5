#include "service/stored_workspace.hpp"

#include <gtest/gtest.h>

namespace tallora::service {
namespace {

using nlohmann::json;

std::string decode_failure(const json& value) {
  try {
    decode_stored_workspace(value);
  } catch (const DecodeError& error) {
    return error.what();
  }
  return "(decoded)";
}

TEST(StoredWorkspace, MinimalObjectTakesDefaultsAndIsWrittenWithEveryKey) {
  const auto workspace = decode_stored_workspace(json::parse(R"({"version":2,"tape":[],"memory":""})"));
  EXPECT_EQ(workspace, StoredWorkspace{});
  EXPECT_EQ(compact_json(workspace),
            R"({"version":2,"tape":[],"memory":"","document":"","parsing_mode":"auto","last_result_context":null,)"
            R"("recovery_document":null,"recovery_updated_at":null})");
  EXPECT_EQ(pretty_json(workspace), R"({
  "version": 2,
  "tape": [],
  "memory": "",
  "document": "",
  "parsing_mode": "auto",
  "last_result_context": null,
  "recovery_document": null,
  "recovery_updated_at": null
})");
}

TEST(StoredWorkspace, TapeEntriesInBothWrittenForms) {
  StoredWorkspace workspace;
  workspace.tape = {{"1/3", "1/3", "0.333", true, true}, {"2+2", "4", "4", true, false}};
  workspace.memory = "4";
  workspace.document = "a = 2\nb = a * 3";
  workspace.parsing_mode = "whatever";
  workspace.last_result_context = "4";
  workspace.recovery_updated_at = "2024-05-01T10:00:00Z";
  EXPECT_EQ(pretty_json(workspace), R"({
  "version": 2,
  "tape": [
    {
      "expression": "1/3",
      "canonical": "1/3",
      "displayed": "0.333",
      "exact": true,
      "rounded": true
    },
    {
      "expression": "2+2",
      "canonical": "4",
      "displayed": "4",
      "exact": true,
      "rounded": false
    }
  ],
  "memory": "4",
  "document": "a = 2\nb = a * 3",
  "parsing_mode": "whatever",
  "last_result_context": "4",
  "recovery_document": null,
  "recovery_updated_at": "2024-05-01T10:00:00Z"
})");
  EXPECT_EQ(compact_json(workspace),
            R"({"version":2,"tape":[{"expression":"1/3","canonical":"1/3","displayed":"0.333","exact":true,)"
            R"("rounded":true},{"expression":"2+2","canonical":"4","displayed":"4","exact":true,"rounded":false}],)"
            R"("memory":"4","document":"a = 2\nb = a * 3","parsing_mode":"whatever","last_result_context":"4",)"
            R"("recovery_document":null,"recovery_updated_at":"2024-05-01T10:00:00Z"})");
  EXPECT_EQ(decode_stored_workspace(json::parse(pretty_json(workspace))), workspace);
}

TEST(StoredWorkspace, TapeEntryForms) {
  const auto entry = [](const char* text) { return decode_stored_tape_item(json::parse(text)); };
  EXPECT_EQ(entry(R"({"expression":"7"})"), (StoredTapeItem{"7", "", "", false, false}));
  EXPECT_EQ(entry(R"({"expression":"7","result":"seven"})"), (StoredTapeItem{"7", "", "seven", false, false}));
  EXPECT_EQ(entry(R"(["7","7","7.0",true,true])"), (StoredTapeItem{"7", "7", "7.0", true, true}));
  EXPECT_EQ(entry(R"(["7"])"), (StoredTapeItem{"7", "", "", false, false}));

  StoredWorkspace from_result;
  from_result.tape = {entry(R"({"expression":"7","result":"seven"})")};
  const std::string written = compact_json(from_result);
  EXPECT_NE(written.find(R"("displayed":"seven")"), std::string::npos);
  EXPECT_EQ(written.find("result\""), std::string::npos);
}

TEST(StoredWorkspace, DecodeFailures) {
  struct Case {
    const char* what;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"no memory", R"({"version":2,"tape":[]})", "missing field `memory`"},
      {"no tape", R"({"version":2,"memory":""})", "missing field `tape`"},
      {"nothing", R"({})", "missing field `version`"},
      {"entry without expression", R"({"version":2,"tape":[{"displayed":"4"}],"memory":""})",
       "missing field `expression`"},
      {"entry with result and displayed", R"({"version":2,"tape":[{"expression":"1","displayed":"1","result":"1"}],
       "memory":""})",
       "duplicate field `displayed`"},
      {"bad value under result", R"({"version":2,"tape":[{"expression":"1","result":1}],"memory":""})",
       "invalid type: integer `1`, expected a string"},
      {"tape as map", R"({"version":2,"tape":{},"memory":""})", "invalid type: map, expected a sequence"},
      {"first bad entry wins", R"({"version":2,"tape":[{"expression":"1"},{"expression":2},{}],"memory":""})",
       "invalid type: integer `2`, expected a string"},
      {"entry as string", R"({"version":2,"tape":["1+1"],"memory":""})",
       "invalid type: string \"1+1\", expected struct StoredTapeItem"},
      {"entry array too long", R"({"version":2,"tape":[["1","1","1",true,true,1]],"memory":""})",
       "invalid length 6, expected fewer elements in array"},
      {"entry array empty", R"({"version":2,"tape":[[]],"memory":""})",
       "invalid length 0, expected struct StoredTapeItem with 5 elements"},
      {"exact as null", R"({"version":2,"tape":[{"expression":"1","exact":null}],"memory":""})",
       "invalid type: null, expected a boolean"},
      {"optional string of the wrong type", R"({"version":2,"tape":[],"memory":"","recovery_document":5})",
       "invalid type: integer `5`, expected a string"},
      {"version out of range", R"({"version":300,"tape":[],"memory":""})", "invalid value: integer `300`, expected u8"},
      {"workspace array of two", R"([2,[]])", "invalid length 2, expected struct StoredWorkspace with 8 elements"},
      {"workspace array of nine", R"([2,[],"","","auto",null,null,null,0])",
       "invalid length 9, expected fewer elements in array"},
      {"workspace as null", "null", "invalid type: null, expected struct StoredWorkspace"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decode_failure(json::parse(c.text)), c.message);
  }
  EXPECT_EQ(decode_stored_workspace(json::parse(R"([2,[],"m"])")).memory, "m");
}

TEST(StoredWorkspace, Validation) {
  EXPECT_EQ(StoredWorkspace::validate(2, 0), std::nullopt);
  EXPECT_EQ(StoredWorkspace::validate(2, 1000), std::nullopt);
  EXPECT_EQ(StoredWorkspace::validate(2, 1001), "Tallora workspace history exceeds its safe size limit.");
  EXPECT_EQ(StoredWorkspace::validate(3, 1001), "Tallora cannot read an unsupported workspace version.");
  EXPECT_EQ(StoredWorkspace::validate(1, 0), "Tallora cannot read an unsupported workspace version.");

  // The decoder reads every entry; the limit is the validation's alone.
  json value = json::parse(R"({"version":2,"tape":[],"memory":""})");
  for (int i = 0; i < 1001; ++i) value["tape"].push_back({{"expression", std::to_string(i)}});
  const auto workspace = decode_stored_workspace(value);
  EXPECT_EQ(workspace.tape.size(), 1001u);
  EXPECT_EQ(workspace.validate(), "Tallora workspace history exceeds its safe size limit.");
}

}  // namespace
}  // namespace tallora::service
