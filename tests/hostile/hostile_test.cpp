// Hostile input and exhausted resources, through the real host (and the real tallora for the
// command line) under an address-space limit and a timeout: every request is answered with its
// exact text, the process ends with its status, saved files stay as they were where they must,
// and no process is left behind.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/run_program.hpp"
#include "service/stored_workspace.hpp"
#include "support/host_process.hpp"
#include "support/temp_home.hpp"
#include "support/wire_records.hpp"

namespace tallora::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// In the sanitizer build the runtime reserves terabytes of address space, so no limit can be
// set; the cases that only mean something under a limit are skipped there.
#ifdef TALLORA_SANITIZED
constexpr bool LIMITS_WORK = false;
#else
constexpr bool LIMITS_WORK = true;
#endif

constexpr std::size_t MIB = 1024 * 1024;
// Room for the host with its workers and an 8 MB request, far too little for the 4,000,000
// tokens of the heaviest expression the bounds let through.
constexpr std::size_t TIGHT = 160;

std::vector<std::string> limits(std::size_t address_space_mib) {
  std::vector<std::string> wrapper;
  if (LIMITS_WORK && address_space_mib > 0) {
    wrapper = {"/usr/bin/prlimit", "--as=" + std::to_string(address_space_mib * MIB), "--"};
  }
  wrapper.insert(wrapper.end(), {"/usr/bin/timeout", "-k", "5", "60"});
  return wrapper;
}

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string request(int id, const char* cmd, const json& args, const char* window = "main") {
  return json{{"id", id}, {"window", window}, {"cmd", cmd}, {"args", args}}.dump();
}

json expression(const std::string& input) {
  json args = evaluate_expression_args();
  args["input"] = input;
  return args;
}

json document(std::vector<std::string> lines) {
  json args = evaluate_document_lines_args();
  args["lines"] = std::move(lines);
  return args;
}

std::string heavy_sum() {
  std::string sum = "1";
  while (sum.size() + 2 <= 4'000'000) sum += "+1";
  return sum;
}

const std::string OUT_OF_MEMORY =
    "Tallora ran out of memory. Close other programs or shorten the input, then try again.";

/// A request line and the exact answer line it gets.
struct Exchange {
  std::string line;
  std::string answer;
};

struct HostCase {
  const char* name;
  /// Address space in MiB; 0 for none.
  std::size_t address_space_mib;
  /// Means something only under its limit.
  bool needs_limit;
  std::function<void(const fs::path& data_folder)> prepare;
  std::function<std::vector<Exchange>()> exchanges;
  /// The data folder must be as it was (names, kinds, sizes, contents of regular files).
  bool files_unchanged = true;
};

std::string answer(int id, const std::string& payload, bool ok = false) {
  return "{\"id\":" + std::to_string(id) + ",\"ok\":" + (ok ? "true,\"value\":" : "false,\"error\":") + payload;
}

const std::vector<HostCase>& host_cases() {
  static const std::vector<HostCase> cases = {
      {"nesting", TIGHT, false, nullptr,
       [] {
         return std::vector<Exchange>{
             {R"({"id":1,"window":"main","cmd":"platform_capabilities","args":{"junk":)" + nested(100'000) + "}}",
              answer(1,
                     R"("invalid args `junk` for command `platform_capabilities`: nested deeper than 256 levels"})")},
             {R"({"id":)" + nested(100'000) + R"(,"window":"main","cmd":"clear_result_context"})",
              R"({"id":null,"ok":false,"error":"host: the id nests deeper than 256 levels"})"},
             {R"({"id":3,"window":"widget","cmd":"evaluate_expression","args":{"input":)" + nested(100'000) + "}}",
              answer(3, R"("invalid args `input` for command `evaluate_expression`: nested deeper than 256 levels"})")},
             {R"({"id":4,"window":"main","cmd":"clear_result_context","args":{"x":)" + nested(255) + "}}",
              answer(4, "null}", true)},
         };
       }},
      {"memory runs out in an expression", TIGHT, true, nullptr,
       [] {
         return std::vector<Exchange>{
             {request(1, "evaluate_expression", expression(heavy_sum())),
              answer(1, R"({"kind":"internal","message":")" + OUT_OF_MEMORY + "\"}}")},
             {request(2, "evaluate_expression", expression("6*7")),
              answer(2,
                     R"({"canonical_text":"42","displayed_text":"42","copy_text":"42","exact":true,"rounded":false}})",
                     true)},
         };
       }},
      {"memory runs out in a Line-mode line", TIGHT, true, nullptr,
       [] {
         return std::vector<Exchange>{
             {request(1, "evaluate_document_lines", document({"1", heavy_sum()})),
              answer(1, json(OUT_OF_MEMORY).dump() + "}")},
             {request(2, "evaluate_document_lines", document({"6*7"})),
              answer(
                  2,
                  R"([{"value":{"canonical_text":"42","displayed_text":"42","copy_text":"42","exact":true,"rounded":false},)"
                  R"("assigned":null,"error":null,"error_kind":null}]})",
                  true)},
         };
       }},
      {"requests over their bounds", TIGHT, false, nullptr,
       [] {
         return std::vector<Exchange>{
             {request(1, "evaluate_expression", expression(std::string(4'000'001, '1'))),
              answer(
                  1,
                  R"({"kind":"internal","message":"This expression is longer than 4,000,000 characters. Shorten it and )"
                  R"(try again."}})")},
             {request(2, "evaluate_document_lines", document(std::vector<std::string>(100'001))),
              answer(
                  2,
                  R"("This document has more than 100,000 lines. Split it into smaller documents and try again."})")},
             {request(3, "evaluate_document_lines", document({std::string(4'000'001, '#')})),
              answer(3,
                     R"("This document is longer than 4,000,000 characters. Split it into smaller documents and try )"
                     R"(again."})")},
         };
       }},
      {"saved files that are a device and a FIFO", TIGHT, false,
       [](const fs::path& folder) {
         fs::create_directories(folder);
         fs::create_symlink("/dev/zero", folder / "preferences.json");
         ASSERT_EQ(mkfifo((folder / "workspace.json").c_str(), 0600), 0);
       },
       [] {
         const std::string status = R"({"shortcut":"CmdOrCtrl+Shift+Space","enabled":true,"active":true,"error":null})";
         return std::vector<Exchange>{
             {request(1, "load_preferences", json::object()),
              answer(1, R"("Tallora could not read its saved settings: not a regular file"})")},
             {request(2, "load_workspace", json::object()),
              answer(2, R"("Tallora could not read its saved workspace: not a regular file"})")},
             {request(3, "sync_tray_menu", json::object()), answer(3, "null}", true)},
             {request(4, "widget_shortcut_status", json::object()), answer(4, status + "}", true)},
             {request(5, "save_workspace",
                      {{"workspace", json::parse(service::compact_json(service::StoredWorkspace{}))}}),
              answer(5, R"("Tallora could not back up its workspace: not a regular file"})")},
         };
       }},
      {"saved files of 50 GB", TIGHT, false,
       [](const fs::path& folder) {
         fs::create_directories(folder);
         for (const char* name : {"preferences.json", "workspace.json"}) {
           std::ofstream(folder / name) << "{}";
           fs::resize_file(folder / name, std::uintmax_t{50} << 30);  // sparse
         }
       },
       [] {
         return std::vector<Exchange>{
             {request(1, "load_preferences", json::object(), "widget"),
              answer(1, R"("Tallora could not read its saved settings: larger than 64 MiB"})")},
             {request(2, "load_workspace", json::object(), "widget"),
              answer(2, R"("Tallora could not read its saved workspace: larger than 64 MiB"})")},
             {request(3, "apply_dock_policy", json::object()), answer(3, "null}", true)},
         };
       }},
  };
  return cases;
}

/// Names, kinds, sizes and (for small regular files) contents, without following links.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  std::error_code error;
  if (!fs::exists(fs::symlink_status(folder, error))) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const auto status = entry.symlink_status();
    std::string description = std::to_string(static_cast<int>(status.type()));
    if (status.type() == fs::file_type::symlink) description += " -> " + fs::read_symlink(entry.path()).string();
    if (status.type() == fs::file_type::regular) {
      const auto size = fs::file_size(entry.path());
      description += " " + std::to_string(size);
      if (size < MIB) {
        std::ifstream in(entry.path(), std::ios::binary);
        description += " " + std::string(std::istreambuf_iterator<char>(in), {});
      }
    }
    files[entry.path().string()] = description;
  }
  return files;
}

class HostUnderLimits : public ::testing::TestWithParam<std::size_t> {};

TEST_P(HostUnderLimits, AnswersEveryRequestAndEndsCleanly) {
  const HostCase& c = host_cases()[GetParam()];
  if (c.needs_limit && !LIMITS_WORK) GTEST_SKIP() << "no address-space limit in the sanitizer build";
  TempHome home;
  if (c.prepare) c.prepare(home.data_folder());
  const auto before = snapshot(home.data_folder());
  HostProcess host(home.path(), limits(c.address_space_mib));
  for (const Exchange& exchange : c.exchanges()) {
    host.send_line(exchange.line);
    std::optional<std::string> line;
    // Effects and events come before the answer.
    while ((line = host.read_line()) && !line->starts_with("{\"id\":")) {
    }
    ASSERT_TRUE(line) << "no answer to " << exchange.line.substr(0, 120);
    EXPECT_EQ(*line, exchange.answer);
  }
  EXPECT_EQ(host.finish(), 0);
  EXPECT_TRUE(host.group_gone());
  if (c.files_unchanged) {
    EXPECT_EQ(snapshot(home.data_folder()), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostUnderLimits, ::testing::Range<std::size_t>(0, host_cases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& param) {
                           std::string name = host_cases()[param.param].name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// ---- the command line ----

struct CommandLineCase {
  const char* name;
  std::vector<std::string> args;
  std::string err;  ///< the exact error output; the output is empty
};

TEST(CommandLineUnderLimits, HostileArgumentsEndWithStatusOneAndAMessage) {
  // An argument may be at most 128 KiB (the kernel's own bound).
  const std::size_t most = 128 * 1024 - 1;
  const CommandLineCase cases[] = {
      {"nested brackets",
       {std::string(most - 1, '(') + "1"},
       "tallora: Too many nested brackets, signs or powers (at most 256) at character 256\n"},
      {"digits",
       {std::string(most, '9')},
       "tallora: This exact result would have more than about 78,000 digits. Use a smaller exponent or smaller "
       "numbers.\n"},
      {"signs", {"-e", std::string(most - 1, '-') + "1"}, ""},
      {"not UTF-8", {"1+\xff"}, "tallora: argument 1 is not valid UTF-8 text\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"/usr/bin/prlimit",
                                     "--as=" + std::to_string(LIMITS_WORK ? 256 * MIB : 0),
                                     "--",
                                     "/usr/bin/timeout",
                                     "-k",
                                     "5",
                                     "60",
                                     TALLORA_BINARY};
    if (!LIMITS_WORK) args.erase(args.begin(), args.begin() + 3);
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramRun run = run_program(args[0], std::vector<std::string>(args.begin() + 1, args.end()));
    EXPECT_EQ(run.signal, 0) << c.name;
    EXPECT_FALSE(run.timed_out) << c.name;
    if (c.err.empty()) {
      // Either outcome of the engine is fine; a message and status 1, or a value and status 0.
      EXPECT_TRUE(run.status == 0 || run.status == 1) << c.name << ": " << run.status;
    } else {
      EXPECT_EQ(run.status, 1) << c.name;
      EXPECT_EQ(run.err, c.err) << c.name;
      EXPECT_EQ(run.out, "") << c.name;
    }
  }
}

}  // namespace
}  // namespace tallora::testing
