// What the desktop layer reads from a page's message, and where a page's new window may go.
// A JavaScript context of its own stands in for the page; no display needed.
#include <gtest/gtest.h>

#include <string>

#include "desktop/gobject_ref.hpp"
#include "desktop/web_content.hpp"

namespace tallora::desktop {
namespace {

/// The value of `script` in a fresh JavaScript context.
class Script {
public:
  explicit Script(const char* script)
      : context_(GObjectRef<JSCContext>::adopt(jsc_context_new())),
        value_(GObjectRef<JSCValue>::adopt(jsc_context_evaluate(context_.get(), script, -1))) {}
  JSCValue* value() const { return value_.get(); }

private:
  GObjectRef<JSCContext> context_;
  GObjectRef<JSCValue> value_;
};

TEST(PageMessage, ACommandNameIsReadWholeWithWhatFollowsANul) {
  using namespace std::string_literals;
  struct Case {
    const char* message;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"({cmd: 'show_main_window'})", "show_main_window"},
      // Cut at the NUL, this name would be a command the window may call.
      {"({cmd: 'show_main_window\\u0000x'})", "show_main_window\0x"s},
      {"({cmd: '\\u0000'})", "\0"s},
      {"({cmd: 'r\\u00e9sultat \\u{1F600}'})", "r\xc3\xa9sultat \xf0\x9f\x98\x80"},
      {"({cmd: ''})", ""},
      {"({cmd: 7})", std::nullopt},
      {"({cmd: new String('x')})", std::nullopt},
      {"({})", std::nullopt},
  };
  for (const auto& c : cases) {
    const Script script(c.message);
    ASSERT_TRUE(jsc_value_is_object(script.value())) << c.message;
    EXPECT_EQ(string_property(script.value(), "cmd"), c.name) << c.message;
  }
}

TEST(PageNewWindow, OnlyWhatOpenExternalOpensReachesTheBrowser) {
  struct Case {
    const char* uri;
    bool opens;
  };
  const Case cases[] = {
      {"https://marrowgate.com/terms", true},
      {"HTTPS://Physics.NIST.gov/cuu/?x=1#c", true},
      {"https://example.org/", false},
      {"http://marrowgate.com/", false},
      {"https://marrowgate.com:8443/", false},
      {"https://user@marrowgate.com/", false},
      {"https://www.marrowgate.com/", false},
      {"mailto:someone@marrowgate.com", false},
      {"tel:+15550100", false},
      {"file:///etc/passwd", false},
      {"tallora://localhost/index.html", false},
      {"", false},
      {nullptr, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(opens_in_browser(c.uri), c.opens) << (c.uri != nullptr ? c.uri : "(null)");
  }
}

TEST(ServedAnswers, GoInADataBlockThatNoTextOfTheirsCanEnd) {
  struct Case {
    const char* page;
    std::size_t at;  // where the block starts
  };
  // A document line may hold anything a user types, markup that would end the block included.
  const std::string answers = R"({"load_workspace":[true,{"document":"a </script><script>alert(1)</script> <!-- b"}],)"
                              R"("load_preferences":[false,"unreadable"]})";
  const Case cases[] = {
      {"<html><head><title>T</title></head><body></body></html>", 28},
      {"<p>no head</p>", 14},
  };
  for (const auto& c : cases) {
    const std::string served = with_served_answers(c.page, answers);
    const std::string open = R"(<script type="application/json" id="tallora-served-answers">)";
    ASSERT_EQ(served.find(open), c.at) << c.page;
    const std::size_t text_at = c.at + open.size();
    const std::size_t close = served.find("</script>", text_at);
    ASSERT_NE(close, std::string::npos);
    EXPECT_EQ(served.substr(0, c.at) + served.substr(close + 9), c.page);
    // The text the page reads back parses to the answers as sent.
    const std::string text = served.substr(text_at, close - text_at);
    EXPECT_EQ(text.find('<'), std::string::npos);
    const std::string check =
        "JSON.stringify(JSON.parse(String.raw`" + text + "`)) === JSON.stringify(" + answers + ")";
    const Script script(check.c_str());
    EXPECT_TRUE(jsc_value_to_boolean(script.value())) << text;
  }
}

}  // namespace
}  // namespace tallora::desktop
