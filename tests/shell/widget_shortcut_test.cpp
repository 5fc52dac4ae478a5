#include "shell/widget_shortcut.hpp"

#include <gtest/gtest.h>

#include "support/in_memory_desktop.hpp"

namespace tallora::shell {
namespace {

using namespace shortcuts;
using Desktop = testing::InMemoryDesktop;
using testing::Log;

constexpr std::uint8_t ctrl = modifier::control;
constexpr std::uint8_t shift = modifier::shift;
constexpr std::uint8_t alt = modifier::alt;
constexpr std::uint8_t super_key = modifier::super_key;

TEST(ShortcutGrammar, SupportedTexts) {
  struct Case {
    const char* text;
    std::uint8_t modifiers;
    const char* key;
  };
  const Case cases[] = {
      {"CmdOrCtrl+Shift+Space", ctrl | shift, "Space"},
      {"cmdorctrl+shift+space", ctrl | shift, "Space"},
      {"Space+Command+Shift", super_key | shift, "Space"},
      {"CommandOrControl+Q", ctrl, "KeyQ"},
      {"Ctrl+Control+CTRL+a", ctrl, "KeyA"},
      {"Alt+7", alt, "Digit7"},
      {"Option+Esc", alt, "Escape"},
      {"Super+Return", super_key, "Enter"},
      {"Meta+Cmd+Enter", super_key, "Enter"},
      {"Alt+Shift+Tab", alt | shift, "Tab"},
      {"Ctrl+Escape", ctrl, "Escape"},
      {"Ctrl+comma", ctrl, "Comma"},
      {"Ctrl+Slash", ctrl, "Slash"},
      {"Ctrl+PERIOD", ctrl, "Period"},
      {"Ctrl+Backslash", ctrl, "Backslash"},
      {"Z+Alt", alt, "KeyZ"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse(c.text), (Combination{c.modifiers, c.key})) << c.text;
  }
}

TEST(ShortcutGrammar, UnsupportedTexts) {
  for (const char* text : {
           "",            // nothing
           "A",           // key without modifier
           "Ctrl+Shift",  // modifiers only
           "Ctrl+F5",     // function key
           "Ctrl+A+B",    // two keys
           "Ctrl+Space+Space",
           "+Ctrl+A",  // empty tokens
           "Ctrl+A+",
           "Ctrl++A",
           "+",
           "Ctrl+ A",    // no trimming
           "Ctrl+KeyA",  // key codes are not key names
           "Ctrl+Semicolon",
           "Ctrl+\xC3\x84",  // non-ASCII letter
           "Hyper+A",
           "Ctrl+10",
       }) {
    EXPECT_EQ(parse(text), std::nullopt) << text;
  }
}

TEST(ShortcutLabel, CmdOrCtrlReadsCtrlEverywhereAndNothingElseChanges) {
  EXPECT_EQ(display_label("CmdOrCtrl+Shift+Space"), "Ctrl+Shift+Space");
  EXPECT_EQ(display_label("CmdOrCtrl+CmdOrCtrl+K"), "Ctrl+Ctrl+K");
  EXPECT_EQ(display_label("cmdorctrl+K"), "cmdorctrl+K");
  EXPECT_EQ(display_label("CommandOrControl+K"), "CommandOrControl+K");
  EXPECT_EQ(display_label("Alt+Space"), "Alt+Space");
}

TEST(ShortcutErrors, RegistrationErrorTexts) {
  const std::optional<std::string> previous = "CmdOrCtrl+Shift+Space";
  EXPECT_EQ(registration_error(FailureKind::in_use, "CmdOrCtrl+K", previous),
            (ShortcutError{ShortcutErrorKind::Conflict,
                           "Ctrl+K is already in use. Choose another shortcut. Ctrl+Shift+Space is still active."}));
  EXPECT_EQ(registration_error(FailureKind::in_use, "Alt+K", std::nullopt),
            (ShortcutError{ShortcutErrorKind::Conflict, "Alt+K is already in use. Choose another shortcut."}));
  EXPECT_EQ(registration_error(FailureKind::system_failure, "Alt+K", previous),
            (ShortcutError{ShortcutErrorKind::System,
                           "Tallora could not update the system shortcut. Ctrl+Shift+Space is still active."}));
  EXPECT_EQ(registration_error(FailureKind::system_failure, "Alt+K", std::nullopt),
            (ShortcutError{ShortcutErrorKind::System, "Tallora could not update the system shortcut."}));
}

TEST(ShortcutErrors, FacilityTextsThatSayTheKeyIsTakenAreConflicts) {
  EXPECT_EQ(classify_failure("HotKey already registered"), RegisterResult::in_use);
  EXPECT_EQ(classify_failure("ALREADY grabbed"), RegisterResult::in_use);
  EXPECT_EQ(classify_failure("key combination in use"), RegisterResult::in_use);
  EXPECT_EQ(classify_failure("RegisterEventHotKey failed"), RegisterResult::in_use);
  EXPECT_EQ(classify_failure("Ctrl+K is Registered elsewhere"), RegisterResult::in_use);
  EXPECT_EQ(classify_failure("no key code for the key sym"), RegisterResult::system_failure);
  EXPECT_EQ(classify_failure(""), RegisterResult::system_failure);
}

/// A facility that answers scripted failure texts and records what it was asked.
class ScriptedFacility final : public HotkeyFacility {
public:
  std::optional<std::string> answer;
  std::vector<Combination> asked;
  std::optional<std::string> enable() override { return std::nullopt; }
  std::optional<std::string> register_combination(const Combination& combination) override {
    asked.push_back(combination);
    return answer;
  }
  std::optional<std::string> unregister_combination(const Combination& combination) override {
    asked.push_back(combination);
    return answer;
  }
};

TEST(ShellRegistrar, ParsesThenClassifiesTheFacilityAnswer) {
  ScriptedFacility facility;
  ShellRegistrar registrar(facility);
  EXPECT_EQ(registrar.register_shortcut("Ctrl+F5"), RegisterResult::system_failure);
  EXPECT_FALSE(registrar.unregister_shortcut("Ctrl+F5"));
  EXPECT_TRUE(facility.asked.empty());

  EXPECT_EQ(registrar.register_shortcut("CmdOrCtrl+Shift+Space"), RegisterResult::ok);
  EXPECT_EQ(facility.asked.back(), (Combination{ctrl | shift, "Space"}));
  facility.answer = "HotKey already registered";
  EXPECT_EQ(registrar.register_shortcut("Alt+K"), RegisterResult::in_use);
  EXPECT_FALSE(registrar.unregister_shortcut("Alt+K"));  // any unregister failure is a failure
  facility.answer = "the X server refused";
  EXPECT_EQ(registrar.register_shortcut("Alt+K"), RegisterResult::system_failure);
}

// apply_widget_shortcut with "CmdOrCtrl+Shift+Space" saved, enabled and registered.
class ApplyShortcut : public ::testing::Test {
protected:
  static constexpr const char* current = "CmdOrCtrl+Shift+Space";

  ApplyShortcut() { reset(); }

  /// A fresh platform with the current shortcut saved and registered.
  void reset() {
    holder = std::make_unique<Desktop>();
    holder->preferences.stored = service::StoredPreferences::defaults();
    register_stored_shortcut(holder->app);
    holder->clear_log();
  }

  ShortcutStatus ok(std::string_view text, bool enabled) {
    auto answer = apply_widget_shortcut(holder->app, text, enabled);
    EXPECT_TRUE(std::holds_alternative<ShortcutStatus>(answer)) << text;
    return std::holds_alternative<ShortcutStatus>(answer) ? std::get<ShortcutStatus>(answer) : ShortcutStatus{};
  }
  ShortcutCommandError rejected(std::string_view text, bool enabled) {
    auto answer = apply_widget_shortcut(holder->app, text, enabled);
    EXPECT_TRUE(std::holds_alternative<ShortcutCommandError>(answer)) << text;
    return std::holds_alternative<ShortcutCommandError>(answer) ? std::get<ShortcutCommandError>(answer)
                                                                : ShortcutCommandError{};
  }
  const std::optional<std::string>& active() const { return holder->app.shortcut_runtime->active; }
  std::pair<std::string, bool> file() const {
    return {holder->preferences.stored->widget_shortcut, holder->preferences.stored->widget_enabled};
  }
  /// The state every failure must leave behind: nothing changed.
  void expect_unchanged() {
    EXPECT_EQ(active(), current);
    EXPECT_EQ(file(), std::pair(std::string(current), true));
    EXPECT_EQ(holder->hotkeys.registered, (std::multiset<std::string, std::less<>>{current}));
  }

  std::unique_ptr<Desktop> holder;
};

TEST_F(ApplyShortcut, ReplacingRegistersTheNewSavesThenReleasesTheOld) {
  EXPECT_EQ(ok("Alt+K", true), (ShortcutStatus{"Alt+K", true, true, std::nullopt}));
  EXPECT_EQ(holder->log, (Log{"register Alt+K", "unregister CmdOrCtrl+Shift+Space"}));
  EXPECT_EQ(active(), "Alt+K");
  EXPECT_EQ(file(), std::pair(std::string("Alt+K"), true));
  EXPECT_EQ(status(holder->app), (ShortcutStatus{"Alt+K", true, true, std::nullopt}));
}

TEST_F(ApplyShortcut, ADifferentSpellingOfTheActiveCombinationIsTreatedAsANewText) {
  EXPECT_EQ(ok("shift+cmdorctrl+space", true), (ShortcutStatus{"shift+cmdorctrl+space", true, true, std::nullopt}));
  EXPECT_EQ(holder->log, (Log{"register shift+cmdorctrl+space", "unregister CmdOrCtrl+Shift+Space"}));

  holder->clear_log();
  holder->hotkeys.register_results["CmdOrCtrl+Shift+Space"] = RegisterResult::in_use;
  const auto error = rejected("CmdOrCtrl+Shift+Space", true);
  EXPECT_EQ(error.message,
            "Ctrl+Shift+Space is already in use. Choose another shortcut. shift+cmdorctrl+space is still active.");
}

TEST_F(ApplyShortcut, EveryFailureLeavesRegistrationRuntimeAndFileAsTheyWere) {
  // Parses, but is longer than the stored record's shortcut rule allows.
  std::string too_long;
  for (int i = 0; i < 13; ++i) {
    too_long += "Ctrl+";
  }
  too_long += "A";
  const std::string too_long_message =
      too_long + " is not a supported shortcut. Use at least one modifier and one key.";
  ASSERT_TRUE(parse(too_long));
  struct Case {
    const char* name;
    std::function<void(Desktop&)> arrange;
    const char* text;
    bool enabled;
    ShortcutErrorKind kind;
    const char* message;
  };
  const Case cases[] = {
      {"conflict", [](Desktop& d) { d.hotkeys.register_results["Alt+K"] = RegisterResult::in_use; }, "Alt+K", true,
       ShortcutErrorKind::Conflict,
       "Alt+K is already in use. Choose another shortcut. Ctrl+Shift+Space is still active."},
      {"register fails", [](Desktop& d) { d.hotkeys.register_results["Alt+K"] = RegisterResult::system_failure; },
       "Alt+K", true, ShortcutErrorKind::System,
       "Tallora could not update the system shortcut. Ctrl+Shift+Space is still active."},
      {"save fails on replace", [](Desktop& d) { d.preferences.save_fails = true; }, "Alt+K", true,
       ShortcutErrorKind::Persistence, "Tallora could not save the shortcut. Ctrl+Shift+Space remains active."},
      {"old not released", [](Desktop& d) { d.hotkeys.unregister_failures.insert("CmdOrCtrl+Shift+Space"); }, "Alt+K",
       true, ShortcutErrorKind::System,
       "Tallora could not finish replacing the shortcut. The previous shortcut remains active."},
      {"disable, release fails", [](Desktop& d) { d.hotkeys.unregister_failures.insert("CmdOrCtrl+Shift+Space"); },
       "Alt+K", false, ShortcutErrorKind::System,
       "Tallora could not update the system shortcut. Ctrl+Shift+Space is still active."},
      {"disable, save fails", [](Desktop& d) { d.preferences.save_fails = true; }, "Alt+K", false,
       ShortcutErrorKind::Persistence, "Tallora could not save the shortcut. Ctrl+Shift+Space remains active."},
      {"same text, save fails", [](Desktop& d) { d.preferences.save_fails = true; }, "CmdOrCtrl+Shift+Space", true,
       ShortcutErrorKind::Persistence, "Tallora could not save the shortcut. Ctrl+Shift+Space remains active."},
      {"unsupported", [](Desktop&) {}, "Ctrl+F5", false, ShortcutErrorKind::Invalid,
       "Ctrl+F5 is not a supported shortcut. Use at least one modifier and one key."},
      {"refused by the stored-text rule", [](Desktop&) {}, too_long.c_str(), true, ShortcutErrorKind::Invalid,
       too_long_message.c_str()},
  };
  for (const auto& c : cases) {
    reset();
    c.arrange(*holder);
    const auto error = rejected(c.text, c.enabled);
    EXPECT_EQ(error.kind, c.kind) << c.name;
    EXPECT_EQ(error.message, c.message) << c.name;
    EXPECT_EQ(error.status, (ShortcutStatus{current, true, true, std::nullopt})) << c.name;
    holder->preferences.save_fails = false;
    expect_unchanged();
  }
}

TEST_F(ApplyShortcut, AFailedReplacementWritesTheFileBackAsItWas) {
  holder->hotkeys.unregister_failures.insert(current);
  (void)rejected("Alt+K", true);
  ASSERT_EQ(holder->preferences.written.size(), 2U);
  EXPECT_EQ(holder->preferences.written[0].widget_shortcut, "Alt+K");
  EXPECT_EQ(holder->preferences.written[1].widget_shortcut, current);
  EXPECT_EQ(holder->log, (Log{"register Alt+K", "unregister CmdOrCtrl+Shift+Space", "unregister Alt+K"}));
}

TEST_F(ApplyShortcut, DisablingReleasesAndTheSameTextOnlyRewritesTheFile) {
  EXPECT_EQ(ok("Alt+K", false), (ShortcutStatus{"Alt+K", false, false, std::nullopt}));
  EXPECT_EQ(holder->log, Log{"unregister CmdOrCtrl+Shift+Space"});
  EXPECT_EQ(active(), std::nullopt);
  EXPECT_EQ(file(), std::pair(std::string("Alt+K"), false));

  // Nothing active: disabling only writes.
  holder->clear_log();
  EXPECT_EQ(ok("Alt+J", false), (ShortcutStatus{"Alt+J", false, false, std::nullopt}));
  EXPECT_TRUE(holder->log.empty());

  // Enabling from nothing registers without releasing anything.
  EXPECT_EQ(ok("Alt+J", true), (ShortcutStatus{"Alt+J", true, true, std::nullopt}));
  EXPECT_EQ(holder->log, Log{"register Alt+J"});

  holder->clear_log();
  const int saves = holder->preferences.saves;
  EXPECT_EQ(ok("Alt+J", true), (ShortcutStatus{"Alt+J", true, true, std::nullopt}));
  EXPECT_TRUE(holder->log.empty());
  EXPECT_EQ(holder->preferences.saves, saves + 1);
}

TEST_F(ApplyShortcut, EnablingFromNothingWhenTheSaveFailsReleasesTheNewText) {
  ASSERT_EQ(ok(current, false).active, false);
  holder->clear_log();
  holder->preferences.save_fails = true;
  const auto error = rejected("Alt+K", true);
  EXPECT_EQ(error.message, "Tallora could not save the shortcut. No shortcut was activated.");
  EXPECT_EQ(holder->log, (Log{"register Alt+K", "unregister Alt+K"}));
  EXPECT_TRUE(holder->hotkeys.registered.empty());
}

TEST_F(ApplyShortcut, ASuccessClearsTheStartupFailureAndAFailureKeepsIt) {
  holder->app.shortcut_runtime->active.reset();
  holder->app.shortcut_runtime->last_error = ShortcutError{ShortcutErrorKind::Conflict, "taken at start"};
  const auto invalid = rejected("Ctrl+F5", true);
  EXPECT_EQ(invalid.status.error, (ShortcutError{ShortcutErrorKind::Conflict, "taken at start"}));
  EXPECT_EQ(invalid.status.active, false);
  ASSERT_EQ(ok("Alt+K", true).error, std::nullopt);
  EXPECT_EQ(status(holder->app).error, std::nullopt);
}

TEST(ShortcutStartup, RegistersTheStoredShortcutOrKeepsTheFailure) {
  struct Case {
    std::optional<bool> widget_enabled;  // none: preferences unreadable (defaults: enabled)
    std::optional<RegisterResult> result;
    Log log;
    std::optional<std::string> active;
    std::optional<ShortcutError> error;
  };
  const Case cases[] = {
      {true, std::nullopt, {"register CmdOrCtrl+Shift+Space"}, "CmdOrCtrl+Shift+Space", std::nullopt},
      {std::nullopt, std::nullopt, {"register CmdOrCtrl+Shift+Space"}, "CmdOrCtrl+Shift+Space", std::nullopt},
      {false, std::nullopt, {}, std::nullopt, std::nullopt},
      {true,
       RegisterResult::in_use,
       {"register CmdOrCtrl+Shift+Space"},
       std::nullopt,
       ShortcutError{ShortcutErrorKind::Conflict, "Ctrl+Shift+Space is already in use. Choose another shortcut."}},
      {true,
       RegisterResult::system_failure,
       {"register CmdOrCtrl+Shift+Space"},
       std::nullopt,
       ShortcutError{ShortcutErrorKind::System, "Tallora could not update the system shortcut."}},
  };
  for (const auto& c : cases) {
    Desktop desktop;
    if (c.widget_enabled) {
      desktop.preferences.stored = service::StoredPreferences::defaults();
      desktop.preferences.stored->widget_enabled = *c.widget_enabled;
    }
    if (c.result) {
      desktop.hotkeys.register_results["CmdOrCtrl+Shift+Space"] = *c.result;
    }
    register_stored_shortcut(desktop.app);
    EXPECT_EQ(desktop.log, c.log);
    EXPECT_EQ(desktop.app.shortcut_runtime->active, c.active);
    EXPECT_EQ(desktop.app.shortcut_runtime->last_error, c.error);
    const auto answer = status(desktop.app);
    EXPECT_EQ(answer.active, c.active.has_value());
    EXPECT_EQ(answer.error, c.error);
  }
}

TEST(ShortcutPress, APressShowsTheWidgetOnTheMainThreadAndAReleaseDoesNothing) {
  Desktop desktop;
  on_widget_shortcut(desktop.app, HotkeyState::released);
  EXPECT_TRUE(desktop.windows.posted.empty());
  on_widget_shortcut(desktop.app, HotkeyState::pressed);
  on_widget_shortcut(desktop.app, HotkeyState::pressed);
  EXPECT_EQ(desktop.windows.posted.size(), 2U);
  desktop.windows.run_posted();
  EXPECT_TRUE(desktop.windows.windows.at("widget").visible);
  EXPECT_FALSE(desktop.windows.window_exists("main"));
  EXPECT_TRUE(desktop.app.reveal->claimed());
}

}  // namespace
}  // namespace tallora::shell
