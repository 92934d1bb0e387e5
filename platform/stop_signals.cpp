#include "platform/stop_signals.h"

#include <cstddef>
#include <mutex>

namespace platform {

namespace {

constexpr size_t kCount = std::size(kStopSignals);

std::mutex gLock;
bool gInstalled = false;
struct sigaction gPrevious[kCount];

}  // namespace

bool InstallStopSignalHandler(void (*handler)(int signal)) {
  std::lock_guard lock(gLock);
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  // One stop request at a time: the others wait until the handler returns.
  for (const int signal : kStopSignals) sigaddset(&action.sa_mask, signal);

  struct sigaction previous[kCount];
  for (size_t i = 0; i < kCount; ++i) {
    if (sigaction(kStopSignals[i], nullptr, &previous[i]) != 0) return false;
  }
  for (size_t i = 0; i < kCount; ++i) {
    // A signal the process was started with ignored (nohup, a background
    // job) stays ignored: whoever started it chose so.
    const struct sigaction& original = gInstalled ? gPrevious[i] : previous[i];
    if ((original.sa_flags & SA_SIGINFO) == 0 && original.sa_handler == SIG_IGN) {
      if (sigaction(kStopSignals[i], &original, nullptr) == 0) continue;
    } else if (sigaction(kStopSignals[i], &action, nullptr) == 0) {
      continue;
    }
    for (size_t j = 0; j < i; ++j) sigaction(kStopSignals[j], &previous[j], nullptr);
    return false;
  }
  // A second installation keeps the actions of before the first.
  if (!gInstalled) {
    for (size_t i = 0; i < kCount; ++i) gPrevious[i] = previous[i];
  }
  gInstalled = true;
  return true;
}

void RestoreStopSignalActions() {
  std::lock_guard lock(gLock);
  if (!gInstalled) return;
  for (size_t i = 0; i < kCount; ++i) sigaction(kStopSignals[i], &gPrevious[i], nullptr);
  gInstalled = false;
}

namespace {

struct sigaction gPreviousPipeAction;
bool gPipeActionSaved = false;

}  // namespace

bool IgnoreBrokenPipe() {
  std::lock_guard lock(gLock);
  if (gPipeActionSaved) return true;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  gPipeActionSaved = sigaction(SIGPIPE, &ignore, &gPreviousPipeAction) == 0;
  return gPipeActionSaved;
}

void RestoreBrokenPipe() {
  std::lock_guard lock(gLock);
  if (gPipeActionSaved) sigaction(SIGPIPE, &gPreviousPipeAction, nullptr);
  gPipeActionSaved = false;
}

}  // namespace platform
