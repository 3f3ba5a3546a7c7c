// The standard output of a shell command, for tests that ask outside tools
// (unzip, node, soffice) about the files the program wrote.
#ifndef TESTS_EXCHANGE_COMMAND_OUTPUT_H
#define TESTS_EXCHANGE_COMMAND_OUTPUT_H

#include <cstdio>
#include <memory>
#include <string>

namespace lirvo::test {

/// Runs `command`, returning its standard output; empty when it failed.
inline std::string CommandOutput(const std::string& command) {
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
  if (!pipe) return {};
  std::string out;
  char buffer[4096];
  while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
  return out;
}

}  // namespace lirvo::test

#endif
