// The headless host run as a child process: grants per window, argument errors, the protocol.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "service/stored_preferences.hpp"
#include "support/host_process.hpp"
#include "support/temp_home.hpp"
#include "support/wire_records.hpp"

namespace {

using nlohmann::json;
using tallora::testing::Exchange;
using tallora::testing::HostProcess;
using tallora::testing::TempHome;

// Builds a complete version-2 workspace with one tape entry. It serves as valid save_workspace
// arguments, and the round-trip test compares it whole with what load_workspace returns, so every
// key must survive a save.
json workspace_record() {
  return {
      {"version", 2},
      {"tape",
       json::array(
           {{{"expression", "6*7"}, {"canonical", "42"}, {"displayed", "42"}, {"exact", true}, {"rounded", false}}})},
      {"memory", ""},
      {"document", "x = 1"},
      {"parsing_mode", "auto"},
      {"last_result_context", "42"},
      {"recovery_document", nullptr},
      {"recovery_updated_at", nullptr}};
}

// One command and whether each of the three windows may call it. args is sent unchanged with the
// command from every window.
struct GrantRow {
  const char* command;
  bool main;
  bool settings;
  bool widget;
  json args;
};

// Typed from the grant table of the product, not from the code's own table.
std::vector<GrantRow> grant_rows() {
  using tallora::testing::evaluate_document_lines_args;
  using tallora::testing::evaluate_expression_args;
  // The rows after the last grant probe exact name matching. A changed case, a trailing space and
  // the empty name are refused from every window, and so are commands that exist but appear in no
  // grant.
  return {
      // command                        main   settings widget
      {"apply_dock_policy", true, true, false, json::object()},
      {"apply_widget_shortcut", true, true, false, {{"shortcut", "CmdOrCtrl+Shift+Space"}, {"enabled", true}}},
      {"center_widget", true, true, false, json::object()},
      {"clear_result_context", true, true, false, json::object()},
      {"cli_status", true, true, false, json::object()},
      {"evaluate_document_lines", true, true, false, evaluate_document_lines_args()},
      {"evaluate_expression", true, true, true, evaluate_expression_args()},
      {"frontend_ready", true, false, false, json::object()},
      {"hide_widget", false, false, true, json::object()},
      {"insert_scientific_constant", true, true, false, {{"identifier", "_c"}}},
      {"install_cli", true, true, false, json::object()},
      {"list_scientific_constants", true, true, false, json::object()},
      {"load_preferences", true, true, true, json::object()},
      {"load_workspace", true, false, true, json::object()},
      {"open_external", true, true, false, {{"url", "https://marrowgate.com/"}}},
      {"platform_capabilities", true, true, false, json::object()},
      {"save_preferences", true, true, false, {{"preferences", json::object()}}},
      {"save_workspace", true, true, false, {{"workspace", workspace_record()}}},
      {"set_window_background", true, true, false, {{"color", "#f7f4ed"}}},
      {"show_main_window", false, false, true, json::object()},
      {"show_settings_window", true, false, false, {{"category", "widget"}}},
      {"show_widget", true, true, false, json::object()},
      {"sync_tray_menu", true, true, false, json::object()},
      {"take_settings_category", false, true, false, json::object()},
      {"uninstall_cli", true, true, false, json::object()},
      {"warm_widget", true, false, false, json::object()},
      {"widget_shortcut_status", true, false, false, json::object()},
      {"plugin:app|version", true, true, true, json::object()},
      {"plugin:event|listen", true, true, true, {{"event", "preferences-changed"}}},
      {"plugin:event|unlisten", true, true, true, {{"event", "preferences-changed"}, {"eventId", 1}}},
      {"plugin:autostart|enable", true, true, false, json::object()},
      {"plugin:autostart|disable", true, true, false, json::object()},
      {"plugin:autostart|is_enabled", true, true, false, json::object()},
      {"plugin:window|start_dragging", false, false, true, json::object()},
      {"plugin:window|close", false, true, false, json::object()},
      // Names in no grant: other cases, the shell's other commands, the native-only facilities.
      {"Platform_Capabilities", false, false, false, json::object()},
      {"evaluate_expression ", false, false, false, evaluate_expression_args()},
      {"", false, false, false, json::object()},
      {"quit", false, false, false, json::object()},
      {"plugin:window|create", false, false, false, json::object()},
      {"plugin:window|show", false, false, false, json::object()},
      {"plugin:app|exit", false, false, false, json::object()},
      {"plugin:global-shortcut|register", false, false, false, {{"shortcut", "Alt+K"}}},
      {"plugin:opener|open_url", false, false, false, {{"url", "https://evil.example/"}}},
  };
}

/// Every file under the folder with its bytes.
std::map<std::string, std::string> snapshot(const std::filesystem::path& folder) {
  // Returns an empty map for a missing folder, so a folder created later still shows up as a
  // change. Keys are full path strings, and the map's ordering makes two snapshots comparable with
  // ==.
  std::map<std::string, std::string> files;
  if (!std::filesystem::exists(folder)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // Only regular files are recorded, so a new empty folder on its own would not show as a
    // change.
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[entry.path().string()] = bytes.str();
  }
  return files;
}

// Creates any missing parent folders first. The temporary ofstream is flushed and closed at the
// end of the statement, before the caller goes on.
void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every row is run from all three windows against one host process, so state left by earlier
// granted calls (saved files, autostart, shown windows) carries into later rows. Only refused
// calls are checked for having no effect.
TEST(Host, EachWindowGetsExactlyItsGrantsAndARefusalChangesNothing) {
  TempHome home;
  // Saved files in a form no writer would produce, so any rewrite shows.
  write_file(home.data_folder() / "workspace.json", "{\"version\": 2,  \"tape\": []}\n");
  write_file(home.data_folder() / "preferences.json", "{ \"version\": 7 }\n");
  HostProcess host(home.path());
  for (const GrantRow& row : grant_rows()) {
    for (const auto& [window, granted] :
         {std::pair{"main", row.main}, {"settings", row.settings}, {"widget", row.widget}}) {
      // Taken before each call, so the comparison isolates this one call even after earlier
      // granted calls changed files.
      const auto before = snapshot(home.path());
      const Exchange exchange = host.call(window, row.command, row.args);
      const std::string refusal = std::string("Command ") + row.command + " not allowed by ACL";
      // A refusal is recognised only by this exact message, and any other failure, such as an
      // argument error, counts as granted. For example, hide_widget from main must answer 'Command
      // hide_widget not allowed by ACL'.
      const bool refused = !exchange.ok() && exchange.error() == refusal;
      EXPECT_EQ(refused, !granted) << row.command << " from " << window << ": " << exchange.answer.dump();
      if (refused) {
        // before holds the effect and event lines printed ahead of the answer; a refused call must
        // print none.
        EXPECT_TRUE(exchange.before.empty()) << row.command << " from " << window << " had effects";
        EXPECT_EQ(snapshot(home.path()), before) << row.command << " from " << window << " changed files";
      }
    }
  }
  // A zero exit status shows the host handled every row without dying.
  EXPECT_EQ(host.finish(), 0);
}

// The workspace file holds bytes that a save would not write. The data folder must afterwards hold
// only that file with the same bytes, so neither a rewrite nor a backup or temporary file was
// left.
TEST(Host, RefusedSaveWorkspaceLeavesTheFileByteIdentical) {
  TempHome home;
  const std::string bytes = "{\n  \"version\": 2,\n  \"tape\": [],\n  \"memory\": \"7\"\n}";
  write_file(home.data_folder() / "workspace.json", bytes);
  HostProcess host(home.path());
  const Exchange exchange = host.call("widget", "save_workspace", {{"workspace", workspace_record()}});
  EXPECT_EQ(exchange.error(), "Command save_workspace not allowed by ACL");
  EXPECT_EQ(host.finish(), 0);
  EXPECT_EQ(snapshot(home.data_folder()),
            (std::map<std::string, std::string>{{(home.data_folder() / "workspace.json").string(), bytes}}));
}

// Only the exact own-origin string is granted. A trailing slash, an upper-case scheme, a longer
// host, the empty string and a local development address all get the ACL refusal, even from main,
// and no effects.
TEST(Host, PagesFromAnotherOriginAreGrantedNothing) {
  TempHome home;
  HostProcess host(home.path());
  for (const char* origin : {"https://marrowgate.com", "tallora://localhost.evil", "TALLORA://localhost", "",
                             "tallora://localhost/", "http://localhost:1420"}) {
    const Exchange exchange = host.call("main", "platform_capabilities", json::object(), origin);
    EXPECT_EQ(exchange.error(), "Command platform_capabilities not allowed by ACL") << origin;
    EXPECT_TRUE(exchange.before.empty());
  }
  const Exchange own = host.call("main", "platform_capabilities", json::object(), "tallora://localhost");
  EXPECT_TRUE(own.ok());
  EXPECT_EQ(host.finish(), 0);
}

// ---- arguments ----

struct ArgumentKey {
  // One argument key of a command: its name, a value the host accepts for it, and the type named
  // in the host's error text.
  const char* name;
  json valid;
  /// What the reader expects, for the wrong-type message; null for an optional key.
  const char* expected;
  // An optional key may be missing or null without an argument error.
  bool optional = false;
};

// A command, a window granted that command (so the ACL never answers before the argument check),
// and its keys. The first required key in the list is the one the host names when every key is
// absent.
struct ArgumentRow {
  const char* command;
  const char* window;
  std::vector<ArgumentKey> keys;
};

std::vector<ArgumentRow> argument_rows() {
  using tallora::testing::calculation_settings;
  using tallora::testing::display_settings;
  const json calc = calculation_settings();
  const json display = display_settings();
  // save_preferences gets null as its valid value because no full preferences record is built
  // here. The test below handles that row apart so the null never travels as an accepted value.
  std::vector<ArgumentRow> rows = {
      {"evaluate_expression",
       "widget",
       {{"input", "1+1", "a string"},
        {"calculationSettings", calc, "struct CalculationSettings"},
        {"displaySettings", display, "struct DisplaySettings"},
        {"automaticAns", true, "a boolean"},
        {"commitResult", false, "a boolean"},
        {"lastResult", "42", "a string", true}}},
      {"evaluate_document_lines",
       "main",
       {{"lines", {"1", "2"}, "a sequence"},
        {"calculationSettings", calc, "struct CalculationSettings"},
        {"displaySettings", display, "struct DisplaySettings"},
        {"automaticAns", false, "a boolean"}}},
      {"save_preferences", "settings", {{"preferences", nullptr, "struct StoredPreferences"}}},
      {"save_workspace", "main", {{"workspace", workspace_record(), "struct StoredWorkspace"}}},
      {"insert_scientific_constant", "settings", {{"identifier", "_c", "a string"}}},
      {"show_settings_window", "main", {{"category", "widget", "a string", true}}},
      {"set_window_background", "main", {{"color", "#102030", "a string"}}},
      {"apply_widget_shortcut",
       "settings",
       {{"shortcut", "CmdOrCtrl+Shift+K", "a string"}, {"enabled", false, "a boolean"}}},
      {"open_external", "main", {{"url", "https://physics.nist.gov/", "a string"}}},
      {"plugin:event|listen", "widget", {{"event", "tray-toggled", "a string"}}},
      {"plugin:event|unlisten", "settings", {{"event", "tray-toggled", "a string"}, {"eventId", 3, "u32"}}},
  };
  // Commands without arguments.
  for (const auto& [command, window] :
       std::vector<std::pair<const char*, const char*>>{{"clear_result_context", "main"},
                                                        {"load_preferences", "widget"},
                                                        {"load_workspace", "widget"},
                                                        {"list_scientific_constants", "main"},
                                                        {"platform_capabilities", "settings"},
                                                        {"frontend_ready", "main"},
                                                        {"show_main_window", "widget"},
                                                        {"take_settings_category", "settings"},
                                                        {"show_widget", "main"},
                                                        {"hide_widget", "widget"},
                                                        {"center_widget", "main"},
                                                        {"warm_widget", "main"},
                                                        {"apply_dock_policy", "main"},
                                                        {"sync_tray_menu", "settings"},
                                                        {"widget_shortcut_status", "main"},
                                                        {"cli_status", "main"},
                                                        {"install_cli", "settings"},
                                                        {"uninstall_cli", "main"},
                                                        {"plugin:app|version", "widget"},
                                                        {"plugin:autostart|enable", "main"},
                                                        {"plugin:autostart|disable", "settings"},
                                                        {"plugin:autostart|is_enabled", "main"},
                                                        {"plugin:window|start_dragging", "widget"},
                                                        {"plugin:window|close", "settings"}}) {
    // An empty key list means no argument error may come back for these commands, whatever
    // arguments arrive.
    rows.push_back({command, window, {}});
  }
  return rows;
}

/// A value of the wrong form for a key, and the reader's description of it.
std::pair<json, std::string> wrong_value(const ArgumentKey& key) {
  // The wrong value is chosen by the expected text: strings get the integer 5, booleans the string
  // yes, sequences a map, and u32 gets -1, which fails as a value rather than a type. Any struct
  // gets true. For example, lastResult yields 5 and 'invalid type: integer `5`, expected a
  // string'.
  const std::string expected = key.expected;
  if (expected == "a string") return {5, "invalid type: integer `5`, expected a string"};
  if (expected == "a boolean") return {"yes", "invalid type: string \"yes\", expected a boolean"};
  if (expected == "a sequence") return {{{"a", 1}}, "invalid type: map, expected a sequence"};
  if (expected == "u32") return {-1, "invalid value: integer `-1`, expected u32"};
  return {true, "invalid type: boolean `true`, expected " + expected};
}

// Wraps a reason in the host's argument-error frame. For example, key input, command
// evaluate_expression and reason R give 'invalid args `input` for command `evaluate_expression`:
// R'.
std::string frame(const std::string& key, const std::string& command, const std::string& reason) {
  return "invalid args `" + key + "` for command `" + command + "`: " + reason;
}

// Recognises any argument error by its prefix alone. It is used where a call only has to show that
// no argument error came, whatever else the command answered.
bool is_argument_error(const Exchange& exchange) {
  return !exchange.ok() && exchange.error().is_string() &&
         exchange.error().get<std::string>().starts_with("invalid args `");
}

// For each row the test sends empty and non-object arguments, then each key missing, null and of
// the wrong form with the others valid, then unknown extra keys. Every argument error must match
// the host's text exactly.
TEST(Host, MissingNullWrongAndExtraArgumentsAnswerTheExactArgumentError) {
  TempHome home;
  HostProcess host(home.path());
  for (const ArgumentRow& row : argument_rows()) {
    const std::string command = row.command;
    // valid holds every key with its accepted value. Each case below copies it and spoils one key.
    json valid = json::object();
    for (const ArgumentKey& key : row.keys) valid[key.name] = key.valid;
    if (command == "save_preferences") valid.erase("preferences");  // no valid record needed here

    // For show_settings_window, whose only key is optional, this stays null, and no argument error
    // may come back.
    const ArgumentKey* first_required = nullptr;
    for (const ArgumentKey& key : row.keys) {
      if (!key.optional) {
        first_required = &key;
        break;
      }
    }
    // No arguments at all, and arguments that are no object.
    for (const json& args : {json::object(), json(nullptr), json::array({1}), json("x")}) {
      const Exchange exchange = host.call(row.window, command, args);
      if (first_required != nullptr) {
        EXPECT_EQ(exchange.error(), frame(first_required->name, command,
                                          "command " + command + " missing required key " + first_required->name))
            << command << " with " << args.dump();
      } else {
        EXPECT_FALSE(is_argument_error(exchange)) << command << ": " << exchange.answer.dump();
      }
    }
    for (const ArgumentKey& key : row.keys) {
      // For save_preferences the key is put back only while it is being spoiled, and erased again
      // at the end of the loop.
      if (command == "save_preferences") valid[key.name] = key.valid;
      // The key missing or null, the others valid.
      json without = valid;
      without.erase(key.name);
      json with_null = valid;
      with_null[key.name] = nullptr;
      const Exchange missing = host.call(row.window, command, without);
      const Exchange null = host.call(row.window, command, with_null);
      if (key.optional) {
        EXPECT_FALSE(is_argument_error(missing)) << command << " without " << key.name;
        EXPECT_FALSE(is_argument_error(null)) << command << " with null " << key.name;
      } else {
        EXPECT_EQ(missing.error(),
                  frame(key.name, command, "command " + command + " missing required key " + key.name));
        // A null required value gives a type error naming null, not a missing-key error.
        EXPECT_EQ(null.error(), frame(key.name, command, "invalid type: null, expected " + std::string(key.expected)));
      }
      // A value of the wrong form.
      const auto [value, reason] = wrong_value(key);
      json wrong = valid;
      wrong[key.name] = value;
      EXPECT_EQ(host.call(row.window, command, wrong).error(), frame(key.name, command, reason));
      if (command == "save_preferences") valid.erase(key.name);
    }
    // Every key valid, plus keys the command does not know.
    if (command != "save_preferences") {
      json extra = valid;
      // Unknown keys are ignored, including Input, which differs from the real input key only in
      // case.
      extra["unexpected"] = json::array({1, json::object()});
      extra["Input"] = 5;
      const Exchange exchange = host.call(row.window, command, extra);
      EXPECT_FALSE(is_argument_error(exchange)) << command << ": " << exchange.answer.dump();
    }
  }
  EXPECT_EQ(host.finish(), 0) << "the host survives every malformed call";
}

// Elements are type-checked one by one. The integer 2 in the middle of the list is reported by its
// value under the lines key, with no index.
TEST(Host, ListElementsAreCheckedOneByOne) {
  TempHome home;
  HostProcess host(home.path());
  json args = tallora::testing::evaluate_document_lines_args();
  args["lines"] = json::array({"1", 2, "3"});
  EXPECT_EQ(host.call("main", "evaluate_document_lines", args).error(),
            frame("lines", "evaluate_document_lines", "invalid type: integer `2`, expected a string"));
  EXPECT_EQ(host.finish(), 0);
}

// ---- protocol ----

TEST(Host, MalformedRequestLinesAreAnsweredAndSkipped) {
  // Lines that are not a JSON object are answered with a null id. The empty line gets no answer at
  // all, since the next answer read belongs to id a.
  TempHome home;
  HostProcess host(home.path());
  host.send_line("not json");
  EXPECT_EQ(host.read_answer(nullptr).error(), "host: a request is one JSON object per line");
  host.send_line("[1, 2]");
  EXPECT_EQ(host.read_answer(nullptr).error(), "host: a request is one JSON object per line");
  host.send_line("");
  host.send_line(R"({"id": "a", "cmd": "platform_capabilities"})");
  // A request without a window, or with a non-string cmd, is answered under its own id, and the
  // host keeps reading.
  EXPECT_EQ(host.read_answer("a").error(), "host: a request needs the strings \"window\" and \"cmd\"");
  host.send_line(R"({"id": "b", "window": "main", "cmd": 5})");
  EXPECT_EQ(host.read_answer("b").error(), "host: a request needs the strings \"window\" and \"cmd\"");
  host.send_line(R"({"id": {"n": 1}, "window": "main", "cmd": "platform_capabilities"})");
  EXPECT_TRUE(host.read_answer(json{{"n", 1}}).ok()) << "any JSON id comes back as it was sent";
  host.send_line(R"({"id": 9, "window": "settings", "cmd": "plugin:app|version"})");
  EXPECT_EQ(host.read_answer(9).value(), "2.3.0");
  EXPECT_EQ(host.finish(), 0);
}

// Forty evaluations are written without reading any answer, alternating main and widget, and
// finish collects the output. Each id must come back once with id*3: id 7 sends 7*3 and expects
// 21, in whatever order the answers arrive.
TEST(Host, EveryEvaluationIsAnsweredToItsOwnRequestBeforeTheHostExits) {
  TempHome home;
  HostProcess host(home.path());
  constexpr int count = 40;
  for (int id = 0; id < count; ++id) {
    const std::string input = std::to_string(id) + "*3";
    host.send(id, id % 2 == 0 ? "main" : "widget", "evaluate_expression",
              tallora::testing::evaluate_expression_args(input.c_str()));
  }
  std::vector<std::string> lines;
  EXPECT_EQ(host.finish(&lines), 0);
  std::map<int, std::string> answers;
  for (const std::string& line : lines) {
    const json value = json::parse(line);
    ASSERT_TRUE(value.contains("id")) << line;
    ASSERT_TRUE(value["ok"].get<bool>()) << line;
    // emplace returns false for an id already seen, which flags a duplicated answer.
    EXPECT_TRUE(answers.emplace(value["id"].get<int>(), value["value"]["canonical_text"]).second) << "twice: " << line;
  }
  ASSERT_EQ(answers.size(), static_cast<std::size_t>(count));
  for (const auto& [id, canonical] : answers) EXPECT_EQ(canonical, std::to_string(id * 3)) << id;
}

// For show_settings_window the order is: the category event to the settings window, the switch to
// the regular dock policy, then the show effect, all before the answer.
TEST(Host, EffectsAndEventsComeBeforeTheAnswerThatCausedThem) {
  TempHome home;
  HostProcess host(home.path());
  const Exchange shown = host.call("main", "show_settings_window", {{"category", "widget"}});
  EXPECT_EQ(shown.before,
            (std::vector<json>{{{"event", "settings-category"}, {"window", "settings"}, {"payload", "widget"}},
                               {{"effect", "dock_policy"}, {"policy", "regular"}},
                               {{"effect", "show"}, {"window", "settings"}}}));
  // The category is handed out once; a second take answers null.
  EXPECT_EQ(host.call("settings", "take_settings_category").value(), "widget");
  EXPECT_EQ(host.call("settings", "take_settings_category").value(), nullptr);
  // The URL reaches the effect unchanged, with its upper-case scheme, mixed-case host and port
  // kept.
  const Exchange link = host.call("main", "open_external", {{"url", "HTTPS://FreeSound.org:443/x"}});
  EXPECT_EQ(link.before, (std::vector<json>{{{"effect", "open_external"}, {"url", "HTTPS://FreeSound.org:443/x"}}}));
  // Autostart state lives in the host, so enabling it from settings is seen by a later query from
  // main.
  EXPECT_EQ(host.call("main", "plugin:autostart|is_enabled").value(), false);
  EXPECT_EQ(host.call("settings", "plugin:autostart|enable").before,
            (std::vector<json>{{{"effect", "autostart"}, {"enabled", true}}}));
  EXPECT_EQ(host.call("main", "plugin:autostart|is_enabled").value(), true);
  EXPECT_EQ(host.finish(), 0);
}

}  // namespace

namespace {

// cli_status, install_cli and uninstall_cli all answer the same status record. In a fresh home the
// launcher path is expected under .local/bin, and install and uninstall are checked against the
// real file there.
TEST(Host, LauncherCommandsAnswerTheStatusRecord) {
  TempHome home;
  HostProcess host(home.path());
  const std::string path = (home.path() / ".local/bin/tallora").string();
  const json fresh = host.call("main", "cli_status").value();
  // Comparing dumps of parsed JSON ignores key order; the next test checks the order.
  EXPECT_EQ(fresh.dump(),
            json::parse(R"({"hint":null,"installed":false,"onPath":false,"path":")" + path + R"(","supported":true})")
                .dump());
  const Exchange installed = host.call("settings", "install_cli");
  ASSERT_TRUE(installed.ok()) << installed.answer.dump();
  EXPECT_EQ(installed.value()["installed"], true);
  EXPECT_TRUE(std::filesystem::is_regular_file(path));
  const Exchange removed = host.call("main", "uninstall_cli");
  ASSERT_TRUE(removed.ok()) << removed.answer.dump();
  EXPECT_EQ(removed.value()["installed"], false);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(host.finish(), 0);
}

TEST(Host, LauncherKeysComeInTheirOrder) {
  TempHome home;
  HostProcess host(home.path());
  host.send(1, "main", "cli_status", json::object());
  const auto line = host.read_line();
  ASSERT_TRUE(line);
  // The raw line is searched because a parsed object would hide the key order supported,
  // installed, path, onPath, hint.
  EXPECT_NE(line->find(R"("value":{"supported":true,"installed":false,"path":")"), std::string::npos) << *line;
  EXPECT_NE(line->find(R"(","onPath":false,"hint":null}})"), std::string::npos) << *line;
  EXPECT_EQ(host.finish(), 0);
}

}  // namespace

namespace {

// The default preferences as the host's own compact writer renders them, parsed back, so the
// record saved below carries every key the host reads.
json default_preferences() {
  return json::parse(tallora::service::compact_json(tallora::service::StoredPreferences::defaults()));
}

TEST(Host, SavedPreferencesReachEveryWindowAndTheTray) {
  TempHome home;
  HostProcess host(home.path());
  EXPECT_EQ(host.call("settings", "sync_tray_menu").before,
            (std::vector<json>{
                {{"effect", "tray_menu"}, {"autostart", false}, {"close_to_tray", false}, {"hide_dock_icon", false}}}))
      << "no preferences file: nothing checked";
  // With no preferences file, load_preferences answers null rather than the defaults.
  EXPECT_EQ(host.call("widget", "load_preferences").value(), nullptr);

  json preferences = default_preferences();
  preferences["autostart"] = true;
  preferences["hide_dock_icon"] = true;
  const Exchange saved = host.call("settings", "save_preferences", {{"preferences", preferences}});
  ASSERT_TRUE(saved.ok()) << saved.answer.dump();
  ASSERT_EQ(saved.before.size(), 1u);
  EXPECT_EQ(saved.before[0]["event"], "preferences-changed");
  // The window * marks the event as broadcast to every window.
  EXPECT_EQ(saved.before[0]["window"], "*");
  EXPECT_EQ(saved.before[0]["payload"]["autostart"], true);
  EXPECT_TRUE(std::filesystem::is_regular_file(home.data_folder() / "preferences.json"));

  // The widget reads back what settings saved, and the tray menu now reflects the saved autostart
  // and hide_dock_icon.
  EXPECT_EQ(host.call("widget", "load_preferences").value()["hide_dock_icon"], true);
  EXPECT_EQ(host.call("main", "sync_tray_menu").before,
            (std::vector<json>{
                {{"effect", "tray_menu"}, {"autostart", true}, {"close_to_tray", false}, {"hide_dock_icon", true}}}));
  EXPECT_EQ(host.finish(), 0);
}

// commitResult stores 42 as the previous result shared by all windows, so the widget's ans/2 gives
// 21. After clear_result_context from settings, ans is unknown and the same evaluation fails with
// kind unknown-symbol.
TEST(Host, TheMainWindowAndTheWidgetShareThePreviousResult) {
  TempHome home;
  HostProcess host(home.path());
  json commit = tallora::testing::evaluate_expression_args("6*7");
  commit["automaticAns"] = true;
  commit["commitResult"] = true;
  const Exchange first = host.call("main", "evaluate_expression", commit);
  ASSERT_TRUE(first.ok()) << first.answer.dump();
  EXPECT_EQ(first.value()["canonical_text"], "42");

  json half = tallora::testing::evaluate_expression_args("ans/2");
  half["automaticAns"] = true;
  EXPECT_EQ(host.call("widget", "evaluate_expression", half).value()["canonical_text"], "21");

  EXPECT_EQ(host.call("settings", "clear_result_context").value(), nullptr);
  const Exchange after = host.call("widget", "evaluate_expression", half);
  EXPECT_FALSE(after.ok());
  EXPECT_EQ(after.error()["kind"], "unknown-symbol");
  EXPECT_EQ(host.finish(), 0);
}

TEST(Host, WorkspaceRoundTripsThroughItsFile) {
  TempHome home;
  HostProcess host(home.path());
  EXPECT_EQ(host.call("widget", "load_workspace").value(), nullptr);
  EXPECT_EQ(host.call("main", "save_workspace", {{"workspace", workspace_record()}}).value(), nullptr);
  EXPECT_EQ(host.call("widget", "load_workspace").value(), workspace_record());
  EXPECT_EQ(host.finish(), 0);
}

// The version defaults to 2; the test below passes 3 to make a save that would be refused if it
// ran.
json workspace_with_document(const std::string& document, int version = 2) {
  json workspace = workspace_record();
  workspace["version"] = version;
  workspace["document"] = document;
  return workspace;
}

// Parses the file as JSON and returns its document field. It throws if the file has no document
// key.
std::string document_in(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return json::parse(in).at("document").get<std::string>();
}

// Saves and a load queued behind a hold must not block other commands. When the hold is released,
// the run of saves collapses into one write of the newest, and every save request still gets its
// own answer.
TEST(Host, WorkspaceCommandsRunOnTheProductsSaveQueue) {
  TempHome home;
  HostProcess host(home.path());
  ASSERT_EQ(host.call("main", "save_workspace", {{"workspace", workspace_with_document("a = 0")}}).value(), nullptr);

  // hold_saves is a host-level request with no window or cmd. It stops the save queue's disk work
  // until release_saves.
  host.send_line(R"({"id": "hold", "host": "hold_saves"})");
  EXPECT_EQ(host.read_answer("hold").value(), nullptr);
  // Three saves and a load wait side by side behind the held disk; the middle save would be
  // refused if it ran.
  host.send(101, "main", "save_workspace", {{"workspace", workspace_with_document("a = 1")}});
  host.send(102, "settings", "save_workspace", {{"workspace", workspace_with_document("a = 12", 3)}});
  host.send(103, "main", "save_workspace", {{"workspace", workspace_with_document("a = 123")}});
  host.send(104, "widget", "load_workspace", json::object());
  EXPECT_EQ(host.call("settings", "plugin:app|version").value(), "2.3.0") << "the delivering thread waits for no disk";
  // The file still holds the first save, so none of the queued saves has written yet.
  EXPECT_EQ(document_in(home.data_folder() / "workspace.json"), "a = 0");

  host.send_line(R"({"id": "release", "host": "release_saves"})");
  std::vector<json> answers;
  // Five lines are expected: the release answer and the four queued requests. A missing line fails
  // the assert instead of looping.
  while (answers.size() < 5) {
    const auto line = host.read_line();
    ASSERT_TRUE(line) << "answers so far: " << json(answers).dump();
    answers.push_back(json::parse(*line));
  }
  // The release is answered first, before any queued work completes.
  EXPECT_EQ(answers[0], (json{{"id", "release"}, {"ok", true}, {"value", nullptr}}));
  // A run of saves costs one write, of the newest; its answer is every older save's answer.
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(answers[n], (json{{"id", 100 + n}, {"ok", true}, {"value", nullptr}})) << answers[n].dump();
  }
  EXPECT_EQ(answers[4]["id"], 104);
  // The load was queued after the saves, so it returns the newest save, a = 123.
  EXPECT_EQ(answers[4]["value"], workspace_with_document("a = 123"));
  EXPECT_EQ(document_in(home.data_folder() / "workspace.json"), "a = 123");
  // The backup holds a = 0, the content before the single write, so neither a = 1 nor the version
  // 3 record ever reached disk.
  EXPECT_EQ(document_in(home.data_folder() / "workspace.json.bak"), "a = 0") << "the older saves never wrote";
  EXPECT_EQ(host.finish(), 0);
}

// Only one hold may exist. Releasing without a hold, holding twice and an unknown host value each
// get an error. A hold still in place is released when input ends, so the queued save finishes and
// writes its file before finish returns zero.
TEST(Host, TheSaveHoldIsOneAndTheEndOfInputReleasesIt) {
  TempHome home;
  HostProcess host(home.path());
  host.send_line(R"({"id": 1, "host": "release_saves"})");
  EXPECT_EQ(host.read_answer(1).error(), "host: the saves are not held");
  host.send_line(R"({"id": 2, "host": "hold_saves"})");
  EXPECT_TRUE(host.read_answer(2).ok());
  host.send_line(R"({"id": 3, "host": "hold_saves"})");
  EXPECT_EQ(host.read_answer(3).error(), "host: the saves are held already");
  host.send_line(R"({"id": 4, "host": "hold"})");
  EXPECT_EQ(host.read_answer(4).error(), "host: \"host\" is \"hold_saves\" or \"release_saves\"");

  host.send(5, "main", "save_workspace", {{"workspace", workspace_record()}});
  std::vector<std::string> rest;
  EXPECT_EQ(host.finish(&rest), 0);
  // rest holds every line after the last one read; only the save's answer remains.
  EXPECT_EQ(rest, std::vector<std::string>{R"({"id":5,"ok":true,"value":null})"});
  EXPECT_TRUE(std::filesystem::is_regular_file(home.data_folder() / "workspace.json"));
}

}  // namespace
