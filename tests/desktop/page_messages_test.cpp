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

}  // namespace
}  // namespace tallora::desktop
