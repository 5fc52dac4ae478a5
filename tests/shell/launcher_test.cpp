/*
 * Tests the launcher functions that install, remove and report a small shell script which execs
 * the program, against folders set up inside a temporary folder. The Launcher fixture fills a
 * LauncherPlaces with a system folder, a home folder, a search path and a program path.
 * install_dir picks the system folder when a probe file can be created there, and otherwise
 * home/.local/bin. The tests check the script text and mode, the refusal to touch entries not
 * recognised as launchers, the rules of is_own_launcher, the on-path check and its hint, the
 * status JSON key order, and behaviour while another thread swaps files.
 */
#include "shell/launcher.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include <sys/stat.h>

#include "cli/run_program.hpp"

namespace tallora::shell {
namespace {

using namespace launcher;

namespace fs = std::filesystem;
using tallora::testing::TempFolder;

// The hint ends with the chosen folder, then :$PATH and a closing quote, as SearchPathAndHint
// builds it.
const std::string EXPECTED_HINT_START = "Add this to your shell profile (e.g. ~/.zshrc or ~/.bashrc):  export PATH=\"";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const fs::path& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

// The caller passes the program path already escaped for single quotes. For example, it's must
// arrive as it'\''s.
std::string expected_script(const std::string& quoted_program) {
  return "#!/bin/sh\n# Installed by Tallora. Remove with the same switch that made it.\nexec '" + quoted_program +
         "' \"$@\"\n";
}

// Returns the status on success. On an error it records a test failure with the message and
// returns a default status, so the caller's checks still run.
const LauncherStatus& ok(const LauncherResult& result) {
  if (const auto* error = std::get_if<LauncherError>(&result)) {
    ADD_FAILURE() << error->message;
    static const LauncherStatus none;
    return none;
  }
  return std::get<LauncherStatus>(result);
}

// Returns the error message, or (no error) on success, so a comparison with an expected message
// fails readably.
std::string error_of(const LauncherResult& result) {
  if (const auto* error = std::get_if<LauncherError>(&result)) return error->message;
  return "(no error)";
}

// A writable system folder, a home folder and a program path, all inside one temporary folder.
class Launcher : public ::testing::Test {
protected:
  // Both folders start empty inside root_, and the search path leaves them out. The program path
  // need not exist unless a test runs the script.
  void SetUp() override {
    fs::create_directory(system_);
    fs::create_directory(home_);
    places_.system_folder = system_;
    places_.home = home_;
    places_.search_path = "/usr/bin:/bin";
    places_.program = "/opt/tallora/bin/tallora";
  }
  fs::path home_bin() const { return fs::path(home_) / ".local" / "bin"; }
  // A system folder no one can create files in: /proc refuses new files even to root.
  void make_system_folder_unusable() { places_.system_folder = "/proc"; }

  // root_ is declared first so it is built before system_ and home_, whose initialisers read its
  // path.
  TempFolder root_;
  std::string system_ = root_.path() + "/system";
  std::string home_ = root_.path() + "/home";
  LauncherPlaces places_;
};

// status runs the same probe as install_dir, and the empty folder afterwards shows the probe file
// was removed. The status fields are supported, installed, path, on path and hint.
TEST_F(Launcher, WritableSystemFolderIsChosenAndTheProbeIsRemoved) {
  EXPECT_EQ(install_dir(places_), fs::path(system_));
  const LauncherStatus before = status(places_);
  EXPECT_EQ(before, (LauncherStatus{true, false, system_ + "/tallora", false, std::nullopt}));
  EXPECT_TRUE(fs::is_empty(system_));

  const LauncherStatus installed = ok(install(places_));
  EXPECT_TRUE(installed.installed);
  EXPECT_EQ(installed.path, system_ + "/tallora");
  EXPECT_EQ(read_file(system_ + "/tallora"), expected_script("/opt/tallora/bin/tallora"));
  // Only the permission bits are compared: rwxr-xr-x.
  EXPECT_EQ(fs::status(system_ + "/tallora").permissions() & fs::perms::mask, static_cast<fs::perms>(0755));

  const LauncherStatus removed = ok(uninstall(places_));
  EXPECT_FALSE(removed.installed);
  EXPECT_EQ(removed.path, system_ + "/tallora");
  EXPECT_TRUE(fs::is_empty(system_));
}

TEST_F(Launcher, UnusableSystemFolderFallsBackToHomeLocalBin) {
  write_file(root_.path() + "/a-file", "x");
  const std::string unusable[] = {
      root_.path() + "/missing",     // does not exist
      root_.path() + "/a-file",      // not a folder
      root_.path() + "/a-file/bin",  // its parent is a regular file
      "/proc",                       // a folder, but no file can be created in it, not even by root
  };
  for (const auto& folder : unusable) {
    places_.system_folder = folder;
    EXPECT_EQ(install_dir(places_), home_bin()) << folder;
  }
  // Choosing a folder does not create the missing one.
  EXPECT_FALSE(fs::exists(root_.path() + "/missing"));

  // The install creates the missing folders.
  const LauncherStatus installed = ok(install(places_));
  EXPECT_EQ(installed.path, (home_bin() / "tallora").string());
  EXPECT_TRUE(installed.installed);
  EXPECT_EQ(read_file(home_bin() / "tallora"), expected_script("/opt/tallora/bin/tallora"));
}

// With neither folder usable, status reports unsupported with an empty path, and install and
// uninstall each answer an error.
TEST_F(Launcher, NoFolderAtAll) {
  make_system_folder_unusable();
  places_.home.reset();
  EXPECT_EQ(install_dir(places_), std::nullopt);
  EXPECT_EQ(status(places_), (LauncherStatus{false, false, "", false, std::nullopt}));
  EXPECT_EQ(error_of(install(places_)), "Tallora could not find a place to install the command.");
  EXPECT_EQ(error_of(uninstall(places_)), "Tallora could not find the installed command.");
}

TEST_F(Launcher, UnknownProgramPathFailsTheInstall) {
  places_.program.reset();
  EXPECT_EQ(error_of(install(places_)), "Tallora could not find its own program file.");
  // A path that is not valid UTF-8 is treated like no path at all.
  places_.program = fs::path("/opt/caf\xFF/tallora");
  EXPECT_EQ(error_of(install(places_)), "Tallora could not find its own program file.");
  // Neither failure leaves a probe file or a script in the system folder.
  EXPECT_TRUE(fs::is_empty(system_));
}

// The home is a regular file, so creating .local/bin under it fails, and the system's error text
// is appended.
TEST_F(Launcher, FolderThatCannotBeCreated) {
  make_system_folder_unusable();
  write_file(root_.path() + "/plain", "x");
  places_.home = root_.path() + "/plain";
  EXPECT_EQ(error_of(install(places_)),
            "Tallora could not create " + root_.path() + "/plain/.local/bin: Not a directory");
}

TEST_F(Launcher, ForeignFilesAreNeverReplacedOrRemoved) {
  const std::string launcher = system_ + "/tallora";
  const std::string refusal = launcher +
                              " already exists and was not installed by Tallora, so Tallora left it in place. Remove "
                              "or rename it, then try again.";
  // A launcher of ours elsewhere, to be the target of a link.
  const std::string ours_elsewhere = root_.path() + "/ours";
  write_file(ours_elsewhere, expected_script("/x"));

  struct Intruder {
    const char* what;
    std::function<void()> make;
  };
  // A different script, a symlink to a file that would pass as ours, a folder, and one of ours
  // grown past the size limit all count as foreign.
  const Intruder intruders[] = {
      {"user script", [&] { write_file(launcher, "#!/bin/sh\necho mine\n"); }},
      {"link to our launcher", [&] { fs::create_symlink(ours_elsewhere, launcher); }},
      {"folder", [&] { fs::create_directory(launcher); }},
      {"grown launcher", [&] { write_file(launcher, expected_script("/x") + std::string(4096, '#')); }},
  };
  for (const auto& intruder : intruders) {
    fs::remove_all(launcher);
    intruder.make();
    // symlink_status sees a link as a link, not as its target.
    const auto before = fs::symlink_status(launcher).type();
    const std::string content = fs::is_regular_file(fs::symlink_status(launcher)) ? read_file(launcher) : "";

    EXPECT_EQ(error_of(install(places_)), refusal) << intruder.what;
    // uninstall succeeds but reports not installed, and leaves the foreign entry where it is.
    const LauncherStatus after = ok(uninstall(places_));
    EXPECT_FALSE(after.installed) << intruder.what;

    EXPECT_EQ(fs::symlink_status(launcher).type(), before) << intruder.what;
    if (before == fs::file_type::regular) {
      EXPECT_EQ(read_file(launcher), content) << intruder.what;
    }
  }
  // The link's target is unchanged, so nothing was written through the link.
  EXPECT_EQ(read_file(ours_elsewhere), expected_script("/x"));
}

TEST_F(Launcher, ReinstallReplacesOurOwnLauncher) {
  // A batch-form launcher counts as ours, so install overwrites it with the shell script.
  write_file(system_ + "/tallora", "@echo off\r\n\"C:\\Tallora\\tallora.exe\" %*\r\n");
  ASSERT_TRUE(status(places_).installed);
  ok(install(places_));
  EXPECT_EQ(read_file(system_ + "/tallora"), expected_script("/opt/tallora/bin/tallora"));
}

// An existing file with the probe's name keeps its content. A symlink with that name is neither
// followed to create its target nor removed.
TEST_F(Launcher, ProbeDoesNotTouchAnExistingFileOrFollowALink) {
  write_file(system_ + "/.tallora-write-test", "keep me");
  EXPECT_EQ(install_dir(places_), fs::path(system_));
  EXPECT_EQ(read_file(system_ + "/.tallora-write-test"), "keep me");

  fs::remove(system_ + "/.tallora-write-test");
  const std::string victim = root_.path() + "/victim";
  fs::create_symlink(victim, system_ + "/.tallora-write-test");
  status(places_);
  EXPECT_FALSE(fs::exists(victim));
  EXPECT_TRUE(fs::is_symlink(system_ + "/.tallora-write-test"));
}

TEST_F(Launcher, SearchPathAndHint) {
  const std::string folder = system_;
  struct PathCase {
    std::optional<std::string> search_path;
    bool on_path;
  };
  // An entry still matches with a trailing slash, a doubled slash or a trailing /., and empty
  // entries are skipped. folder2 does not match folder, and an unset or empty search path never
  // matches.
  const PathCase cases[] = {
      {std::nullopt, false},
      {"/usr/bin:/bin", false},
      {"/usr/bin:" + folder, true},
      {folder + "/:/usr/bin", true},
      {"/usr/bin:" + folder + "//", true},
      {"/usr/bin::" + folder + "/./", true},
      {folder + "2:/usr/bin", false},
      {"", false},
  };
  ok(install(places_));
  for (const auto& c : cases) {
    places_.search_path = c.search_path;
    const LauncherStatus s = status(places_);
    EXPECT_EQ(s.on_path, c.on_path) << c.search_path.value_or("(unset)");
    if (c.on_path) {
      EXPECT_EQ(s.hint, std::nullopt);
    } else {
      EXPECT_EQ(s.hint, EXPECTED_HINT_START + folder + ":$PATH\"");
    }
  }
  // Not installed: no hint even off the search path.
  ok(uninstall(places_));
  places_.search_path = "/usr/bin";
  EXPECT_EQ(status(places_).hint, std::nullopt);
}

TEST_F(Launcher, ProgramPathWithSingleQuoteStillRuns) {
  // The folder name holds a single quote, double quotes and $HOME, which a shell would expand
  // outside single quotes.
  const fs::path odd_folder = fs::path(root_.path()) / "it's \"here\" $HOME";
  fs::create_directory(odd_folder);
  const fs::path program = odd_folder / "tallora";
  // The copy is given owner read, write and execute so the script's exec can run it.
  fs::copy_file(TALLORA_BINARY, program);
  fs::permissions(program, fs::perms::owner_all);
  places_.program = program;

  const LauncherStatus s = ok(install(places_));
  ASSERT_TRUE(s.installed);
  EXPECT_EQ(read_file(s.path), expected_script(root_.path() + "/it'\\''s \"here\" $HOME/tallora"));

  // Running the installed script shows the quoting holds: 6 * 7 prints 42 with nothing on stderr.
  const auto run = tallora::testing::run_program(s.path, {"-e", "6 * 7"});
  EXPECT_EQ(run.out, "42\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

struct OwnCase {
  const char* what;
  std::string content;
  bool ours;
};

TEST_F(Launcher, RecognisesOnlyItsOwnLaunchers) {
  const std::string marker = "Installed by Tallora.";
  const std::string padded_script = [&] {
    std::string s = "#!/bin/sh\n# " + marker + "\n";
    s += std::string(4096 - s.size(), '#');
    return s;
  }();
  // A file is ours if it is at most 4096 bytes of valid UTF-8 and meets one of two forms. Either
  // its second line holds the marker (LF or CR LF endings, final line feed optional), or it is
  // exactly the two-line batch form: CR LF endings, one quoted path without inner quotes, then %*
  // and a final CR LF.
  const OwnCase cases[] = {
      {"current script", expected_script("/x"), true},
      {"marker anywhere on line 2", "#!/bin/sh\necho " + marker + " x\n", true},
      {"CR LF lines", "#!/bin/sh\r\n# " + marker + "\r\nexec x\r\n", true},
      {"second line without line feed", "#!/bin/sh\n" + marker, true},
      {"exactly 4096 bytes", padded_script, true},
      {"4097 bytes", padded_script + "#", false},
      {"marker on line 1", "# " + marker + "\n#!/bin/sh\nexec x\n", false},
      {"marker on line 3", "#!/bin/sh\n#\n# " + marker + "\n", false},
      {"no second line", "# " + marker, false},
      {"marker split by CR", "#!/bin/sh\n# Installed by\rTallora.\n", false},
      {"not UTF-8", "#!/bin/sh\n# " + marker + "\xFF\n", false},
      {"empty", "", false},
      {"batch form", "@echo off\r\n\"C:\\Program Files\\Tallora\\tallora.exe\" %*\r\n", true},
      {"shortest batch form", "@echo off\r\n\"\" %*\r\n", true},
      {"batch form with LF only", "@echo off\n\"C:\\t.exe\" %*\n", false},
      {"batch form with quote inside", "@echo off\r\n\"C:\\a\"b.exe\" %*\r\n", false},
      {"batch form with more text", "@echo off\r\n\"C:\\t.exe\" %*\r\nrem\r\n", false},
      {"batch form without final CR LF", "@echo off\r\n\"C:\\t.exe\" %*", false},
  };
  const fs::path file = fs::path(root_.path()) / "candidate";
  for (const auto& c : cases) {
    write_file(file, c.content);
    EXPECT_EQ(is_own_launcher(file), c.ours) << c.what;
  }
  // A missing file, a folder and a FIFO are never ours, and the FIFO is rejected without the test
  // hanging on it.
  EXPECT_FALSE(is_own_launcher(fs::path(root_.path()) / "missing"));
  EXPECT_FALSE(is_own_launcher(root_.path()));
  const fs::path fifo = fs::path(root_.path()) / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(is_own_launcher(fifo));
}

// Keys come out in the order supported, installed, path, onPath, hint, and a missing hint is
// written as null.
TEST(LauncherStatusJson, KeysInOrderWithNullHint) {
  EXPECT_EQ(launcher_status_json({true, false, "/usr/local/bin/tallora", true, std::nullopt}).dump(),
            R"({"supported":true,"installed":false,"path":"/usr/local/bin/tallora","onPath":true,"hint":null})");
  EXPECT_EQ(launcher_status_json({true, true, "/h/.local/bin/tallora", false, "add it"}).dump(),
            R"({"supported":true,"installed":true,"path":"/h/.local/bin/tallora","onPath":false,"hint":"add it"})");
}

// Another process swaps foreign files into the launcher's place while install and uninstall
// run: no foreign file ever gets the launcher written into it. (Replacing or removing one in the
// instant between the last check and the rename or unlink cannot be ruled out with POSIX calls.)
TEST_F(Launcher, ARaceNeverWritesIntoAForeignFile) {
  // The swapper alternately renames a hard-linked copy of our launcher and a new foreign file into
  // place, while the main thread loops install and uninstall.
  const fs::path launcher = fs::path(system_) / "tallora";
  const fs::path side = fs::path(root_.path()) / "side";
  fs::create_directory(side);
  constexpr int foreign_files = 3000;
  // A launcher of ours, kept beside so it can be put in place again and again.
  write_file((side / "ours").string(), launcher_script("/opt/tallora/bin/tallora"));
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    for (int i = 0; i < foreign_files; ++i) {
      (void)::link((side / "ours").c_str(), (side / "ours-again").c_str());
      (void)::rename((side / "ours-again").c_str(), launcher.c_str());
      const fs::path made = side / ("made-" + std::to_string(i));
      write_file(made.string(), "foreign " + std::to_string(i) + "\n");
      // A second name keeps the file readable wherever it goes.
      fs::create_hard_link(made, side / ("kept-" + std::to_string(i)));
      (void)::rename(made.c_str(), launcher.c_str());
    }
    done = true;
  });
  // Install and uninstall results are ignored here; only the foreign files' contents matter.
  while (!done) {
    (void)install(places_);
    (void)uninstall(places_);
  }
  swapper.join();
  int written_into = 0;
  // Each kept-i link shares its file with the one renamed into place, so any write made through
  // the launcher path shows up here.
  for (int i = 0; i < foreign_files; ++i) {
    if (read_file((side / ("kept-" + std::to_string(i))).string()) != "foreign " + std::to_string(i) + "\n") {
      ++written_into;
    }
  }
  EXPECT_EQ(written_into, 0);
  // Nothing of ours is left behind beside the launcher either.
  for (const auto& entry : fs::directory_iterator(system_)) {
    EXPECT_EQ(entry.path(), launcher) << "left behind";
  }
}

}  // namespace
}  // namespace tallora::shell
