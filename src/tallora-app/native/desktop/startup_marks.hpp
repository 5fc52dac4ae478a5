// Named moments of the window start-up, for the start-up benchmark's host; the product sets
// no sink, and then marking costs one test of an empty function.
#pragma once

#include <functional>
#include <string_view>

namespace tallora::desktop {

/// Called on the main thread with the moment's name, as it happens.
using StartupMarks = std::function<void(std::string_view moment)>;

}  // namespace tallora::desktop
