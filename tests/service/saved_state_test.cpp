/*
 * Tests for loading and saving the preferences and workspace files in a per-user data folder,
 * through the command entry points and the typed helpers load_stored_preferences and
 * save_stored_preferences. Each test plants files with the DataFolderTest fixture's put, file and
 * folder helpers, calls a load or save on state(), and then checks three things: the command's
 * JSON answer, the bytes left on disk and, for preferences saves, the events a RecordingSink
 * captured. A save is expected to copy the current file to .bak by way of .bak.tmp, write the new
 * content to .tmp, sync it, rename it into place and sync the folder. FaultyFileSystem injects an
 * error into a chosen step on a chosen file and logs every step it sees. A failed load answers a
 * message and, where the next save will set the unreadable file aside, a note saying so.
 */
#include "service/saved_state.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "saved_state_fixture.hpp"
#include "service/atomic_write.hpp"
#include "service/saved_state_commands.hpp"
#include "service/stored_workspace.hpp"

namespace tallora::service::testing {
namespace {

using nlohmann::json;

// Expects a failed result and unwraps its payload. A failure's JSON is a single string holding the
// message, so parsing it strips the quotes. If the result is not a failure, the test is marked
// failed before the conversion is tried.
std::string message_of(const CommandResult& result) {
  EXPECT_FALSE(result.ok()) << result.json();
  return json::parse(result.json()).get<std::string>();
}

/// A load's message as it reads when the next save will keep the file `name` under a name of its own.
std::string kept_at_next_save(std::string message, const std::string& name) {
  // Adds a period only when the message lacks one, so there is always exactly one before the note.
  // For example, "...missing field `memory`" becomes "...missing field `memory`. The next save
  // keeps this file as workspace.json.unreadable-<UTC date and time>."
  if (!message.ends_with('.')) message += '.';
  return message + " The next save keeps this file as " + name + ".unreadable-<UTC date and time>.";
}

// A fixed record shared by many tests. It leaves the window sizes as constructed, and the
// window-size test sets them per case.
StoredPreferences sample_preferences() {
  StoredPreferences p;
  p.mode = "scientific";
  p.theme = "dark";
  p.precision = 32;
  p.accepted_terms_version = "2.3";
  return p;
}

// Parses the compact text so the record is nested as a JSON object under the key, not as a string.
json args_with(const char* key, const std::string& compact) { return json{{key, json::parse(compact)}}; }

using SavedStateFiles = DataFolderTest;

TEST_F(SavedStateFiles, NothingSavedYetAndTheFirstSaveCreatesTheFolder) {
  // A missing folder is the normal first-run state, so all three reads succeed with nothing
  // instead of failing.
  EXPECT_EQ(load_preferences(state()).json(), "null");
  EXPECT_EQ(load_workspace(state()).json(), "null");
  EXPECT_EQ(load_stored_preferences(state()), std::nullopt);
  EXPECT_FALSE(fs::exists(folder())) << "a read must not create the folder";

  RecordingSink events;
  const auto record = sample_preferences();
  // Only save_preferences takes an event sink; the workspace saves below are called without one.
  const auto answer = save_preferences(state(), args_with("preferences", compact_json(record)), events);
  ASSERT_TRUE(answer.ok()) << answer.json();
  EXPECT_EQ(answer.json(), "null");
  // The file on disk is pretty-printed, while loads answer compact JSON of the same record.
  EXPECT_EQ(get("preferences.json"), pretty_json(record));
  EXPECT_FALSE(fs::exists(file("preferences.json.bak"))) << "nothing to back up on a first write";
  EXPECT_FALSE(fs::exists(file("preferences.json.tmp")));
  // Exactly one event is sent per successful preferences save, it carries the compact record, and
  // it has no target.
  ASSERT_EQ(events.sent.size(), 1u);
  EXPECT_EQ(events.sent[0].event, "preferences-changed");
  EXPECT_EQ(events.sent[0].payload, compact_json(record));
  EXPECT_EQ(events.sent[0].target, std::nullopt);

  EXPECT_EQ(load_preferences(state()).json(), compact_json(record));
  EXPECT_EQ(load_stored_preferences(state()), record);
}

// The second save copies the first save's file into .bak before replacing it, so after two saves
// .bak holds the first record.
TEST_F(SavedStateFiles, EachSaveKeepsThePreviousContentAsTheBackup) {
  StoredWorkspace first;
  first.memory = "1";
  StoredWorkspace second;
  second.memory = "2";
  second.tape = {{"1+1", "2", "2", true, false}};
  ASSERT_EQ(save_workspace(state(), args_with("workspace", compact_json(first))).json(), "null");
  ASSERT_EQ(save_workspace(state(), args_with("workspace", compact_json(second))).json(), "null");
  EXPECT_EQ(get("workspace.json"), pretty_json(second));
  EXPECT_EQ(get("workspace.json.bak"), pretty_json(first));
  // The file ends at the closing brace, with no trailing newline.
  EXPECT_EQ(get("workspace.json")->back(), '}');
  EXPECT_FALSE(fs::exists(file("workspace.json.tmp")));
  EXPECT_EQ(load_workspace(state()).json(), compact_json(second));
}

// A version other than the expected one makes a file read as nothing saved, not as an error.
TEST_F(SavedStateFiles, FilesOfOtherVersionsReadAsNothingSaved) {
  json preferences = json::parse(compact_json(StoredPreferences{}));
  const auto with_version = [](json value, json version) {
    value["version"] = std::move(version);
    return value.dump();
  };
  // Neither a float nor a string version passes, and neither does a non-object or an object with
  // no version field at all.
  for (const std::string& text :
       {with_version(preferences, 6), with_version(preferences, 7.0), with_version(preferences, "7"),
        std::string("[7]"), std::string("7"), std::string(R"({"mode":"basic"})")}) {
    SCOPED_TRACE(text);
    put("preferences.json", text);
    EXPECT_EQ(load_preferences(state()).json(), "null");
    EXPECT_EQ(load_stored_preferences(state()), std::nullopt);
  }
  json workspace = json::parse(compact_json(StoredWorkspace{}));
  // Versions on either side of 2, the version the workspace tests below save successfully, both
  // read as absent.
  for (int version : {1, 3}) {
    put("workspace.json", with_version(workspace, version));
    EXPECT_EQ(load_workspace(state()).json(), "null");
  }
}

TEST_F(SavedStateFiles, AFirstSaveIsMadeOnlyWhereNothingIsSaved) {
  RecordingSink events;
  const auto preferences = sample_preferences();
  StoredWorkspace workspace;
  workspace.memory = "5";
  json first_preferences = args_with("preferences", compact_json(preferences));
  // ifAbsent makes the save a first save that writes only where no usable file exists.
  first_preferences["ifAbsent"] = true;
  json first_workspace = args_with("workspace", compact_json(workspace));
  first_workspace["ifAbsent"] = true;

  // Nothing there: written as any save.
  ASSERT_EQ(save_preferences(state(), first_preferences, events).json(), "null");
  ASSERT_EQ(save_workspace(state(), first_workspace).json(), "null");
  EXPECT_EQ(get("preferences.json"), pretty_json(preferences));
  EXPECT_EQ(get("workspace.json"), pretty_json(workspace));
  // The first-save path still announces the preferences change, just as a normal save does.
  ASSERT_EQ(events.sent.size(), 1u);

  // A file of another release is left as it is, and the answer says why.
  json other = json::parse(compact_json(StoredWorkspace{}));
  other["version"] = 3;
  put("workspace.json", other.dump());
  // The same other-version file that a load reads as nothing here blocks the first save. The save
  // answers the load's message with the set-aside note and leaves the file unchanged.
  EXPECT_EQ(message_of(save_workspace(state(), first_workspace)),
            kept_at_next_save("Tallora cannot read an unsupported workspace version.", "workspace.json"));
  EXPECT_EQ(get("workspace.json"), other.dump());
  json older = json::parse(compact_json(StoredPreferences{}));
  older["version"] = 6;
  put("preferences.json", older.dump());
  EXPECT_EQ(message_of(save_preferences(state(), first_preferences, events)),
            kept_at_next_save("Tallora cannot read an unsupported settings version.", "preferences.json"));
  EXPECT_EQ(get("preferences.json"), older.dump());
  EXPECT_EQ(events.sent.size(), 1u) << "nothing saved, nothing told";
  // No backup appears, because the refused first save wrote nothing at all.
  EXPECT_FALSE(fs::exists(file("workspace.json.bak")));

  // A usable file written meanwhile stays: the first save has nothing to do.
  StoredWorkspace meanwhile;
  meanwhile.memory = "9";
  put("workspace.json", pretty_json(meanwhile));
  // A usable file of the current version counts as present, so the first save succeeds without
  // touching it.
  EXPECT_EQ(save_workspace(state(), first_workspace).json(), "null");
  EXPECT_EQ(get("workspace.json"), pretty_json(meanwhile));

  // Any other save replaces the other release's file, whose bytes are kept.
  put("workspace.json", other.dump());
  // The record that was refused above is written here, because only ifAbsent defers to an existing
  // file.
  EXPECT_EQ(save_workspace(state(), args_with("workspace", compact_json(workspace))).json(), "null");
  EXPECT_EQ(get("workspace.json"), pretty_json(workspace));
}

// One row per saved file for the fallback test. It holds the name, a valid pretty body and the
// compact answer its load gives, the loader to call, and two prefixes: one used when the main file
// fails, one used when the backup also fails.
struct FileKind {
  const char* name;
  std::string good_text;
  std::string good_answer;
  CommandResult (*load)(const SavedState&);
  const char* read_message;
  const char* recover_message;
};

TEST_F(SavedStateFiles, BrokenMainFileFallsBackToAParsableBackupOnly) {
  StoredWorkspace workspace;
  workspace.memory = "42";
  const FileKind kinds[] = {
      {"preferences.json", pretty_json(sample_preferences()), compact_json(sample_preferences()), load_preferences,
       "Tallora could not read its saved settings: ", "Tallora could not recover its saved settings: "},
      {"workspace.json", pretty_json(workspace), compact_json(workspace), load_workspace,
       "Tallora could not read its saved workspace: ", "Tallora could not recover its saved workspace: "},
  };
  // A body that the parser rejects for its encoding rather than its syntax, as the last expected
  // message in the loop shows.
  const std::string not_utf8 = "{\"memory\":\"\xC3\x28\"}";
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const std::string main = kind.name;
    const std::string backup = main + ".bak";
    // Each kind starts from an empty folder, so no main or backup file is left over from the
    // previous step or kind.
    fs::remove_all(folder());

    put(main, "");
    put(backup, kind.good_text);
    // An empty main file does not parse, so the load falls back and answers the backup's record.
    EXPECT_EQ(kind.load(state()).json(), kind.good_answer);
    EXPECT_EQ(get(main), "") << "a read repairs nothing";

    fs::remove(file(backup));
    // With no backup, the main file's parse error is reported under the read prefix. An empty main
    // file gets no set-aside note, unlike the broken files below.
    EXPECT_EQ(message_of(kind.load(state())), kind.read_message + parse_error_of(""));

    put(main, "{\"version\":");
    put(backup, "[1,");
    // When both files fail to parse, the recover prefix is used with the backup's error. The main
    // file is still the one named for setting aside.
    EXPECT_EQ(message_of(kind.load(state())), kept_at_next_save(kind.recover_message + parse_error_of("[1,"), main));

    put(backup, not_utf8);  // an unreadable backup reports the main file's parse error
    EXPECT_EQ(message_of(kind.load(state())),
              kept_at_next_save(kind.read_message + parse_error_of("{\"version\":"), main));

    put(main, not_utf8);  // a main file that is not UTF-8 never reaches the backup
    put(backup, kind.good_text);
    EXPECT_EQ(message_of(kind.load(state())),
              kept_at_next_save(std::string(kind.read_message) + "stream did not contain valid UTF-8", main));
  }
  // load_stored_preferences answers nullopt here, even though the command load would have used
  // this backup.
  put("preferences.json", "");
  put("preferences.json.bak", pretty_json(sample_preferences()));
  EXPECT_EQ(load_stored_preferences(state()), std::nullopt) << "the lenient read never consults the backup";
}

TEST_F(SavedStateFiles, UndecodableOrInvalidRecordsInTheFile) {
  json preferences = json::parse(compact_json(StoredPreferences{}));
  // Dropping mode makes decoding fail, and the message names the missing field.
  preferences.erase("mode");
  put("preferences.json", preferences.dump());
  EXPECT_EQ(message_of(load_preferences(state())),
            "Tallora could not read its saved settings: missing field `mode`. The next save keeps this file as "
            "preferences.json.unreadable-<UTC date and time>.");
  EXPECT_EQ(load_stored_preferences(state()), std::nullopt);

  preferences["mode"] = "basic";
  // A precision of 1 decodes but fails validation, which gives a fixed message instead of a
  // decoder error.
  preferences["precision"] = 1;
  put("preferences.json", preferences.dump());
  EXPECT_EQ(message_of(load_preferences(state())),
            "Tallora settings contain an invalid value. Reset the affected section and try again. The next save keeps "
            "this file as preferences.json.unreadable-<UTC date and time>.");
  EXPECT_EQ(load_stored_preferences(state()), std::nullopt);

  json workspace = {{"version", 2}, {"tape", json::array()}};
  put("workspace.json", workspace.dump());
  EXPECT_EQ(message_of(load_workspace(state())),
            kept_at_next_save("Tallora could not read its saved workspace: missing field `memory`", "workspace.json"));
  workspace["memory"] = "";
  // 1001 entries is one more than the 1000 that the save test below accepts, so the size check
  // applies to loads as well as saves.
  for (int i = 0; i < 1001; ++i) workspace["tape"].push_back({{"expression", "1"}});
  put("workspace.json", workspace.dump());
  EXPECT_EQ(message_of(load_workspace(state())),
            kept_at_next_save("Tallora workspace history exceeds its safe size limit.", "workspace.json"));
}

TEST_F(SavedStateFiles, LoadAnswersTheRecordInDeclaredOrderWithDefaults) {
  // The tape entry has result but no displayed field, and extra, zzz and version2 are unknown
  // keys.
  put("workspace.json",
      R"({"tape":[{"result":"4","expression":"2+2","extra":1}],"version":2,"memory":"","zzz":true,"version2":0})");
  // Keys come back in the record's declared order, and unknown keys are dropped. Absent fields
  // take their defaults, and the file's result value appears as displayed.
  EXPECT_EQ(
      load_workspace(state()).json(),
      R"({"version":2,"tape":[{"expression":"2+2","canonical":"","displayed":"4","exact":false,"rounded":false}],)"
      R"("memory":"","document":"","parsing_mode":"auto","last_result_context":null,"recovery_document":null,)"
      R"("recovery_updated_at":null})");
}

TEST_F(SavedStateFiles, SaveAfterABackupFallbackBacksUpTheBrokenFile) {
  put("preferences.json", "{broken");
  put("preferences.json.bak", pretty_json(sample_preferences()));
  ASSERT_EQ(load_preferences(state()).json(), compact_json(sample_preferences()));
  RecordingSink events;
  const StoredPreferences next;
  ASSERT_EQ(save_preferences(state(), args_with("preferences", compact_json(next)), events).json(), "null");
  // The backup is taken from the main file as it is on disk, the unparsable text. It is not taken
  // from the record the load recovered, and the good backup is overwritten.
  EXPECT_EQ(get("preferences.json.bak"), "{broken");
  EXPECT_EQ(get("preferences.json"), pretty_json(next));
}

TEST_F(SavedStateFiles, SavePreferencesKeepsTheStoredWindowSizeWhereTheRecordLacksIt) {
  StoredPreferences stored;
  stored.main_window_width = 800;
  stored.main_window_height = 600;
  // stored_text is the file present before the save, or none; width and height are what the record
  // sends; saved_width and saved_height are what the file must end up with.
  struct Case {
    const char* what;
    std::optional<std::string> stored_text;
    std::optional<std::uint32_t> width, height;
    std::optional<std::uint32_t> saved_width, saved_height;
  };
  StoredPreferences other_version = stored;
  other_version.version = 6;
  // Each missing size is taken from the stored file on its own. For "height given", a stored
  // 800x600 file and a record with only height 700 save as 800x700. With no usable stored file
  // (absent, or version 6) there is nothing to borrow, so missing sizes stay missing.
  const Case cases[] = {
      {"both absent", pretty_json(stored), std::nullopt, std::nullopt, 800, 600},
      {"width given", pretty_json(stored), 900, std::nullopt, 900, 600},
      {"height given", pretty_json(stored), std::nullopt, 700, 800, 700},
      {"both given", pretty_json(stored), 1000, 1100, 1000, 1100},
      {"no stored file", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"stored file of another version", pretty_json(other_version), std::nullopt, std::nullopt, std::nullopt,
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder());
    if (c.stored_text) put("preferences.json", *c.stored_text);
    StoredPreferences sent = sample_preferences();
    sent.main_window_width = c.width;
    sent.main_window_height = c.height;
    RecordingSink events;
    ASSERT_EQ(save_preferences(state(), args_with("preferences", compact_json(sent)), events).json(), "null");
    StoredPreferences expected = sent;
    expected.main_window_width = c.saved_width;
    expected.main_window_height = c.saved_height;
    EXPECT_EQ(get("preferences.json"), pretty_json(expected));
    ASSERT_EQ(events.sent.size(), 1u);
    // The event carries the merged record, so listeners see the sizes that were written.
    EXPECT_EQ(events.sent[0].payload, compact_json(expected));
  }
}

TEST_F(SavedStateFiles, SavePreferencesRefusals) {
  RecordingSink events;
  StoredPreferences invalid;
  invalid.theme = "sepia";
  // An unknown theme is refused as a settings error before anything is written.
  EXPECT_EQ(message_of(save_preferences(state(), args_with("preferences", compact_json(invalid)), events)),
            "Tallora settings contain an unknown theme.");
  // A missing args key and a record with no mode are both argument errors, worded after the
  // command and the argument name.
  EXPECT_EQ(message_of(save_preferences(state(), json::object(), events)),
            "invalid args `preferences` for command `save_preferences`: command save_preferences missing required "
            "key preferences");
  EXPECT_EQ(message_of(save_preferences(state(), args_with("preferences", R"({"version":7})"), events)),
            "invalid args `preferences` for command `save_preferences`: missing field `mode`");
  // No refusal sends an event or creates the data folder.
  EXPECT_TRUE(events.sent.empty());
  EXPECT_FALSE(fs::exists(folder()));
}

TEST_F(SavedStateFiles, AFailedEventLeavesTheSaveStanding) {
  RecordingSink events;
  // The sink fails every send. The save still answers null and the file is written, so a failed
  // event does not undo the save.
  events.fail = true;
  EXPECT_EQ(save_preferences(state(), args_with("preferences", compact_json(sample_preferences())), events).json(),
            "null");
  EXPECT_EQ(get("preferences.json"), pretty_json(sample_preferences()));
}

TEST_F(SavedStateFiles, SaveWorkspaceChecksBeforeWriting) {
  json workspace = {{"version", 2}, {"tape", json::array()}, {"memory", ""}};
  // 1001 entries, one over the limit. The save refuses before the folder is created.
  for (int i = 0; i < 1001; ++i) workspace["tape"].push_back({{"expression", std::to_string(i)}});
  EXPECT_EQ(message_of(save_workspace(state(), json{{"workspace", workspace}})),
            "Tallora workspace history exceeds its safe size limit.");
  EXPECT_FALSE(fs::exists(folder()));

  workspace["version"] = 3;
  // Removing the last entry leaves 1000, so only the version 3 error remains to be reported.
  workspace["tape"].erase(1000);
  EXPECT_EQ(message_of(save_workspace(state(), json{{"workspace", workspace}})),
            "Tallora cannot read an unsupported workspace version.");
  // A non-object workspace argument fails at decoding, before any check of its content.
  EXPECT_EQ(message_of(save_workspace(state(), json{{"workspace", 5}})),
            "invalid args `workspace` for command `save_workspace`: invalid type: integer `5`, expected struct "
            "StoredWorkspace");
  EXPECT_FALSE(fs::exists(folder()));

  workspace["version"] = 2;
  // At version 2 with exactly 1000 entries the save succeeds, so 1000 is within the limit, and
  // entries keep their order.
  ASSERT_EQ(save_workspace(state(), json{{"workspace", workspace}}).json(), "null");
  const auto saved = decode_stored_workspace(json::parse(*get("workspace.json")));
  ASSERT_EQ(saved.tape.size(), 1000u);
  EXPECT_EQ(saved.tape[999].expression, "999");
}

TEST_F(SavedStateFiles, WithoutAHomeFolderNothingIsFound) {
  // An unset, empty or relative HOME leaves the data folder unknown. The empty and unset cases
  // share the "not set" reason.
  for (const char* home : {static_cast<const char*>(nullptr), "", "relative/home"}) {
    SCOPED_TRACE(home == nullptr ? "(unset)" : home);
    const SavedState nowhere(data_folder_for_home(home));
    const std::string reason = home != nullptr && *home != '\0'
                                   ? "the home folder is unknown (HOME is not an absolute path)"
                                   : "the home folder is unknown (HOME is not set)";
    EXPECT_EQ(message_of(load_preferences(nowhere)), "Tallora could not find its settings folder: " + reason);
    EXPECT_EQ(message_of(load_workspace(nowhere)), "Tallora could not find its workspace folder: " + reason);
    EXPECT_EQ(load_stored_preferences(nowhere), std::nullopt);
    // save_stored_preferences answers an optional message, where nullopt means success, instead of
    // a CommandResult.
    EXPECT_EQ(save_stored_preferences(nowhere, StoredPreferences{}),
              "Tallora could not find its settings folder: " + reason);
    EXPECT_EQ(message_of(save_workspace(nowhere, args_with("workspace", compact_json(StoredWorkspace{})))),
              "Tallora could not find its workspace folder: " + reason);
  }
  // An absolute HOME places the data folder under .local/share in that home.
  EXPECT_EQ(data_folder_for_home("/home/someone").path, fs::path("/home/someone/.local/share/com.tallora.app"));
}

TEST_F(SavedStateFiles, SomethingElseWhereTheFolderShouldBe) {
  // A file where an ancestor of the data folder should be.
  fs::create_directories(home_ / ".local");
  std::ofstream(home_ / ".local" / "share") << "not a folder";
  plant(home_ / ".local" / "share");
  // Creating folders through a regular file fails with the system's Not a directory text. The load
  // then fails the same way, unlike a missing folder, which reads as nothing saved.
  EXPECT_EQ(save_stored_preferences(state(), StoredPreferences{}),
            "Tallora could not create its settings folder: Not a directory");
  EXPECT_EQ(message_of(load_preferences(state())), "Tallora could not read its saved settings: Not a directory");
  EXPECT_EQ(load_stored_preferences(state()), std::nullopt);
  fs::remove(home_ / ".local" / "share");

  // A file in the data folder's own place.
  fs::create_directories(folder().parent_path());
  std::ofstream(folder()) << "not a folder";
  plant(folder());
  EXPECT_EQ(save_stored_preferences(state(), StoredPreferences{}),
            "Tallora could not create its settings folder: Not a directory");
  fs::remove(folder());

  // A folder in the file's place: it cannot be backed up, and the write stops there.
  fs::create_directories(file("preferences.json"));
  EXPECT_EQ(save_stored_preferences(state(), StoredPreferences{}),
            "Tallora could not back up its settings: Is a directory");
  EXPECT_TRUE(fs::is_directory(file("preferences.json")));
  EXPECT_EQ(message_of(load_preferences(state())), "Tallora could not read its saved settings: Is a directory");
}

TEST_F(SavedStateFiles, RenameThatFailsIsReplacedByACopy) {
  put("preferences.json", pretty_json(StoredPreferences{}));
  FaultyFileSystem files;
  files.fault = [](std::string_view op, const fs::path&) {
    // Every rename fails as a cross-device link, and the save copies the new content over the
    // target instead. It also removes the temporary afterwards.
    return op == "rename" ? os_error(std::errc::cross_device_link) : std::error_code{};
  };
  EXPECT_EQ(save_stored_preferences(state(files), sample_preferences()), std::nullopt);
  EXPECT_EQ(get("preferences.json"), pretty_json(sample_preferences()));
  EXPECT_EQ(get("preferences.json.bak"), pretty_json(StoredPreferences{}));
  EXPECT_FALSE(fs::exists(file("preferences.json.tmp")));
}

// One injected failure. It names the step and file it hits, the error, and the expected message;
// it says whether .bak ends up holding the old main text and whether preferences.json.tmp is left
// on disk.
struct StepFault {
  const char* operation;
  const char* file;
  std::errc error;
  const char* message;
  bool backup_refreshed;
  bool temporary_left;
};

TEST_F(SavedStateFiles, EachFailingStepIsReportedAndLeavesTheFileAlone) {
  // Rows follow the save's order. First come folder creation and reading the main file, then the
  // backup's temporary write, sync and copy over .bak, then the same three steps for the main
  // file, and last removing the main temporary. Failures up to and including the copy over .bak
  // leave .bak as "older"; later ones find it already refreshed.
  const StepFault faults[] = {
      {"create_folders", "com.tallora.app", std::errc::read_only_file_system,
       "Tallora could not create its settings folder: Read-only file system", false, false},
      {"read_entry", "preferences.json", std::errc::permission_denied,
       "Tallora could not back up its settings: Permission denied", false, false},
      {"write_new", "preferences.json.bak.tmp", std::errc::no_space_on_device,
       "Tallora could not back up its settings: No space left on device", false, false},
      {"sync_file", "preferences.json.bak.tmp", std::errc::io_error,
       "Tallora could not back up its settings: Input/output error", false, false},
      {"overwrite", "preferences.json.bak", std::errc::no_space_on_device,
       "Tallora could not back up its settings: No space left on device", false, false},
      {"write_new", "preferences.json.tmp", std::errc::no_space_on_device,
       "Tallora could not save its settings: No space left on device", true, false},
      {"sync_file", "preferences.json.tmp", std::errc::io_error,
       "Tallora could not save its settings: Input/output error", true, false},
      {"overwrite", "preferences.json", std::errc::no_space_on_device,
       "Tallora could not finalize its settings: No space left on device", true, false},
      // The one temporary file that stays: the one that cannot be removed.
      {"remove", "preferences.json.tmp", std::errc::permission_denied,
       "Tallora could not finalize its settings: Permission denied", true, true},
  };
  const std::string old_text = pretty_json(StoredPreferences{});
  for (const auto& f : faults) {
    SCOPED_TRACE(std::string(f.operation) + " " + f.file);
    fs::remove_all(folder());
    put("preferences.json", old_text);
    // "older" marks the backup before the save, so a refreshed backup shows up as old_text.
    put("preferences.json.bak", "older");
    FaultyFileSystem files;
    files.fault = [&](std::string_view op, const fs::path& p) {
      if (op == "rename") return os_error(std::errc::cross_device_link);  // reach the copy steps too
      return op == f.operation && p.filename() == f.file ? os_error(f.error) : std::error_code{};
    };
    // The typed save answers the bare message, with no set-aside note.
    EXPECT_EQ(save_stored_preferences(state(files), sample_preferences()), f.message);
    // Only a failure after the copy into place leaves the new content behind.
    const bool copied = std::string_view(f.operation) == "remove";
    EXPECT_EQ(get("preferences.json"), copied ? pretty_json(sample_preferences()) : old_text);
    EXPECT_EQ(get("preferences.json.bak"), f.backup_refreshed ? old_text : "older");
    EXPECT_EQ(fs::exists(file("preferences.json.tmp")), f.temporary_left);
    // The backup's temporary is gone in every row, even where its own write or sync failed.
    EXPECT_FALSE(fs::exists(file("preferences.json.bak.tmp")));
  }
}

// A disk that fills up during a write: the part written is removed, so the space is free for
// the next save, and the file and its backup stay whole: the old backup is replaced only by a
// whole new one.
TEST_F(SavedStateFiles, AFullDiskLeavesTheFileAndItsBackupWhole) {
  StoredWorkspace older;
  older.memory = "older";
  StoredWorkspace current;
  current.memory = "current";
  struct Case {
    const char* temporary;
    const char* message;
    std::string backup_after;
  };
  const Case cases[] = {
      {"workspace.json.bak.tmp", "Tallora could not back up its workspace: No space left on device",
       pretty_json(older)},
      {"workspace.json.tmp", "Tallora could not save its workspace: No space left on device", pretty_json(current)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.temporary);
    fs::remove_all(folder());
    put("workspace.json", pretty_json(current));
    put("workspace.json.bak", pretty_json(older));
    FaultyFileSystem files;
    files.fault = [&](std::string_view op, const fs::path& p) {
      if (op != "write_new" || p.filename() != c.temporary) return std::error_code{};
      // Writes the truncated start of a record into the temporary before failing, as a disk
      // filling up mid-write would leave it.
      std::ofstream(p, std::ios::binary) << "{\n  \"version\": 2,\n  \"ta";
      return os_error(std::errc::no_space_on_device);
    };
    EXPECT_EQ(message_of(save_workspace(state(files), args_with("workspace", compact_json(StoredWorkspace{})))),
              c.message);
    EXPECT_EQ(get("workspace.json"), pretty_json(current));
    // When the backup's temporary fails, .bak keeps the older record. When the main temporary
    // fails, .bak already holds current, copied in the step before.
    EXPECT_EQ(get("workspace.json.bak"), c.backup_after);
    EXPECT_FALSE(fs::exists(file("workspace.json.tmp")));
    EXPECT_FALSE(fs::exists(file("workspace.json.bak.tmp")));
  }
}

// Saved files that are no regular files, or too large for any real record, are read failures:
// the open never waits for a writer and nothing is read into memory.
TEST_F(SavedStateFiles, DevicesFifosAndHugeFilesAreReadFailures) {
  fs::create_directories(folder());
  // A link to a character device sits in the preferences file's place.
  fs::create_symlink("/dev/zero", file("preferences.json"));
  // A FIFO sits in the workspace file's place; a blocking open on it would wait for a writer.
  ASSERT_EQ(mkfifo(file("workspace.json").c_str(), 0600), 0);
  EXPECT_EQ(message_of(load_preferences(state())), "Tallora could not read its saved settings: not a regular file");
  EXPECT_EQ(message_of(load_workspace(state())), "Tallora could not read its saved workspace: not a regular file");
  EXPECT_EQ(load_stored_preferences(state()), std::nullopt);
  // What cannot be backed up is not replaced (a link is no file of ours: see below).
  EXPECT_EQ(message_of(save_workspace(state(), args_with("workspace", compact_json(StoredWorkspace{})))),
            "Tallora could not back up its workspace: not a regular file");
  // The FIFO is still there, because the failed backup stopped the save.
  EXPECT_TRUE(fs::is_fifo(file("workspace.json")));

  fs::remove(file("preferences.json"));
  fs::remove(file("workspace.json"));
  for (const char* name : {"preferences.json", "workspace.json"}) {
    std::ofstream(file(name)) << "{}";
    fs::resize_file(file(name), MAX_SAVED_FILE_BYTES + 1);  // sparse: no disk space taken
  }
  // One byte over MAX_SAVED_FILE_BYTES is refused by size alone, and the message names the bound
  // as 64 MiB.
  EXPECT_EQ(message_of(load_preferences(state())), "Tallora could not read its saved settings: larger than 64 MiB");
  EXPECT_EQ(message_of(load_workspace(state())), "Tallora could not read its saved workspace: larger than 64 MiB");
  fs::resize_file(file("workspace.json"), MAX_SAVED_FILE_BYTES);
  EXPECT_EQ(load_workspace(state()).json(), "null") << "a file at the bound is read; it holds no record";
}

TEST_F(SavedStateFiles, NewContentIsOnDiskBeforeTheRenameAndTheRenameAfter) {
  put("workspace.json", pretty_json(StoredWorkspace{}));
  FaultyFileSystem files;
  ASSERT_EQ(save_workspace(state(files), args_with("workspace", compact_json(StoredWorkspace{}))).json(), "null");
  // The backup's temporary is synced before it is renamed over .bak, and the new content is synced
  // before its own rename. The folder is synced last, so both renames are recorded on disk.
  // has_metadata checks for the main file before it is read for the backup.
  const std::vector<std::string> expected = {
      "create_folders com.tallora.app",
      "has_metadata workspace.json",
      "read_entry workspace.json",
      "write_new workspace.json.bak.tmp",
      "sync_file workspace.json.bak.tmp",
      "rename workspace.json.bak.tmp workspace.json.bak",
      "write_new workspace.json.tmp",
      "sync_file workspace.json.tmp",
      "rename workspace.json.tmp workspace.json",
      "sync_folder com.tallora.app",
  };
  EXPECT_EQ(files.log, expected);
}

// A link in the place of the file or of a sibling is replaced, never written or copied through:
// what it points to may be anyone's (a key, another program's file) and stays as it was.
TEST_F(SavedStateFiles, LinksInTheFilesPlacesAreReplacedNotWrittenOrCopiedThrough) {
  const fs::path outside = home_ / "outside.txt";
  const std::string secret = "not a record, and nobody else's to read";
  plant(outside);
  const std::string old_text = pretty_json(StoredPreferences{});
  for (const char* name :
       {"preferences.json", "preferences.json.tmp", "preferences.json.bak", "preferences.json.bak.tmp"}) {
    SCOPED_TRACE(name);
    fs::remove_all(folder());
    std::ofstream(outside, std::ios::binary) << secret;
    // Owner-only permissions, set again each round because the file is rewritten.
    fs::permissions(outside, fs::perms::owner_read | fs::perms::owner_write);
    const bool main_is_link = std::string_view(name) == "preferences.json";
    // When the link takes the main file's place, there is no old text to plant.
    if (!main_is_link) put("preferences.json", old_text);
    fs::create_directories(folder());
    fs::create_symlink(outside, file(name));

    EXPECT_EQ(save_stored_preferences(state(), sample_preferences()), std::nullopt);
    EXPECT_EQ(get("preferences.json"), pretty_json(sample_preferences()));
    EXPECT_FALSE(fs::is_symlink(file("preferences.json")));
    if (main_is_link) {
      // A link in the main file's place is not backed up at all, so no .bak exists afterwards.
      EXPECT_FALSE(fs::exists(fs::symlink_status(file("preferences.json.bak")))) << "the target was copied";
    } else {
      EXPECT_EQ(get("preferences.json.bak"), old_text);
    }
    // No entry in the folder is a link or holds the outside file's text afterwards.
    for (const auto& entry : fs::directory_iterator(folder())) {
      EXPECT_FALSE(entry.is_symlink()) << entry.path();
      EXPECT_NE(get(entry.path().filename()), secret) << entry.path();
    }
    // The outside file keeps its size and bytes, so nothing was written through the link.
    EXPECT_EQ(fs::file_size(outside), secret.size());
    std::ifstream in(outside, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), secret);
  }
}

TEST(WriteJsonAtomically, PathWithoutAFolderIsInvalid) {
  // A bare file name has no parent folder, so the atomic write answers the invalid-path message.
  EXPECT_EQ(write_json_atomically(real_file_system(), "preferences.json", "{}", "settings", is_usable_preferences_file),
            "Tallora settings path is invalid.");
  // The given extension replaces the old one, json: "json.tmp" on workspace.json gives
  // workspace.json.tmp.
  EXPECT_EQ(sibling_with_extension("/a/b/workspace.json", "json.tmp"), fs::path("/a/b/workspace.json.tmp"));
}

}  // namespace
}  // namespace tallora::service::testing
