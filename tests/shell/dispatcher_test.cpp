/*
 * Drives command dispatch through ShellFixture: each test sends named commands with JSON arguments
 * as if from a window label, then checks the answer text and the effect and event lines recorded.
 * Answers read as "ok <json>" or "error <json>", so exact string comparisons also fix key order
 * and escaping. Desktop failures are scripted per effect with desktop.fail before a call, and
 * take_lines drains the recorded lines so each check sees only the latest calls. Some tests go
 * through the permission Bridge, the workers or the save queue to check refusals and when answers
 * arrive.
 */
#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include "service/stored_preferences.hpp"
#include "shell_fixture.hpp"
#include "support/wire_records.hpp"

namespace {

using nlohmann::json;
using tallora::testing::answer_text;
using tallora::testing::ShellFixture;
using namespace tallora;

// Builds the line expected for a window effect, such as {"effect":"show","window":"settings"}.
json effect(const char* name, const char* window) { return {{"effect", name}, {"window", window}}; }
json dock_policy(const char* policy) { return {{"effect", "dock_policy"}, {"policy", policy}}; }

// Compared as one string, so the order and the values of all seventeen keys are fixed; only
// haptics and swipePreview are false.
TEST(Dispatcher, PlatformCapabilitiesAnswersSeventeenKeysInOrder) {
  ShellFixture shell;
  EXPECT_EQ(shell.text("main", "platform_capabilities"),
            "ok {\"family\":\"desktop\",\"os\":\"linux\",\"multiWindow\":true,\"tray\":true,"
            "\"globalShortcuts\":true,\"autostart\":true,\"dockIcon\":true,\"commandLine\":true,"
            "\"widget\":true,\"settingsWindow\":true,\"windowSizeMemory\":true,\"deferredReveal\":true,"
            "\"nativeFrame\":true,\"keyboardShortcuts\":true,\"collapsiblePanes\":true,\"haptics\":false,"
            "\"swipePreview\":false}");
}

TEST(Dispatcher, UnknownNamesAreNotHandled) {
  using namespace std::string_view_literals;
  ShellFixture shell;
  // The sv literals keep the embedded NUL bytes inside the view. From a plain char pointer,
  // "show_main_window\0x" would end at the NUL and match a real command.
  for (const std::string_view name : {"Platform_Capabilities"sv, "platform_capabilities "sv, ""sv, "quit"sv,
                                      "plugin:app|Version"sv, "show_main_window\0x"sv, "show_main_window\0"sv}) {
    bool answered = false;
    // invoke_handler returns false for an unknown name and then never calls the responder. Case, a
    // trailing space or a trailing NUL part all make a name unknown.
    EXPECT_FALSE(shell.host.dispatcher().invoke_handler(
        name, json::object(), "main", shell::Responder([&](shell::CommandResult) { answered = true; })))
        << name;
    EXPECT_FALSE(answered);
  }
  EXPECT_TRUE(shell.lines.empty());
}

TEST(Dispatcher, ANameWithANulIsComparedWholeAndRefused) {
  using namespace std::string_view_literals;
  ShellFixture shell;
  const auto permissions = shell::permission_table();
  shell::Bridge bridge(permissions, shell.host.dispatcher());
  // The NUL may follow or precede the command name; each form fails the permission check as a
  // whole name.
  for (const std::string_view name : {"show_main_window\0x"sv, "show_main_window\0"sv, "\0show_main_window"sv}) {
    std::optional<shell::CommandResult> answer;
    bridge.handle(name, json::object(), {"main", "tallora://localhost"},
                  shell::Responder([&](shell::CommandResult a) { answer = a; }));
    ASSERT_TRUE(answer);
    // json(...).dump() escapes the NUL the same way the answer does, so the full refused name is
    // quoted.
    EXPECT_EQ(answer_text(*answer), "error " + json("Command " + std::string(name) + " not allowed by ACL").dump());
  }
  EXPECT_TRUE(shell.lines.empty()) << "nothing was shown";
}

TEST(Dispatcher, GrantedNameThatNothingHandlesIsNotFound) {
  ShellFixture shell;
  // Grants only "made_up", and only to main. The bridge lets it through, and the dispatcher has no
  // handler, so the answer is "not found" rather than the ACL refusal.
  const context::PermissionTable permissions(
      [](std::string_view name) -> std::uint8_t { return name == "made_up" ? context::MAIN : context::NO_WINDOW; });
  shell::Bridge bridge(permissions, shell.host.dispatcher());
  std::optional<shell::CommandResult> answer;
  bridge.handle("made_up", json::object(), {"main", "tallora://localhost"},
                shell::Responder([&](shell::CommandResult a) { answer = a; }));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer_text(*answer), "error \"Command made_up not found\"");
}

TEST(Dispatcher, TakeSettingsCategoryAnswersThePendingCategoryOnce) {
  ShellFixture shell;
  EXPECT_EQ(shell.text("settings", "take_settings_category"), "ok null");
  EXPECT_EQ(shell.text("main", "show_settings_window", {{"category", "widget"}}), "ok null");
  // The category is announced to settings before the dock policy change and the show, in that
  // order.
  EXPECT_EQ(shell.take_lines(), (std::vector<json>{
                                    {{"event", "settings-category"}, {"window", "settings"}, {"payload", "widget"}},
                                    dock_policy("regular"),
                                    effect("show", "settings"),
                                }));
  // The take hands the category back once and clears it, so the next take answers null.
  EXPECT_EQ(shell.text("settings", "take_settings_category"), "ok \"widget\"");
  EXPECT_EQ(shell.text("settings", "take_settings_category"), "ok null");
}

TEST(Dispatcher, ShowSettingsWithoutCategoryLeavesThePendingOneAndAnnouncesNothing) {
  ShellFixture shell;
  shell.call("main", "show_settings_window", {{"category", "display"}});
  shell.take_lines();
  // A missing category and an explicit null behave alike: the window is shown, no
  // settings-category event is sent, and "display" stays pending.
  for (json args : {json::object(), json{{"category", nullptr}}}) {
    EXPECT_EQ(shell.text("main", "show_settings_window", args), "ok null");
    EXPECT_EQ(shell.take_lines(), (std::vector<json>{dock_policy("regular"), effect("show", "settings")}));
  }
  EXPECT_EQ(shell.text("settings", "take_settings_category"), "ok \"display\"");
}

TEST(Dispatcher, ShowSettingsWindowStillShowsWhenTheEventFails) {
  ShellFixture shell;
  // Every emit fails, so the announcement line is missing, but the show still proceeds and the
  // category is still kept.
  shell.desktop.fail("emit", "no page");
  EXPECT_EQ(shell.text("main", "show_settings_window", {{"category", "widget"}}), "ok null");
  EXPECT_EQ(shell.take_lines(), (std::vector<json>{dock_policy("regular"), effect("show", "settings")}));
  EXPECT_EQ(shell.text("settings", "take_settings_category"), "ok \"widget\"");
}

TEST(Dispatcher, CenterWidgetNeverMakesTheWidget) {
  ShellFixture shell;
  EXPECT_EQ(shell.text("main", "center_widget"), "ok null");
  EXPECT_FALSE(shell.desktop.windows.window_exists("widget"));
  EXPECT_TRUE(shell.take_lines().empty());

  // warm_widget creates and centres the widget without showing it; that gives the first of the two
  // center lines.
  EXPECT_EQ(shell.text("main", "warm_widget"), "ok null");
  EXPECT_EQ(shell.text("main", "center_widget"), "ok null");
  EXPECT_EQ(shell.take_lines(), (std::vector<json>{effect("center", "widget"), effect("center", "widget")}));
  EXPECT_FALSE(shell.desktop.visible("widget")) << "warming the widget does not show it";

  shell.desktop.fail("center", "no monitor");
  // With centring scripted to fail, any caller gets the error, settings included.
  EXPECT_EQ(shell.text("settings", "center_widget"), "error \"Tallora could not position the widget.\"");
}

TEST(Dispatcher, HideWidgetBeforeItExistsNamesTheWindow) {
  ShellFixture shell;
  // Hiding a widget never created is an error; show_widget creates it, after which hiding
  // succeeds.
  EXPECT_EQ(shell.text("widget", "hide_widget"), "error \"Tallora has no widget window.\"");
  EXPECT_EQ(shell.text("main", "show_widget"), "ok null");
  EXPECT_EQ(shell.text("widget", "hide_widget"), "ok null");
  EXPECT_FALSE(shell.desktop.visible("widget"));
}

TEST(Dispatcher, FrontendReadyRevealsMainOnlyWhenItClaimsTheReveal) {
  ShellFixture shell;
  // The first frontend_ready claims the reveal: the dock policy goes to regular and main is shown.
  // A second call records nothing.
  EXPECT_EQ(shell.text("main", "frontend_ready"), "ok null");
  EXPECT_EQ(shell.take_lines(), (std::vector<json>{dock_policy("regular"), effect("show", "main")}));
  EXPECT_EQ(shell.text("main", "frontend_ready"), "ok null");
  EXPECT_TRUE(shell.take_lines().empty());

  // Showing the widget takes the reveal first, so frontend_ready leaves main hidden.
  ShellFixture shortcut_first;  // a show of any window claims the reveal first
  shortcut_first.call("main", "show_widget");
  shortcut_first.take_lines();
  EXPECT_EQ(shortcut_first.text("main", "frontend_ready"), "ok null");
  EXPECT_TRUE(shortcut_first.take_lines().empty());
  EXPECT_FALSE(shortcut_first.desktop.visible("main"));
}

TEST(Dispatcher, ShowErrorsAreTheAnswers) {
  ShellFixture shell;
  shell.desktop.fail("show", "Tallora could not show its window.");
  // Called from the widget, show_main_window still fails with the scripted message verbatim, while
  // frontend_ready below still answers ok.
  EXPECT_EQ(shell.text("widget", "show_main_window"), "error \"Tallora could not show its window.\"");
  EXPECT_EQ(shell.text("main", "show_widget"), "error \"Tallora could not show its window.\"");
  EXPECT_EQ(shell.text("main", "frontend_ready"), "ok null");  // its error is dropped
}

TEST(Dispatcher, SetWindowBackgroundPaintsWindowThenWebView) {
  ShellFixture shell;
  // Hex digits are read case-insensitively: #f7f4ed gives f7 = 247, f4 = 244 and ed = 237, with
  // alpha fixed at 255.
  for (const char* colour : {"#f7f4ed", "#F7F4ED"}) {
    EXPECT_EQ(shell.text("settings", "set_window_background", {{"color", colour}}), "ok null");
    const json rgba = {247, 244, 237, 255};
    // The window is painted before its web view, both with the same colour.
    EXPECT_EQ(shell.take_lines(), (std::vector<json>{
                                      {{"effect", "window_background"}, {"window", "settings"}, {"color", rgba}},
                                      {{"effect", "webview_background"}, {"window", "settings"}, {"color", rgba}},
                                  }));
  }
}

TEST(Dispatcher, SetWindowBackgroundQuotesAMalformedColourAsReceived) {
  ShellFixture shell;
  // Each input breaks the exact form of "#" plus six hex digits: three digits, no hash, eight
  // digits, a non-hex letter, a sign, a leading space or non-ASCII bytes.
  for (const char* colour : {"#fff", "f7f4ed", "#f7f4ed00", "#g7f4ed", "#+7f4ed", " #f7f4ed", "#f7f4\xc3\xa9"}) {
    EXPECT_EQ(shell.text("main", "set_window_background", {{"color", colour}}),
              "error " + json(std::string("`") + colour + "` is not a #rrggbb colour.").dump())
        << colour;
  }
  EXPECT_TRUE(shell.lines.empty());
}

TEST(Dispatcher, SetWindowBackgroundRepaintFailures) {
  ShellFixture window_fails;
  // The window paint fails first, so the web view is never attempted and nothing is recorded.
  window_fails.desktop.fail("window_background", "toolkit says no");
  EXPECT_EQ(window_fails.text("main", "set_window_background", {{"color", "#000000"}}),
            "error \"Tallora could not repaint its window.\"");
  EXPECT_TRUE(window_fails.lines.empty()) << "the web view is not painted after the window failed";

  ShellFixture view_fails;
  // Here the window paint succeeds and is recorded. Only the web view fails, and the answer is the
  // same error.
  view_fails.desktop.fail("webview_background", "toolkit says no");
  EXPECT_EQ(view_fails.text("main", "set_window_background", {{"color", "#000000"}}),
            "error \"Tallora could not repaint its window.\"");
  EXPECT_EQ(view_fails.lines.size(), 1u) << "the window keeps its new background";
}

TEST(Dispatcher, SetWindowBackgroundNeedsAWebViewWindow) {
  ShellFixture shell;
  shell::Responder respond([](shell::CommandResult answer) {
    EXPECT_EQ(answer_text(answer), "error \"current webview is not a WebviewWindow\"");
  });
  EXPECT_TRUE(
      shell.host.dispatcher().invoke_handler("set_window_background", {{"color", "#000000"}}, "devtools", respond));
  EXPECT_TRUE(respond.answered());
  EXPECT_TRUE(shell.lines.empty());
}

TEST(Dispatcher, OpenExternalHandsTheTextAsWritten) {
  ShellFixture shell;
  // Scheme and host case, port, query and fragment all reach the opener unchanged.
  const std::string url = "HTTPS://Marrowgate.COM:443/Terms?x=1#y";
  EXPECT_EQ(shell.text("main", "open_external", {{"url", url}}), "ok null");
  EXPECT_EQ(shell.take_lines(), (std::vector<json>{{{"effect", "open_external"}, {"url", url}}}));

  // A URL with a backslash before @ is refused, and nothing is opened.
  EXPECT_EQ(shell.text("settings", "open_external", {{"url", "https://evil.example\\@marrowgate.com/"}}),
            "error \"Tallora only opens Marrowgate and credit links.\"");
  EXPECT_TRUE(shell.take_lines().empty());

  // The opener's message follows a colon in the error answer.
  shell.desktop.fail("open_external", "no handler for https");
  EXPECT_EQ(shell.text("main", "open_external", {{"url", "https://freesound.org/"}}),
            "error \"Tallora could not open the browser: no handler for https\"");
}

TEST(Dispatcher, DockTrayAndShortcutCommandsReachTheDesktop) {
  ShellFixture shell;
  // No window is visible, so the dock policy becomes accessory.
  EXPECT_EQ(shell.text("main", "apply_dock_policy"), "ok null");
  EXPECT_EQ(shell.take_lines(), std::vector<json>{dock_policy("accessory")}) << "no window is visible";

  EXPECT_EQ(shell.text("main", "widget_shortcut_status"),
            "ok {\"shortcut\":\"CmdOrCtrl+Shift+Space\",\"enabled\":true,\"active\":true,\"error\":null}");
  EXPECT_EQ(shell.text("settings", "apply_widget_shortcut", {{"shortcut", "Alt+K"}, {"enabled", false}}),
            "ok {\"shortcut\":\"Alt+K\",\"enabled\":false,\"active\":false,\"error\":null}");
  // Every page hears of the stored change, so that none saves its older shortcut back.
  const auto lines = shell.take_lines();
  ASSERT_EQ(lines.size(), 2U);
  // The old shortcut is released first, named with Control where the status says CmdOrCtrl.
  EXPECT_EQ(lines[0], (json{{"effect", "release_shortcut"}, {"shortcut", "Control+Shift+Space"}}));
  EXPECT_EQ(lines[1]["event"], "preferences-changed");
  EXPECT_EQ(lines[1]["window"], "*");
  EXPECT_EQ(lines[1]["payload"]["widget_shortcut"], "Alt+K");
  EXPECT_EQ(lines[1]["payload"]["widget_enabled"], false);
  // The new shortcut is also written to the stored preferences the fixture keeps.
  EXPECT_EQ(service::load_stored_preferences(shell.saved)->widget_shortcut, "Alt+K");

  EXPECT_EQ(shell.text("main", "sync_tray_menu"), "ok null");
  EXPECT_EQ(shell.take_lines(),
            (std::vector<json>{
                {{"effect", "tray_menu"}, {"autostart", false}, {"close_to_tray", false}, {"hide_dock_icon", false}}}));
  shell.desktop.fail("tray_menu", "no menu");
  // A failing tray menu is not reported; the command still answers ok.
  EXPECT_EQ(shell.text("main", "sync_tray_menu"), "ok null");
}

TEST(Dispatcher, ShortcutRejectionIsTheRecordItself) {
  ShellFixture shell;
  shell.desktop.fail("grab_shortcut", "the display refused");
  // The error payload is a record with kind, message and the unchanged status, so the page sees
  // the old shortcut still active.
  EXPECT_EQ(shell.text("main", "apply_widget_shortcut", {{"shortcut", "Alt+K"}, {"enabled", true}}),
            "error {\"kind\":\"system\",\"message\":\"Tallora could not update the system shortcut. Ctrl+Shift+Space "
            "is still active.\",\"status\":{\"shortcut\":\"CmdOrCtrl+Shift+Space\",\"enabled\":true,\"active\":true,"
            "\"error\":null}}");
}

TEST(Dispatcher, ShortcutStatusWithAStartUpFailure) {
  const shell::ShortcutStatus failed_start{"Alt+Space", true, false,
                                           shell::ShortcutError{shell::ShortcutErrorKind::Conflict, "taken"}};
  // to_json writes the error kind in lower case, nested with its message.
  EXPECT_EQ(shell::to_json(failed_start),
            "{\"shortcut\":\"Alt+Space\",\"enabled\":true,\"active\":false,"
            "\"error\":{\"kind\":\"conflict\",\"message\":\"taken\"}}");
}

TEST(Dispatcher, EvaluationAnswersComeFromTheWorkersInAnyOrder) {
  ShellFixture shell;
  const json args = tallora::testing::evaluate_expression_args();
  std::vector<int> order;
  for (int id : {1, 2}) {
    shell.host.handle("evaluate_expression", args, {"main", "tallora://localhost"},
                      shell::Responder([&order, id](shell::CommandResult) { order.push_back(id); }));
  }
  // The responders are not called on this thread; they run only when a worker task runs.
  EXPECT_TRUE(order.empty()) << "nothing is answered on the delivering thread";
  ASSERT_EQ(shell.workers.tasks.size(), 2u);
  // The second task runs first, and its answer comes first: answers follow task completion, not
  // request order.
  shell.workers.tasks.back()();
  shell.workers.tasks.front()();
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

}  // namespace

namespace {

TEST(Dispatcher, ConstantsCatalogListsNineteenRecordsWithTheirKeysInOrder) {
  ShellFixture shell;
  const auto answer = shell.call("settings", "list_scientific_constants");
  ASSERT_TRUE(answer && answer->ok());
  // The prefix check fixes version as the first key, ahead of constants.
  EXPECT_TRUE(answer->json().starts_with("{\"version\":\"2022.1\",\"constants\":["));
  // Parsed as ordered_json because plain nlohmann::json keeps keys sorted, which would hide each
  // record's key order.
  const nlohmann::ordered_json catalog = nlohmann::ordered_json::parse(answer->json());
  ASSERT_EQ(catalog["constants"].size(), 19u);
  const std::vector<std::string> keys = {"identifier",     "symbol",  "name",        "category",  "tags",
                                         "aliases",        "value",   "unit",        "dimension", "explanation",
                                         "relevance",      "status",  "uncertainty", "source",    "source_url",
                                         "source_vintage", "history", "related"};
  const std::vector<std::string> history_keys = {"year",   "event",     "fact", "people_or_organization",
                                                 "source", "source_url"};
  bool saw_exact = false;
  bool saw_measured = false;
  for (const auto& record : catalog["constants"]) {
    std::vector<std::string> names;
    for (const auto& item : record.items()) names.push_back(item.key());
    EXPECT_EQ(names, keys) << record["identifier"];
    EXPECT_TRUE(record["identifier"].get<std::string>().starts_with("_"));
    for (const char* list : {"tags", "aliases", "related"}) {
      for (const auto& item : record[list]) EXPECT_TRUE(item.is_string());
    }
    for (const auto& entry : record["history"]) {
      std::vector<std::string> entry_keys;
      for (const auto& item : entry.items()) entry_keys.push_back(item.key());
      EXPECT_EQ(entry_keys, history_keys);
    }
    // Exact constants have a null uncertainty, and every other status carries it as a string; the
    // test needs at least one of each.
    if (record["status"] == "exact") {
      saw_exact = true;
      EXPECT_TRUE(record["uncertainty"].is_null()) << record["identifier"];
    } else {
      saw_measured = true;
      EXPECT_TRUE(record["uncertainty"].is_string()) << record["identifier"];
    }
  }
  EXPECT_TRUE(saw_exact && saw_measured);
  EXPECT_EQ(catalog["constants"][0]["identifier"], "_c") << "catalog order";
}

TEST(Dispatcher, InsertScientificConstantSendsTheIdentifierToTheMainWindow) {
  ShellFixture shell;
  // The identifier goes unchanged to main as an event, even when the request comes from settings.
  EXPECT_EQ(shell.text("settings", "insert_scientific_constant", {{"identifier", "_c"}}), "ok null");
  EXPECT_EQ(shell.take_lines(),
            (std::vector<json>{{{"event", "insert-line-constant"}, {"window", "main"}, {"payload", "_c"}}}));
  // Lookup is exact: a missing underscore, other case, empty text and a trailing space are all
  // unknown, and nothing is sent.
  for (const char* unknown : {"c", "_C", "", "_c ", "pi"}) {
    EXPECT_EQ(shell.text("main", "insert_scientific_constant", {{"identifier", unknown}}),
              "error \"That scientific constant is not in this catalog.\"")
        << unknown;
  }
  EXPECT_TRUE(shell.take_lines().empty());
  // The emit's message is appended to this error, unlike the preferences announcement below, whose
  // failure is dropped.
  shell.desktop.fail("emit", "the main window is gone");
  EXPECT_EQ(shell.text("settings", "insert_scientific_constant", {{"identifier", "_c"}}),
            "error \"Tallora could not send the constant to Line mode: the main window is gone\"");
}

}  // namespace

namespace {

TEST(Dispatcher, SavedPreferencesAreAnnouncedToEveryWindowAndAFailedAnnouncementIsDropped) {
  ShellFixture shell;
  const json preferences = json::parse(service::compact_json(service::StoredPreferences::defaults()));
  EXPECT_EQ(shell.text("main", "save_preferences", {{"preferences", preferences}}), "ok null");
  const auto lines = shell.take_lines();
  ASSERT_EQ(lines.size(), 1u);
  // A successful save is announced once, to every window ("*").
  EXPECT_EQ(lines[0]["event"], "preferences-changed");
  EXPECT_EQ(lines[0]["window"], "*");

  shell.desktop.fail("emit", "no pages");
  EXPECT_EQ(shell.text("settings", "save_preferences", {{"preferences", preferences}}), "ok null");
  EXPECT_TRUE(shell.take_lines().empty());
}

}  // namespace

namespace {

// A workspace whose document and recovery copy hold the same text; the saves below accept version
// 2.
json workspace_with_document(const std::string& document) {
  return {{"version", 2},
          {"tape", json::array()},
          {"memory", ""},
          {"document", document},
          {"parsing_mode", "auto"},
          {"last_result_context", nullptr},
          {"recovery_document", document},
          {"recovery_updated_at", "2026-01-01T00:00:00.000Z"}};
}

TEST(Dispatcher, WorkspaceSavesLeaveTheDeliveringThreadAndALoadReadsTheLastOne) {
  ShellFixture shell;
  // The queue is held in a task of its own, as a slow disk would hold it.
  std::promise<void> opened;
  // A shared_future can be copied into the lambda, while a plain future is move-only.
  const std::shared_future<void> gate = opened.get_future().share();
  // This task blocks the save queue until the promise is set, holding back every save and load
  // posted after it.
  shell.host.saves().post(
      "held",
      [gate] {
        gate.wait();
        return shell::CommandResult::null();
      },
      [](shell::CommandResult) {});

  std::vector<std::string> answers;
  // Responders run off this thread while the test reads answers, so both sides take the lock.
  std::mutex answers_mutex;
  const auto call = [&](const std::string& window, const std::string& name, const json& args, std::string caller) {
    shell.host.handle(name, args, {window, "tallora://localhost"},
                      shell::Responder([&answers, &answers_mutex, caller](shell::CommandResult answer) {
                        const std::lock_guard lock(answers_mutex);
                        answers.push_back(caller + " " + answer_text(answer));
                      }));
  };
  for (const char* document : {"a = 1", "a = 12", "a = 123"}) {
    call("main", "save_workspace", {{"workspace", workspace_with_document(document)}}, document);
  }
  // The load, though sent from the widget, queues behind the three saves.
  call("widget", "load_workspace", json::object(), "load");
  {
    const std::lock_guard lock(answers_mutex);
    EXPECT_TRUE(answers.empty()) << "nothing waits for the disk on the delivering thread";
  }
  // Releasing the gate lets the queue run; wait_idle then waits until all four answers are in.
  opened.set_value();
  shell.host.saves().wait_idle();

  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[0], "a = 1 ok null");
  EXPECT_EQ(answers[1], "a = 12 ok null");
  EXPECT_EQ(answers[2], "a = 123 ok null");
  ASSERT_TRUE(answers[3].starts_with("load ok "));
  // substr(8) skips "load ok ". The load sees the last save, "a = 123".
  EXPECT_EQ(json::parse(answers[3].substr(8)), workspace_with_document("a = 123"));
  // A save refused for its content replaces nothing.
  json refused = workspace_with_document("b = 2");
  // Version 3 makes this save refused for its content, so the later load still returns "a = 123".
  refused["version"] = 3;
  EXPECT_TRUE(shell.text("main", "save_workspace", {{"workspace", refused}}).starts_with("error "));
  const auto loaded = shell.call("widget", "load_workspace");
  ASSERT_TRUE(loaded && loaded->ok());
  EXPECT_EQ(json::parse(loaded->json()), workspace_with_document("a = 123"));
}

}  // namespace
