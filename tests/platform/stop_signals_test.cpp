/*
 * Raises real signals in the test process to check how the stop handler is installed and removed.
 * The handler records the last signal in a global atomic. Each test saves the process's own signal
 * actions first and puts them back last.
 */
#include "platform/stop_signals.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using platform::InstallStopSignalHandler;
using platform::kStopSignals;
using platform::RestoreStopSignalActions;

std::atomic<int> gLastSignal{0};
void Record(int signal) { gLastSignal.store(signal); }
void Previous(int) {}

TEST(StopSignals, EachStopSignalReachesTheHandlerAndTheOldActionsComeBack) {
  struct sigaction previous {};
  // A handler of the test's own, so that the restored action can be told from the default one.
  previous.sa_handler = &Previous;
  sigemptyset(&previous.sa_mask);
  struct sigaction saved[3];
  for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &previous, &saved[i]);

  ASSERT_TRUE(InstallStopSignalHandler(&Record));
  for (const int signal : kStopSignals) {
    gLastSignal.store(0);
    // raise returns only after the handler has run on this thread, so the check needs no waiting.
    ASSERT_EQ(std::raise(signal), 0);
    EXPECT_EQ(gLastSignal.load(), signal);
  }
  RestoreStopSignalActions();
  for (const int signal : kStopSignals) {
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    EXPECT_EQ(now.sa_handler, &Previous) << signal;
  }
  for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &saved[i], nullptr);
}

// Under nohup SIGHUP arrives ignored and must not stop the server.
TEST(StopSignals, ASignalInheritedAsIgnoredStaysIgnored) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction savedHangUp {};
  sigaction(SIGHUP, &ignore, &savedHangUp);

  // The second round installs over an existing installation, and SIGHUP must still count as
  // ignored.
  for (int installation = 0; installation < 2; ++installation) {
    ASSERT_TRUE(InstallStopSignalHandler(&Record));
    gLastSignal.store(0);
    ASSERT_EQ(std::raise(SIGHUP), 0);
    EXPECT_EQ(gLastSignal.load(), 0);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_EQ(gLastSignal.load(), SIGTERM);
  }
  RestoreStopSignalActions();
  struct sigaction now {};
  sigaction(SIGHUP, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
  sigaction(SIGHUP, &savedHangUp, nullptr);
}

}  // namespace
