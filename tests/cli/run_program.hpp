// Runs a program as a child process and collects its output, error output and exit status.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tallora::testing {

struct ProgramRun {
  std::string out;
  std::string err;
  /// Exit status, or -1 when the program was ended by a signal.
  int status = -1;
  /// The signal that ended the program, or 0.
  int signal = 0;
  bool timed_out = false;
};

struct RunOptions {
  /// Variables set in the child's environment on top of the parent's.
  std::vector<std::pair<std::string, std::string>> env;
  /// Start the child with file descriptor 1 closed.
  bool close_stdout = false;
  /// Give the child a pipe as standard output whose reading end is already closed.
  bool stdout_reader_gone = false;
};

/// Runs `program` with `args` (argv[0] is `program`), waiting at most 20 seconds.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const RunOptions& options = {});

/// A fresh folder below the system's temporary folder, removed when the object goes away.
class TempFolder {
public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();
  const std::string& path() const { return path_; }

private:
  std::string path_;
};

}  // namespace tallora::testing
