// Writes the stored preferences' schema (keys in declared order, types, defaults, what validation
// admits) as JSON to standard output; the build runs it to make preferences-schema.json, which the
// pages' tests and the scripts that seed a preferences file read.
#include <cstdio>

#include "service/stored_preferences.hpp"

int main() {
  const std::string schema = tallora::service::describe_stored_preferences().dump(2);
  std::fwrite(schema.data(), 1, schema.size(), stdout);
  std::fputc('\n', stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
