// Writers that die mid-write and writers that race: the file must always hold one whole record.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "saved_state_fixture.hpp"
#include "service/saved_state_commands.hpp"

namespace tallora::service::testing {
namespace {

StoredPreferences record_numbered(std::uint32_t n) {
  StoredPreferences p;
  p.precision = static_cast<std::uint16_t>(2 + n);
  p.main_window_width = 400 + n;
  p.main_window_height = 600 + n;
  p.mode = n % 2 ? "scientific" : "line";
  // Records of different lengths make a mix of two of them easy to see.
  p.accepted_terms_version = std::string(n % 64, 'v');
  return p;
}

using SavedStateCrash = DataFolderTest;

TEST_F(SavedStateCrash, AWriterKilledAnywhereLeavesTheOldOrTheNewFile) {
  const StoredPreferences a = record_numbered(1);
  const StoredPreferences b = record_numbered(40);
  ASSERT_EQ(save_stored_preferences(state(), a), std::nullopt);
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> delay_us(0, 4000);
  for (int round = 0; round < 60; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) {
        if (save_stored_preferences(state(), b) || save_stored_preferences(state(), a)) ::_exit(3);
      }
    }
    ::usleep(static_cast<useconds_t>(delay_us(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own, status " << status;

    SCOPED_TRACE(round);
    const auto text = get("preferences.json");
    ASSERT_TRUE(text.has_value());
    ASSERT_TRUE(*text == pretty_json(a) || *text == pretty_json(b)) << *text;
    const auto loaded = load_stored_preferences(state());
    ASSERT_TRUE(loaded == a || loaded == b);
    // The backup is never cut short either: it is there whole, or not yet made.
    const auto backup = get("preferences.json.bak");
    ASSERT_TRUE(!backup || *backup == pretty_json(a) || *backup == pretty_json(b)) << *backup;
  }
  // A temporary file left by a killed writer does not stand in the next writer's way.
  EXPECT_EQ(save_stored_preferences(state(), b), std::nullopt);
  EXPECT_EQ(get("preferences.json"), pretty_json(b));
  EXPECT_FALSE(fs::exists(file("preferences.json.tmp")));
  EXPECT_FALSE(fs::exists(file("preferences.json.bak.tmp")));
  EXPECT_TRUE(fs::is_directory(folder()));
  for (const auto& entry : fs::directory_iterator(folder())) {
    EXPECT_EQ(entry.path().filename().string().find(".unreadable-"), std::string::npos) << "a whole record was kept";
  }
}

TEST_F(SavedStateCrash, RacingWritersInOneProcessLeaveOneWholeRecord) {
  constexpr std::uint32_t kWriters = 8;
  constexpr int kSaves = 25;
  ASSERT_EQ(save_stored_preferences(state(), record_numbered(0)), std::nullopt);

  std::atomic<bool> writing{true};
  std::atomic<int> failed_saves{0};
  std::atomic<int> failed_reads{0};
  std::thread reader([&] {
    while (writing) {
      if (!load_stored_preferences(state())) ++failed_reads;
    }
  });
  std::vector<std::thread> writers;
  for (std::uint32_t w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      const StoredPreferences mine = record_numbered(w);
      RecordingSink events;
      for (int i = 0; i < kSaves; ++i) {
        // Half the writers go through the page's command, half like the window layer's size saver.
        const bool ok =
            w % 2 ? save_preferences(state(), {{"preferences", nlohmann::json::parse(compact_json(mine))}}, events).ok()
                  : !save_stored_preferences(state(), mine).has_value();
        if (!ok) ++failed_saves;
      }
    });
  }
  for (auto& writer : writers) writer.join();
  writing = false;
  reader.join();

  EXPECT_EQ(failed_saves, 0);
  EXPECT_EQ(failed_reads, 0);
  const auto text = get("preferences.json");
  ASSERT_TRUE(text.has_value());
  bool whole = false;
  for (std::uint32_t w = 0; w < kWriters; ++w) whole = whole || *text == pretty_json(record_numbered(w));
  EXPECT_TRUE(whole) << *text;
  EXPECT_FALSE(fs::exists(file("preferences.json.tmp")));
}

}  // namespace
}  // namespace tallora::service::testing
