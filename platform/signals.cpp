#include "platform/signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

constexpr size_t kAlternateStackSize = 256 * 1024;
constexpr size_t kFatalSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];

struct PreviousActions {
  bool saved = false;
  struct sigaction actions[kFatalSignalCount];
};

PreviousActions& Previous() {
  static PreviousActions previous;
  return previous;
}

// The calling thread's own alternate stack. At thread end the stack that was
// there before is put back first, so that whoever installed that one (a
// sanitizer runtime, for one) finds and releases its own.
class AlternateStack {
 public:
  ~AlternateStack() {
    if (memory_ == nullptr) return;
    ::sigaltstack(&previous_, nullptr);
    ::munmap(memory_, kAlternateStackSize);
  }
  bool Ensure() {
    if (memory_ != nullptr) return true;
    stack_t current{};
    if (::sigaltstack(nullptr, &current) != 0) return false;
    if (!(current.ss_flags & SS_DISABLE) && current.ss_size >= kAlternateStackSize) return true;
    void* memory = ::mmap(nullptr, kAlternateStackSize, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return false;
    stack_t mine{};
    mine.ss_sp = memory;
    mine.ss_size = kAlternateStackSize;
    if (::sigaltstack(&mine, &previous_) != 0) {
      ::munmap(memory, kAlternateStackSize);
      return false;
    }
    memory_ = memory;
    return true;
  }

 private:
  void* memory_ = nullptr;
  stack_t previous_{};
};

}  // namespace

bool EnsureAlternateSignalStack() {
  thread_local AlternateStack stack;
  return stack.Ensure();
}

bool InstallFatalSignalHandler(FatalSignalHandler handler) {
  EnsureAlternateSignalStack();
  struct sigaction action {};
  action.sa_sigaction = handler;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (const int signal : kFatalSignals) sigaddset(&action.sa_mask, signal);

  PreviousActions& previous = Previous();
  bool all = true;
  for (size_t i = 0; i < kFatalSignalCount; ++i) {
    struct sigaction* keep = previous.saved ? nullptr : &previous.actions[i];
    all = ::sigaction(kFatalSignals[i], &action, keep) == 0 && all;
  }
  previous.saved = true;
  return all;
}

void RestoreFatalSignalActions() {
  PreviousActions& previous = Previous();
  if (!previous.saved) return;
  for (size_t i = 0; i < kFatalSignalCount; ++i) {
    ::sigaction(kFatalSignals[i], &previous.actions[i], nullptr);
  }
  previous.saved = false;
}

void DieWithDefaultAction(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  // The signal is blocked while its handler runs: it stays pending until the
  // unblocking below, and then the default action ends the process.
  ::syscall(SYS_tgkill, ::getpid(), ::syscall(SYS_gettid), signal);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::_exit(128 + signal);
}

MemoryProbe::MemoryProbe() {
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
}

MemoryProbe::~MemoryProbe() {
  for (const int descriptor : pipe_) {
    if (descriptor >= 0) ::close(descriptor);
  }
}

bool MemoryProbe::Copy(const void* address, void* out, size_t size) const {
  if (pipe_[1] < 0 || size > 4096) return false;
  ssize_t put;
  do {
    put = ::write(pipe_[1], address, size);
  } while (put < 0 && errno == EINTR);
  if (put <= 0) return false;
  // Whatever went in is read back out, so the pipe is empty for the next copy.
  ssize_t got;
  do {
    got = ::read(pipe_[0], out, static_cast<size_t>(put));
  } while (got < 0 && errno == EINTR);
  return put == static_cast<ssize_t>(size) && got == put;
}

}  // namespace platform
