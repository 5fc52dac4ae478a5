#include "shell/page_policy.hpp"

#include <array>

#include <gtest/gtest.h>

namespace tallora::shell {
namespace {

TEST(PagePolicy, HashSourcesJoinTheScriptSrcDirectiveWhereverItStands) {
  const std::array<std::string_view, 2> hashes{"'sha256-AAA='", "'sha256-BBB='"};
  struct Case {
    const char* policy;
    const char* page;
  };
  const Case cases[] = {
      {"default-src 'self'; script-src 'self'", "default-src 'self'; script-src 'self' 'sha256-AAA=' 'sha256-BBB='"},
      {"script-src 'self'; img-src 'self'", "script-src 'self' 'sha256-AAA=' 'sha256-BBB='; img-src 'self'"},
      // script-src-elem is another directive.
      {"script-src-elem 'self'; script-src 'self'",
       "script-src-elem 'self'; script-src 'self' 'sha256-AAA=' 'sha256-BBB='"},
      {"default-src 'self'", "default-src 'self'; script-src 'self' 'sha256-AAA=' 'sha256-BBB='"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page_policy(c.policy, hashes), c.page) << c.policy;
  }
  EXPECT_EQ(page_policy("script-src 'self'", {}), "script-src 'self'");
}

}  // namespace
}  // namespace tallora::shell
