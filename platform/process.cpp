/*
 * Answers questions about the running process from /proc/self and a few system calls. Nothing is
 * cached, so each call reads afresh. Failed reads give an empty text or false instead of an
 * exception.
 */
#include "platform/process.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <fstream>
#include <iterator>

namespace platform {

// The kernel ends each argument with a zero byte, so empty arguments survive: "a\0\0b\0" splits at
// 1, 2 and 4 into "a", "" and "b".
std::vector<std::string> CommandLineArguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string raw{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::vector<std::string> arguments;
  size_t start = 0;
  while (start < raw.size()) {
    const size_t end = raw.find('\0', start);
    // A last argument without its zero byte runs to the end of the data.
    const size_t stop = end == std::string::npos ? raw.size() : end;
    arguments.push_back(raw.substr(start, stop - start));
    start = stop + 1;
  }
  return arguments;
}

std::string CommandLine() { return JoinCommandLine(CommandLineArguments()); }

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    // Empty arguments add a pair of quotes, so the line is empty only before the first argument.
    if (!line.empty()) line += ' ';
    const bool quote = argument.empty() || argument.find_first_of(" \t") != std::string::npos;
    if (quote) line += '"';
    line += argument;
    if (quote) line += '"';
  }
  return line;
}

std::string ExecutablePath() {
  char buffer[PATH_MAX];
  // readlink adds no terminating zero; the returned length bounds the text.
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  return std::string(buffer, static_cast<size_t>(length));
}

std::string ExecutableFolder() {
  const std::string path = ExecutablePath();
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash);
}

uint32_t ProcessId() {
  return static_cast<uint32_t>(::getpid());
}

std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

bool IsDebuggerAttached() {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = "TracerPid:";
  while (std::getline(status, line)) {
    if (line.compare(0, key.size(), key) == 0) {
      // The field is 0 without a tracer; stol skips the tab before the number.
      return std::stol(line.substr(key.size())) != 0;
    }
  }
  return false;
}

}  // namespace platform

namespace platform {

void BreakIntoDebugger() {
  // Without a tracer, the default action of SIGTRAP would end the process.
  if (IsDebuggerAttached()) std::raise(SIGTRAP);
}

std::string OsVersionText() {
  utsname name{};
  if (uname(&name) != 0) return {};
  return std::string(name.sysname) + " " + name.release + " " + name.machine;
}

}  // namespace platform
