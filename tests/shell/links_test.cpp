#include <gtest/gtest.h>

#include <string>

#include "shell/links.hpp"

namespace {

using tallora::shell::is_allowed_link;

struct LinkCase {
  std::string url;
  bool allowed;
};

const LinkCase CASES[] = {
    // Allowed hosts with path, query and fragment; case of scheme and host does not matter.
    {"https://marrowgate.com", true},
    {"https://marrowgate.com/", true},
    {"https://marrowgate.com/terms?lang=en#top", true},
    {"HTTPS://MARROWGATE.COM/Terms", true},
    {"https://openfontlicense.org/", true},
    {"https://freesound.org/people/x/sounds/1/", true},
    {"https://physics.nist.gov/cuu/", true},
    {"https://marrowgate.com?x=1", true},
    {"https://marrowgate.com#about", true},
    // ":443" is the default port and counts as none; so do an empty port and leading zeros.
    {"https://marrowgate.com:443/x", true},
    {"https://marrowgate.com:/x", true},
    {"https://marrowgate.com:0443/x", true},
    // Non-ASCII after the host is only percent-encoded by a browser.
    {"https://freesound.org/search/?q=b\xc3\xa9l", true},
    // Scheme, user information, own port, host.
    {"http://marrowgate.com/", false},
    {"ftp://marrowgate.com/", false},
    {"https://user@marrowgate.com/", false},
    {"https://user:pw@marrowgate.com/", false},
    {"https://:pw@marrowgate.com/", false},
    {"https://@marrowgate.com/", false},
    {"https://marrowgate.com:8443/", false},
    {"https://marrowgate.com:0/", false},
    {"https://marrowgate.com:4430/", false},
    {"https://marrowgate.com:99999/", false},
    {"https://marrowgate.com:44a/", false},
    {"https://www.marrowgate.com/", false},
    {"https://marrowgate.com./", false},
    {"https://marrowgate.co/", false},
    {"https://marrowgate.com.evil.example/", false},
    {"https://evil.example/marrowgate.com", false},
    {"https://[::1]/", false},
    {"https:///", false},
    {"https://", false},
    // Not an address at all.
    {"", false},
    {"marrowgate.com", false},
    {"not a link", false},
    {"//marrowgate.com/", false},
    {"https:", false},
    // Readings on which a browser and a strict parser disagree.
    {"https:marrowgate.com", false},
    {"https:/marrowgate.com", false},
    {"https:///marrowgate.com", false},
    {"https://evil.example\\@marrowgate.com/", false},
    {"https://marrowgate.com\\@evil.example/", false},
    {"https://marrowgate.com\\x", false},
    {"https://evil.example@marrowgate.com/", false},
    {"https://marrowgate.com@evil.example/", false},
    {"https://marrow\tgate.com/", false},
    {"https://marrowgate.com/\n", false},
    {"https://marrow\ngate.com/", false},
    {"https://marrowgate.com/a\rb", false},
    {" https://marrowgate.com/", false},
    {"https://marrowgate.com/ ", false},
    {"https://marrowgate.com/a b", false},
    {"ht\ttps://marrowgate.com/", false},
    {std::string("https://marrowgate.com/\0", 24), false},
    {"https://marrowgate.com/\x7f", false},
    // A host that is not plain ASCII: fullwidth letters, a fullwidth dot, percent-encoding.
    {"https://\xef\xbd\x8d\x61rrowgate.com/", false},
    {"https://marrowgate\xef\xbc\x8e\x63om/", false},
    {"https://marrowgate%2Ecom/", false},
    {"https://%6Darrowgate.com/", false},
    // Bytes that are not UTF-8, anywhere.
    {"https://marrowgate.com/\xff", false},
    {"https://marrowgate.com/\xc3", false},
    {"https://marrowgate.com/\xc0\xaf", false},
    {"https://marrowgate.com/\xed\xa0\x80", false}};

TEST(LinkRule, AllowsOnlyPlainHttpsAddressesOnTheFourHosts) {
  for (const LinkCase& c : CASES) EXPECT_EQ(is_allowed_link(c.url), c.allowed) << c.url;
}

}  // namespace
