// Every compact text the native side sends goes through one writer, which replaces bytes that are
// not UTF-8 instead of throwing: an answer, an event or a rejection must always go out.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "service/calculation_json.hpp"
#include "service/command_result.hpp"
#include "service/json_writer.hpp"
#include "service/stored_preferences.hpp"
#include "service/stored_workspace.hpp"

namespace tallora::service {
namespace {

// A lone continuation byte, a truncated two-byte sequence and an overlong encoding of "/".
const std::string BAD =
    "a\x80"
    "b\xC3"
    "c\xC0\xAF";
const std::string REPLACED =
    "a\xEF\xBF\xBD"
    "b\xEF\xBF\xBD"
    "c\xEF\xBF\xBD\xEF\xBF\xBD";

TEST(CompactText, BytesThatAreNotUtf8AreReplacedWhereverTheyStand) {
  struct Case {
    const char* name;
    std::function<std::string()> write;
    std::string expected;
  };
  const Case cases[] = {
      {"a string", [] { return compact_text(nlohmann::json(BAD)); }, "\"" + REPLACED + "\""},
      {"a key and a value in order",
       [] {
         nlohmann::ordered_json value;
         value[BAD] = BAD;
         value["n"] = 1;
         return compact_text(value);
       },
       "{\"" + REPLACED + "\":\"" + REPLACED + "\",\"n\":1}"},
      {"deep inside an array",
       [] {
         return compact_text(nlohmann::json::array({1, {{"x", {BAD}}}}));
       },
       "[1,{\"x\":[\"" + REPLACED + "\"]}]"},
      {"a rejection", [] { return CommandResult::failure_message("cannot read " + BAD).json(); },
       "\"cannot read " + REPLACED + "\""},
      {"a calculation error",
       [] {
         return to_json(CalculationErrorResponse{"syntax", BAD, 2});
       },
       "{\"kind\":\"syntax\",\"message\":\"" + REPLACED + "\",\"position\":2}"},
      {"a stored record's load answer",
       [] {
         StoredWorkspace workspace;
         workspace.memory = BAD;
         return nlohmann::json::parse(compact_json(workspace)).at("memory").get<std::string>();
       },
       REPLACED},
  };
  for (const auto& c : cases) {
    std::string text;
    EXPECT_NO_THROW(text = c.write()) << c.name;
    EXPECT_EQ(text, c.expected) << c.name;
  }
}

TEST(CompactText, ValidTextIsWrittenAsItStands) {
  const std::string text =
      "\xE2\x88\x9A"
      "2 \xC3\x97 \xF0\x9D\x9C\x8B \"q\" \\ \n";
  EXPECT_EQ(compact_text(nlohmann::json(text)),
            "\"\xE2\x88\x9A"
            "2 \xC3\x97 \xF0\x9D\x9C\x8B \\\"q\\\" \\\\ \\n\"");
}

TEST(PrettyText, AFileIsNeverWrittenWithOtherTextThanItWasGiven) {
  StoredWorkspace workspace;
  workspace.document = BAD;
  EXPECT_THROW((void)pretty_json(workspace), nlohmann::json::type_error);
}

}  // namespace
}  // namespace tallora::service
