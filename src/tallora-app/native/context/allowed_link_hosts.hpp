// The only hosts whose https addresses the application opens in the browser.
#pragma once

#include <array>
#include <string_view>

namespace tallora::context {

/// The maker's site and the three sites the About credits link to (font licences, sound
/// recordings, constants). Lower case, compared exactly: no subdomains, no trailing dot.
/// The pages' link policy holds the same four hosts.
inline constexpr std::array<std::string_view, 4> ALLOWED_LINK_HOSTS = {
    "marrowgate.com",
    "openfontlicense.org",
    "freesound.org",
    "physics.nist.gov",
};

}  // namespace tallora::context
