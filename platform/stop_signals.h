#pragma once
// The operator's ways to stop a server that has no window to close: SIGINT
// (Ctrl+C at the terminal), SIGTERM (a service manager or kill) and SIGHUP
// (the terminal went away).

#include <csignal>

namespace platform {

inline constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Installs the handler for every stop signal, restarting interrupted system
// calls, and keeps the actions found before. A signal the process inherited
// as ignored stays ignored. The handler runs in signal
// context: it may only touch lock-free atomics and async-signal-safe calls.
bool InstallStopSignalHandler(void (*handler)(int signal));
// Puts back the actions that InstallStopSignalHandler found.
void RestoreStopSignalActions();

// A closed reader of an output pipe must not end the server: SIGPIPE is
// ignored (writes then fail with EPIPE) until the action found before is put
// back.
bool IgnoreBrokenPipe();
void RestoreBrokenPipe();

}  // namespace platform
