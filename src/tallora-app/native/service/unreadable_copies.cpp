#include "service/unreadable_copies.hpp"

#include <time.h>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <optional>
#include <vector>

namespace tallora::service {
namespace {

constexpr std::string_view kInfix = ".unreadable-";
constexpr std::size_t kStampLength = 16;  // yyyymmddThhmmssZ

std::string prefix_of(const std::filesystem::path& path) { return path.filename().string() + std::string(kInfix); }

bool is_stamp(std::string_view text) {
  if (text.size() != kStampLength || text[8] != 'T' || text[15] != 'Z') return false;
  for (std::size_t i = 0; i < kStampLength; ++i) {
    if (i != 8 && i != 15 && (text[i] < '0' || text[i] > '9')) return false;
  }
  return true;
}

// A kept copy's place in time: its stamp, then its number within that second.
struct Kept {
  std::string name;
  std::string stamp;
  unsigned number = 1;

  bool operator<(const Kept& other) const { return stamp != other.stamp ? stamp < other.stamp : number < other.number; }
};

std::optional<Kept> parse_kept(const std::string& name, std::string_view prefix) {
  std::string_view rest = name;
  if (!rest.starts_with(prefix)) return std::nullopt;
  rest.remove_prefix(prefix.size());
  if (rest.size() < kStampLength || !is_stamp(rest.substr(0, kStampLength))) return std::nullopt;
  Kept kept{name, std::string(rest.substr(0, kStampLength))};
  rest.remove_prefix(kStampLength);
  if (rest.empty()) return kept;
  if (rest.size() < 2 || rest[0] != '-' || rest[1] == '0') return std::nullopt;
  const auto [end, error] = std::from_chars(rest.data() + 1, rest.data() + rest.size(), kept.number);
  if (error != std::errc{} || end != rest.data() + rest.size() || kept.number < 2) return std::nullopt;
  return kept;
}

// The kept copies of `path`, oldest first.
std::vector<Kept> kept_copies(FileSystem& files, const std::filesystem::path& path) {
  std::vector<std::string> names;
  std::vector<Kept> kept;
  if (files.list(path.parent_path(), names)) return kept;
  const std::string prefix = prefix_of(path);
  for (const auto& name : names) {
    if (auto parsed = parse_kept(name, prefix)) kept.push_back(std::move(*parsed));
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

}  // namespace

std::string unreadable_copy_name(const std::filesystem::path& path, std::chrono::system_clock::time_point when,
                                 unsigned same_second) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  char stamp[kStampLength + 1];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  std::string name = prefix_of(path) + stamp;
  if (same_second > 1) name += "-" + std::to_string(same_second);
  return name;
}

std::error_code keep_unreadable_copy(FileSystem& files, const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path folder = path.parent_path();
  std::vector<Kept> kept = kept_copies(files, path);
  // A save that failed after keeping the copy, or another that finds the same bytes again,
  // keeps nothing twice.
  std::string earlier;
  for (const auto& copy : kept) {
    if (!files.read_entry(folder / copy.name, earlier) && earlier == bytes) return {};
  }

  const auto now = std::chrono::system_clock::now();
  std::error_code error;
  for (unsigned same_second = 1;; ++same_second) {
    const std::filesystem::path copy = folder / unreadable_copy_name(path, now, same_second);
    error = files.create_new(copy, bytes);
    if (!error) error = files.sync_file(copy);
    if (!error) break;
    // Whatever already has the name is left alone; a partial copy of ours is not.
    if (error == std::errc::file_exists && same_second < 1000) continue;
    if (error != std::errc::file_exists) (void)files.remove(copy);
    return error;
  }

  // The oldest others go; the copy just kept stays whatever the others' names say.
  for (std::size_t i = 0; i + KEPT_UNREADABLE_COPIES < kept.size() + 1; ++i) (void)files.remove(folder / kept[i].name);
  return {};
}

std::string kept_at_next_save(const std::filesystem::path& path) {
  return "The next save keeps this file as " + prefix_of(path) + "<UTC date and time>.";
}

}  // namespace tallora::service
