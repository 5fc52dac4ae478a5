#include "shell/login_item.hpp"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace tallora::shell {
namespace {

namespace fs = std::filesystem;

class LoginEntry : public ::testing::Test {
protected:
  LoginEntry() {
    home = fs::temp_directory_path() /
           ("tallora-login-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home);
    fs::create_directories(home);
  }
  ~LoginEntry() override { fs::remove_all(home); }

  static std::string read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path home;
};

TEST_F(LoginEntry, EnableWritesTheEntryDisableRemovesItIsEnabledFollows) {
  LoginItem item(home, "/usr/bin/tallora");
  ASSERT_EQ(item.configure({"--minimized"}), std::nullopt);
  EXPECT_EQ(item.entry_path(), home / ".config/autostart/com.tallora.app.desktop");
  EXPECT_EQ(std::get<bool>(item.is_enabled()), false);

  ASSERT_EQ(item.enable(), std::nullopt);
  EXPECT_EQ(std::get<bool>(item.is_enabled()), true);
  const auto text = read(item.entry_path());
  EXPECT_TRUE(text.starts_with("[Desktop Entry]\nType=Application\n")) << text;
  EXPECT_NE(text.find("\nExec=\"/usr/bin/tallora\" \"--minimized\"\n"), std::string::npos) << text;
  ASSERT_EQ(item.enable(), std::nullopt);  // enabling twice is harmless

  ASSERT_EQ(item.disable(), std::nullopt);
  EXPECT_EQ(std::get<bool>(item.is_enabled()), false);
  EXPECT_EQ(item.disable(), std::nullopt);  // nothing to remove is not an error
  EXPECT_FALSE(fs::exists(item.entry_path().string() + ".tmp"));
}

// A link where the entry or its temporary sibling goes is replaced, never written through.
TEST_F(LoginEntry, LinksInTheEntrysPlaceAreReplacedNotWrittenThrough) {
  const fs::path foreign = home / "foreign.txt";
  for (const char* name : {"com.tallora.app.desktop.tmp", "com.tallora.app.desktop"}) {
    SCOPED_TRACE(name);
    fs::remove_all(home / ".config");
    { std::ofstream(foreign) << "someone else's"; }
    LoginItem item(home, "/usr/bin/tallora");
    fs::create_directories(item.entry_path().parent_path());
    fs::create_symlink(foreign, item.entry_path().parent_path() / name);

    ASSERT_EQ(item.enable(), std::nullopt);
    EXPECT_EQ(read(foreign), "someone else's");
    EXPECT_FALSE(fs::is_symlink(item.entry_path()));
    EXPECT_EQ(read(item.entry_path()), item.entry_text());
    EXPECT_FALSE(fs::exists(fs::symlink_status(item.entry_path().string() + ".tmp")));
  }
}

TEST_F(LoginEntry, ProgramPathsAreQuotedForTheExecLine) {
  struct Case {
    const char* argument;
    std::optional<std::string> quoted;
  };
  const Case cases[] = {
      {"/opt/My Apps/tallora", "\"/opt/My Apps/tallora\""},
      {"/opt/a\"b", "\"/opt/a\\\\\"b\""},  // " -> \\"
      {"/opt/$HOME`x`", "\"/opt/\\\\$HOME\\\\`x\\\\`\""},
      {"/opt/a\\b", "\"/opt/a\\\\\\\\b\""},  // one backslash -> four
      {"/opt/100%", "\"/opt/100%%\""},
      {"/opt/a\nb", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(detail::exec_argument(c.argument), c.quoted) << c.argument;
  }
  LoginItem item(home, "/opt/a\nb");
  EXPECT_TRUE(item.enable().has_value());
  EXPECT_EQ(std::get<bool>(item.is_enabled()), false);
}

TEST_F(LoginEntry, WithoutAnAbsoluteHomeFolderEveryOperationFails) {
  for (const char* missing : {"", "relative/home"}) {
    LoginItem item(missing, "/usr/bin/tallora");
    EXPECT_EQ(item.enable(), "Tallora could not find the home folder.");
    EXPECT_EQ(item.disable(), "Tallora could not find the home folder.");
    EXPECT_EQ(std::get<std::string>(item.is_enabled()), "Tallora could not find the home folder.");
  }
  EXPECT_FALSE(fs::exists("relative"));
}

TEST_F(LoginEntry, AFolderThatCannotBeMadeIsAnError) {
  {
    std::ofstream blocker(home / ".config");  // a file where the folder should be
  }
  LoginItem item(home, "/usr/bin/tallora");
  EXPECT_TRUE(item.enable().has_value());
}

}  // namespace
}  // namespace tallora::shell
