// A data folder in a temporary home for saved-state tests, a file system with injectable faults and an
// event sink that records what it is sent.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "service/event_sink.hpp"
#include "service/file_system.hpp"
#include "service/saved_state.hpp"
#include "support/temp_home.hpp"

namespace tallora::service::testing {

namespace fs = std::filesystem;

/// Real files, with a log of every call and an optional fault put before any of them.
class FaultyFileSystem : public RealFileSystem {
public:
  /// Called before each operation with its name and path; a non-empty error fails the call.
  std::function<std::error_code(std::string_view operation, const fs::path& path)> fault;
  std::vector<std::string> log;

  std::error_code create_folders(const fs::path& p) override {
    return run("create_folders", p, [&] { return RealFileSystem::create_folders(p); });
  }
  bool has_metadata(const fs::path& p) override {
    log.push_back("has_metadata " + p.filename().string());
    return RealFileSystem::has_metadata(p);
  }
  std::error_code read(const fs::path& p, std::string& bytes) override {
    return run("read", p, [&] { return RealFileSystem::read(p, bytes); });
  }
  std::error_code read_entry(const fs::path& p, std::string& bytes) override {
    return run("read_entry", p, [&] { return RealFileSystem::read_entry(p, bytes); });
  }
  std::error_code write_new(const fs::path& p, std::string_view bytes) override {
    return run("write_new", p, [&] { return RealFileSystem::write_new(p, bytes); });
  }
  std::error_code create_new(const fs::path& p, std::string_view bytes) override {
    return run("create_new", p, [&] { return RealFileSystem::create_new(p, bytes); });
  }
  std::error_code overwrite(const fs::path& p, std::string_view bytes) override {
    return run("overwrite", p, [&] { return RealFileSystem::overwrite(p, bytes); });
  }
  std::error_code sync_file(const fs::path& p) override {
    return run("sync_file", p, [&] { return RealFileSystem::sync_file(p); });
  }
  std::error_code sync_folder(const fs::path& p) override {
    return run("sync_folder", p, [&] { return RealFileSystem::sync_folder(p); });
  }
  std::error_code rename(const fs::path& from, const fs::path& to) override {
    log.push_back("rename " + from.filename().string() + " " + to.filename().string());
    if (fault) {
      if (auto error = fault("rename", from)) return error;
    }
    return RealFileSystem::rename(from, to);
  }
  std::error_code remove(const fs::path& p) override {
    return run("remove", p, [&] { return RealFileSystem::remove(p); });
  }
  std::error_code list(const fs::path& p, std::vector<std::string>& names) override {
    return run("list", p, [&] { return RealFileSystem::list(p, names); });
  }

private:
  template <class Call>
  std::error_code run(std::string_view operation, const fs::path& p, Call call) {
    log.push_back(std::string(operation) + " " + p.filename().string());
    if (fault) {
      if (auto error = fault(operation, p)) return error;
    }
    return call();
  }
};

inline std::error_code os_error(std::errc code) { return std::make_error_code(code); }

/// The JSON library's own parse error for `text`, without its tag.
inline std::string parse_error_of(const std::string& text) {
  try {
    const nlohmann::json parsed = nlohmann::json::parse(text);
    (void)parsed;
  } catch (const nlohmann::json::parse_error& error) {
    const std::string what = error.what();
    return what.substr(what.find("] ") + 2);
  }
  return "(parsed)";
}

struct SentEvent {
  std::string event;
  std::string payload;
  std::optional<std::string> target;
};

class RecordingSink : public EventSink {
public:
  std::vector<SentEvent> sent;
  bool fail = false;

  void emit(std::string_view event, std::string_view payload, std::optional<std::string_view> target) override {
    if (fail) throw std::runtime_error("no window is listening");
    sent.push_back({std::string(event), std::string(payload),
                    target ? std::optional<std::string>(std::string(*target)) : std::nullopt});
  }
};

/// Each test gets its own HOME; at the end every file in it must lie inside the data folder,
/// except those the test planted itself.
class DataFolderTest : public ::testing::Test {
protected:
  void TearDown() override {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(home_, error); it != fs::recursive_directory_iterator(); ++it) {
      const fs::path p = it->path();
      if (planted_.count(p) || (it->is_directory() && !it->is_symlink())) continue;
      const auto relative = p.lexically_relative(folder());
      if (relative.empty() || *relative.begin() == "..") ADD_FAILURE() << "written outside the data folder: " << p;
    }
  }

  fs::path folder() const { return home_ / ".local" / "share" / "com.tallora.app"; }
  fs::path file(const std::string& name) const { return folder() / name; }

  SavedState state(FileSystem& files = real_file_system()) const {
    return SavedState(data_folder_for_home(home_.c_str()), files);
  }

  /// Writes a file into the data folder (creating it).
  void put(const std::string& name, std::string_view bytes) const {
    fs::create_directories(folder());
    std::ofstream(file(name), std::ios::binary) << bytes;
  }

  std::optional<std::string> get(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  /// Marks a path that the test made outside the data folder.
  void plant(const fs::path& p) { planted_.insert(p); }

  ::tallora::testing::TempHome temp_home_;
  const fs::path home_ = temp_home_.path();

private:
  std::set<fs::path> planted_;
};

}  // namespace tallora::service::testing
