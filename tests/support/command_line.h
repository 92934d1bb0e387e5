#pragma once
// Runs a program of the build through the shell and keeps what it wrote
// (standard output and error together) and its exit code.

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace vorn::test {

struct CommandResult {
  int exitCode = -1;  // -1: it did not start or did not exit normally
  std::string output;
};

inline CommandResult RunCommandLine(const std::string& program, const std::string& arguments) {
  CommandResult result;
  const std::string command = program + " " + arguments + " 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) result.output += buffer;
  const int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace vorn::test
