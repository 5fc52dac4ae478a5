// Bytes that a load could not use (damaged, not UTF-8, another version, over a limit, failing
// validation) are never destroyed by a save: before the file is replaced they are kept beside
// it as "<name>.unreadable-<UTC time>", a name no later save writes over.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "service/file_system.hpp"

namespace tallora::service {

/// How many kept copies of one file stay; older ones are removed when a new one is kept.
inline constexpr std::size_t KEPT_UNREADABLE_COPIES = 5;

/// "preferences.json.unreadable-20240102T030405Z" for `path` ".../preferences.json" and that
/// moment; a second copy kept within the same second adds "-2", a third "-3", and so on.
std::string unreadable_copy_name(const std::filesystem::path& path, std::chrono::system_clock::time_point when,
                                 unsigned same_second = 1);

/// Keeps `bytes`, the content of `path`, as a new copy beside it, unless a kept copy already
/// holds them, then removes the oldest others until KEPT_UNREADABLE_COPIES copies are left. The copy
/// is created exclusively and forced to disk; a failure removes what it wrote and is answered.
std::error_code keep_unreadable_copy(FileSystem& files, const std::filesystem::path& path, std::string_view bytes);

/// The sentence that ends a load's message when the next save will keep the file, e.g.
/// "The next save keeps this file as preferences.json.unreadable-<UTC date and time>."
std::string kept_at_next_save(const std::filesystem::path& path);

}  // namespace tallora::service
