// Bytes that a load could not use survive every save: kept beside their file, never written
// over, the newest five of them.
#include "service/unreadable_copies.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "saved_state_fixture.hpp"
#include "service/saved_state_commands.hpp"
#include "service/stored_workspace.hpp"

namespace tallora::service::testing {
namespace {

using nlohmann::json;
using Clock = std::chrono::system_clock;

StoredPreferences next_preferences() {
  StoredPreferences p;
  p.mode = "scientific";
  p.precision = 40;
  return p;
}

StoredWorkspace next_workspace() {
  StoredWorkspace w;
  w.memory = "12";
  w.tape = {{"6*2", "12", "12", true, false}};
  return w;
}

// The writers of each file. The window layer's size saver and the widget shortcut write through
// save_stored_preferences, as the shell's preferences port does.
struct Writer {
  const char* name;
  const char* file;
  std::function<bool(const SavedState&)> save;
  std::function<std::string()> written;
};

std::vector<Writer> writers() {
  return {
      {"save_preferences", "preferences.json",
       [](const SavedState& state) {
         RecordingSink events;
         return save_preferences(state, json{{"preferences", json::parse(compact_json(next_preferences()))}}, events)
             .ok();
       },
       [] { return pretty_json(next_preferences()); }},
      {"save_stored_preferences", "preferences.json",
       [](const SavedState& state) { return !save_stored_preferences(state, next_preferences()); },
       [] { return pretty_json(next_preferences()); }},
      {"save_workspace", "workspace.json",
       [](const SavedState& state) {
         return save_workspace(state, json{{"workspace", json::parse(compact_json(next_workspace()))}}).ok();
       },
       [] { return pretty_json(next_workspace()); }},
  };
}

std::string with_version(const std::string& pretty, int version) {
  json value = json::parse(pretty);
  value["version"] = version;
  return value.dump(2);
}

// Files of each kind that a load cannot use.
std::vector<std::pair<std::string, std::string>> unusable_contents(const std::string& file) {
  if (file == "preferences.json") {
    const std::string stored = pretty_json(StoredPreferences{});
    json invalid = json::parse(stored);
    invalid["precision"] = 1;
    return {
        {"version 6", with_version(stored, 6)},           {"version 8", with_version(stored, 8) + "\n"},
        {"damaged", stored.substr(0, stored.size() / 2)}, {"not UTF-8", "{\"version\": 7, \"mode\": \"\xC3\x28\"}"},
        {"one invalid value", invalid.dump(2)},           {"not an object", "[7]"},
    };
  }
  StoredWorkspace full;
  full.tape.assign(1001, StoredTapeItem{"1+1", "2", "2", true, false});
  const std::string stored = pretty_json(next_workspace());
  return {
      {"damaged", stored.substr(0, stored.size() - 1)},
      {"over 1000 entries", pretty_json(full)},
      {"version 3", with_version(stored, 3)},
      {"version 1", with_version(stored, 1)},
  };
}

class UnreadableCopies : public DataFolderTest {
protected:
  /// The names of the kept copies of `name`, sorted.
  std::vector<std::string> kept_copies(const std::string& name) const {
    std::vector<std::string> kept;
    if (!fs::exists(folder())) return kept;
    for (const auto& entry : fs::directory_iterator(folder())) {
      const std::string found = entry.path().filename().string();
      if (found.starts_with(name + ".unreadable-")) kept.push_back(found);
    }
    std::sort(kept.begin(), kept.end());
    return kept;
  }

  bool save_workspace_now() const {
    return save_workspace(state(), json{{"workspace", json::parse(compact_json(next_workspace()))}}).ok();
  }

  /// Every file in the data folder with its content.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder())) {
      files[entry.path().filename().string()] = get(entry.path().filename().string()).value_or("(unreadable)");
    }
    return files;
  }
};

std::string stamp_of(Clock::time_point when) {
  const std::string name = unreadable_copy_name("x", when);
  return name.substr(name.size() - 16);
}

TEST_F(UnreadableCopies, WhatALoadCannotUseIsKeptBeforeEveryWriterReplacesIt) {
  const std::regex copy_name(R"((\w+)\.json\.unreadable-(\d{8}T\d{6}Z))");
  for (const auto& writer : writers()) {
    for (const auto& [what, bytes] : unusable_contents(writer.file)) {
      SCOPED_TRACE(std::string(writer.name) + ", " + what);
      fs::remove_all(folder());
      put(writer.file, bytes);
      put(std::string(writer.file) + ".bak", "an older backup");

      const std::string before = stamp_of(Clock::now());
      ASSERT_TRUE(writer.save(state()));
      const std::string after = stamp_of(Clock::now());

      const auto kept = kept_copies(writer.file);
      ASSERT_EQ(kept.size(), 1u);
      std::smatch parts;
      ASSERT_TRUE(std::regex_match(kept[0], parts, copy_name)) << kept[0];
      EXPECT_EQ(parts[1].str() + ".json", writer.file);
      EXPECT_GE(parts[2].str(), before);
      EXPECT_LE(parts[2].str(), after);
      EXPECT_EQ(get(kept[0]), bytes);
      // The backup rule stands: the backup holds what the file held just before.
      EXPECT_EQ(get(std::string(writer.file) + ".bak"), bytes);
      EXPECT_EQ(get(writer.file), writer.written());

      // The file is now the writer's own: later saves keep nothing more and leave the copy alone.
      ASSERT_TRUE(writer.save(state()));
      ASSERT_TRUE(writer.save(state()));
      EXPECT_EQ(kept_copies(writer.file), kept);
      EXPECT_EQ(get(kept[0]), bytes);
      EXPECT_EQ(get(std::string(writer.file) + ".bak"), writer.written());
    }
  }
}

TEST_F(UnreadableCopies, UsableFilesAndFilesWithNothingInThemKeepNoCopy) {
  StoredPreferences compact;
  compact.theme = "dark";
  json extra_keys = json::parse(compact_json(StoredWorkspace{}));
  extra_keys["from_a_later_release"] = true;
  const std::pair<const char*, std::string> cases[] = {
      {"preferences.json", compact_json(compact)},  // not as this program writes it, but usable
      {"preferences.json", ""},
      {"workspace.json", extra_keys.dump()},
      {"workspace.json", ""},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(std::string(name) + " " + bytes);
    fs::remove_all(folder());
    put(name, bytes);
    ASSERT_TRUE(std::string_view(name) == "workspace.json" ? save_workspace_now()
                                                           : !save_stored_preferences(state(), next_preferences()));
    EXPECT_TRUE(kept_copies(name).empty());
    EXPECT_EQ(get(std::string(name) + ".bak"), bytes);
  }
}

// The load commands change nothing; where they fail because of what the file holds, they say
// that the next save keeps it.
TEST_F(UnreadableCopies, LoadsChangeNothingAndTheirFailuresSayTheFileWillBeKept) {
  const std::string kept_sentence = " The next save keeps this file as workspace.json.unreadable-<UTC date and time>.";
  StoredWorkspace full;
  full.tape.resize(1001);
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string answer;  // a JSON value, or the message of a failure
    bool fails;
  };
  const Case cases[] = {
      {"damaged, no backup", [&] { put("workspace.json", "{\"version\": 2, \"ta"); },
       "Tallora could not read its saved workspace: " + parse_error_of("{\"version\": 2, \"ta") + "." + kept_sentence,
       true},
      {"over 1000 entries", [&] { put("workspace.json", pretty_json(full)); },
       "Tallora workspace history exceeds its safe size limit." + kept_sentence, true},
      {"version 3", [&] { put("workspace.json", with_version(pretty_json(full), 3)); }, "null", false},
      {"damaged with a usable backup",
       [&] {
         put("workspace.json", "{");
         put("workspace.json.bak", pretty_json(next_workspace()));
       },
       compact_json(next_workspace()), false},
      {"empty, no backup", [&] { put("workspace.json", ""); },
       "Tallora could not read its saved workspace: " + parse_error_of(""), true},
      {"a folder", [&] { fs::create_directories(file("workspace.json")); },
       "Tallora could not read its saved workspace: Is a directory", true},
      {"a link to a damaged file",
       [&] {
         const fs::path outside = home_ / "damaged.json";
         std::ofstream(outside) << "{";
         plant(outside);
         fs::create_directories(folder());
         fs::create_symlink(outside, file("workspace.json"));
       },
       "Tallora could not read its saved workspace: " + parse_error_of("{"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder());
    c.make();
    const auto files = snapshot();
    const CommandResult answer = load_workspace(state());
    EXPECT_EQ(answer.ok(), !c.fails);
    EXPECT_EQ(c.fails ? json::parse(answer.json()).get<std::string>() : answer.json(), c.answer);
    EXPECT_EQ(snapshot(), files);
  }
}

// Copying the file that cannot be used is part of backing it up: when it fails, the save fails
// and the file, its backup and every earlier copy stay as they were.
TEST_F(UnreadableCopies, AFailingCopyFailsTheSaveAndLeavesEverythingInPlace) {
  const std::string damaged = "{\"version\": 7, \"mode\": ";
  const std::string earlier = "preferences.json.unreadable-20200101T000000Z";
  const std::pair<const char*, std::errc> faults[] = {
      {"create_new", std::errc::no_space_on_device},
      {"sync_file", std::errc::io_error},
  };
  for (const auto& [operation, error] : faults) {
    SCOPED_TRACE(operation);
    fs::remove_all(folder());
    put("preferences.json", damaged);
    put("preferences.json.bak", "an older backup");
    put(earlier, "kept before");
    const auto files_before = snapshot();
    FaultyFileSystem files;
    files.fault = [&](std::string_view op, const fs::path& p) {
      if (op != operation) return std::error_code{};
      const bool new_copy = p.filename().string().find(".unreadable-2") != std::string::npos && p.filename() != earlier;
      if (!new_copy) return std::error_code{};
      // A part of it written, then the disk is full.
      if (op == "create_new") std::ofstream(p, std::ios::binary) << damaged.substr(0, 5);
      return os_error(error);
    };
    EXPECT_EQ(save_stored_preferences(state(files), next_preferences()),
              "Tallora could not back up its settings: " + std::make_error_code(error).message());
    EXPECT_EQ(snapshot(), files_before);
  }
}

TEST_F(UnreadableCopies, TheNewestFiveStayAndNoneIsWrittenOver) {
  const std::string damaged = "{\"version\": 2, \"tape\": [";
  put("workspace.json", damaged);
  const char* planted[] = {
      "workspace.json.unreadable-20200101T000000Z",    "workspace.json.unreadable-20200101T000000Z-2",
      "workspace.json.unreadable-20200101T000000Z-10", "workspace.json.unreadable-20210101T000000Z",
      "workspace.json.unreadable-20220101T000000Z",    "workspace.json.unreadable-20230101T000000Z",
  };
  for (const char* name : planted) put(name, name);
  // Not kept copies of the workspace: never counted, never removed.
  const char* others[] = {"workspace.json.unreadable-notes", "workspace.json.unreadable-20200101T000000Z-0",
                          "preferences.json.unreadable-20000101T000000Z", "workspace.json.unreadable-2020"};
  for (const char* name : others) put(name, "other");

  ASSERT_TRUE(save_workspace_now());
  auto kept = kept_copies("workspace.json");
  std::erase_if(kept, [](const std::string& name) {
    return name.ends_with("notes") || name.ends_with("-0") || name.ends_with("2020");
  });
  ASSERT_EQ(kept.size(), 5u);
  // Numbered copies of one second go in their numbers' order: "-10" is newer than "-2".
  EXPECT_FALSE(fs::exists(file(planted[0])));
  EXPECT_FALSE(fs::exists(file(planted[1])));
  for (std::size_t i = 2; i < 6; ++i) EXPECT_EQ(get(planted[i]), planted[i]);
  EXPECT_EQ(get(kept.back()), damaged);
  for (const char* name : others) EXPECT_EQ(get(name), "other") << name;

  // Copies named later than now (a clock set back) do not push the new copy out.
  fs::remove_all(folder());
  for (int year = 2990; year < 2995; ++year) {
    put("workspace.json.unreadable-" + std::to_string(year) + "0101T000000Z", "future");
  }
  put("workspace.json", damaged);
  ASSERT_TRUE(save_workspace_now());
  kept = kept_copies("workspace.json");
  ASSERT_EQ(kept.size(), 5u);
  EXPECT_EQ(get(kept.front()), damaged);
  EXPECT_FALSE(fs::exists(file("workspace.json.unreadable-29900101T000000Z")));
}

TEST_F(UnreadableCopies, ACopyOfTheSameSecondGetsANumberAndTheSameBytesAreKeptOnce) {
  const auto now = Clock::now();
  // Whatever second the save falls in, its name is taken already.
  std::vector<std::string> taken;
  for (int s = 0; s < 3; ++s) {
    taken.push_back(unreadable_copy_name(file("preferences.json"), now + std::chrono::seconds(s)));
    put(taken.back(), "taken " + std::to_string(s));
  }
  put("preferences.json", with_version(pretty_json(StoredPreferences{}), 8));
  // A save that fails after the copy was kept: the next one finds the same bytes and keeps no other.
  FaultyFileSystem files;
  files.fault = [](std::string_view op, const fs::path& p) {
    return op == "write_new" && p.filename() == "preferences.json.tmp" ? os_error(std::errc::no_space_on_device)
                                                                       : std::error_code{};
  };
  ASSERT_EQ(save_stored_preferences(state(files), next_preferences()),
            "Tallora could not save its settings: No space left on device");
  ASSERT_EQ(save_stored_preferences(state(), next_preferences()), std::nullopt);

  const auto kept = kept_copies("preferences.json");
  ASSERT_EQ(kept.size(), 4u);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(get(taken[s]), "taken " + std::to_string(s));
  const auto numbered = std::find_if(kept.begin(), kept.end(), [](const std::string& n) { return n.ends_with("Z-2"); });
  ASSERT_NE(numbered, kept.end());
  EXPECT_EQ(get(*numbered), with_version(pretty_json(StoredPreferences{}), 8));
}

// What this process wrote needs no check, but only while it is what lies there: bytes put in its
// place by anyone else are checked, even when nothing but the content tells them apart.
TEST_F(UnreadableCopies, AFileChangedBehindTheWritersBackIsCheckedAgain) {
  ASSERT_EQ(save_stored_preferences(state(), StoredPreferences{}), std::nullopt);
  std::string changed = *get("preferences.json");
  const auto version = changed.find("\"version\": 7");
  ASSERT_NE(version, std::string::npos);
  changed[version + 11] = '8';
  {
    // Rewritten in place: same file, same size.
    std::fstream out(file("preferences.json"), std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(0);
    out << changed;
  }
  ASSERT_EQ(save_stored_preferences(state(), next_preferences()), std::nullopt);
  const auto kept = kept_copies("preferences.json");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(get(kept[0]), changed);
}

}  // namespace
}  // namespace tallora::service::testing
