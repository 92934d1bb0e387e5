#pragma once
// Fatal signals for the crash handler: installation on alternate stacks,
// the way back to the system's default action, and a memory probe that is
// safe to use while handling a fault.

#include <csignal>
#include <cstddef>

namespace platform {

// SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT.
inline constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

using FatalSignalHandler = void (*)(int signal, siginfo_t* info, void* context);

// Installs the handler for every fatal signal. It runs on the thread's
// alternate stack when the thread has one, with all fatal signals blocked.
// The calling thread gets an alternate stack. The actions found before are
// kept for RestoreFatalSignalActions.
bool InstallFatalSignalHandler(FatalSignalHandler handler);
// Puts back the actions that InstallFatalSignalHandler found.
void RestoreFatalSignalActions();

// Safe inside a signal handler: restores the default action of the signal
// and raises it again on the calling thread, so that the process ends the
// way the system ends it for that signal (with a core dump where enabled).
[[noreturn]] void DieWithDefaultAction(int signal);

// Gives the calling thread an alternate signal stack for the rest of its
// life, so that a stack overflow can still be reported. A thread that has a
// large enough one already keeps it.
bool EnsureAlternateSignalStack();

// Copies memory that may not be readable, without faulting: the bytes go
// through a pipe made in advance, and the kernel refuses unreadable ones.
class MemoryProbe {
 public:
  MemoryProbe();
  ~MemoryProbe();
  MemoryProbe(const MemoryProbe&) = delete;
  MemoryProbe& operator=(const MemoryProbe&) = delete;

  // Safe inside a signal handler, for one caller at a time; at most 4096
  // bytes. False when any byte of the range is unreadable.
  bool Copy(const void* address, void* out, size_t size) const;

 private:
  int pipe_[2] = {-1, -1};
};

}  // namespace platform
