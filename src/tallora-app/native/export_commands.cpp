// Writes the command table (names, windows, argument keys) as JSON to standard output; the build
// runs it to make commands.json, which the pages' tests check their command wrappers against.
#include <cstdio>

#include "shell/command_table.hpp"

int main() {
  const std::string table = tallora::shell::command_table_json();
  std::fwrite(table.data(), 1, table.size(), stdout);
  std::fputc('\n', stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
