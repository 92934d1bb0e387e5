/*
 * Spawns a program and keeps its process id until the child is waited for or given up. A pid_ of
 * -1 means nothing is owned, which Kill, Reap and Wait test first, and a move hands the id on and
 * leaves -1 behind.
 */
#include "platform/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <utility>

extern char** environ;

namespace platform {

std::optional<ChildProcess> ChildProcess::Start(const std::string& program,
                                                const std::vector<std::string>& arguments,
                                                int* error) {
  std::vector<std::string> words;
  words.reserve(arguments.size() + 1);
  words.push_back(program);
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  // argv points into the strings of words, so words must stay unchanged until posix_spawn returns.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int result = program.empty() ? ENOENT
                                     : posix_spawn(&child, program.c_str(), nullptr, nullptr,
                                                   argv.data(), environ);
  if (error != nullptr) *error = result;
  if (result != 0) return std::nullopt;
  return ChildProcess(static_cast<int>(child));
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    // The old child is reaped if it has ended; one still running goes on unowned.
    Reap();
    pid_ = std::exchange(other.pid_, -1);
  }
  return *this;
}

ChildProcess::~ChildProcess() {
  Reap();
}

bool ChildProcess::Kill() {
  return pid_ > 0 && ::kill(pid_, SIGKILL) == 0;
}

bool ChildProcess::Reap() {
  if (pid_ <= 0) return true;
  int status = 0;
  pid_t ended = 0;
  do {
    ended = ::waitpid(pid_, &status, WNOHANG);
  } while (ended < 0 && errno == EINTR);
  // 0 means the child still runs. Its id, or an error such as ECHILD, clears pid_, since the
  // system may give a reaped id to another process.
  if (ended == 0) return false;
  pid_ = -1;
  return true;
}

int ChildProcess::Wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  pid_t ended = 0;
  do {
    ended = ::waitpid(pid_, &status, 0);
  } while (ended < 0 && errno == EINTR);
  pid_ = -1;
  return ended < 0 ? -1 : status;
}

}  // namespace platform
