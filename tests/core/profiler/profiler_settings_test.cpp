/*
 * Covers the profiler's link settings, the warnings its listener logs, its filter text and the
 * spin locks. The listener tests open real sockets and look for warnings in
 * RecordingFrameFunctions, so they turn log silencing off first and put the earlier state back at
 * the end. The lock tests let several threads work on a plain integer and judge the lock by the
 * final total.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "core/spin_lock.h"
#include "tests/support/recording_frame_functions.h"

namespace {

TEST(ProfilerSettings, LinkIsClosedAndOnLoopbackUnlessTheCommandLineSaysOtherwise) {
  struct Case {
    std::vector<std::string> arguments;
    bool allowed;
    std::string address;
  };
  // The switch is matched without regard to case but as a whole word, so -profilers opens nothing.
  // An address alone is stored yet does not allow listening.
  const Case cases[] = {
      {{"server"}, false, "127.0.0.1"},
      {{"server", "-profiler"}, true, "127.0.0.1"},
      {{"server", "-PROFILER", "-profilerAddress=10.0.0.5"}, true, "10.0.0.5"},
      {{"server", "-profilerAddress=0.0.0.0"}, false, "0.0.0.0"},
      {{"server", "-profilers"}, false, "127.0.0.1"},
  };
  for (const Case& c : cases) {
    const ProfilerSettings settings = ProfilerSettingsFrom(c.arguments);
    EXPECT_EQ(settings.listenAllowed, c.allowed) << c.arguments.back();
    EXPECT_EQ(settings.listenAddress, c.address) << c.arguments.back();
    EXPECT_EQ(settings.basePort, 36521);
  }
}

// A link the admin asked for that cannot listen is a warning naming the
// address and port, and the server goes on without it.
TEST(ProfilerSettings, ALinkThatCannotListenIsReported) {
  vorn::test::RecordingFrameFunctions frames;
  const bool silenced = LogsSilenced();
  SetLogsSilenced(false);
  // A second profiler on the port the first one took.
  ProfilerSettings first;
  first.listenAllowed = true;
  // Port 0 lets the system choose a free port, so the test does not depend on a fixed one;
  // ListeningPort tells which was taken.
  first.basePort = 0;
  // The holder must outlive the loop below, since it is what keeps the port occupied.
  Profiler holder(first);
  ASSERT_TRUE(ProfilerStartListening(holder, 1));
  struct Case {
    const char* address;
    int basePort;
    std::string warning;
  };
  // The 1 passed to ProfilerStartListening is added to a nonzero base port: if the holder has
  // 40001, a base of 40000 leads to 40001 again and the bind fails. A base of 0 is reported as
  // port 0.
  const Case cases[] = {
      {"not-an-address", 0, "Warning: the profiler cannot listen on not-an-address port 0 "},
      {"127.0.0.1", holder.ListeningPort() - 1,
       "Warning: the profiler cannot listen on 127.0.0.1 port " +
           std::to_string(holder.ListeningPort()) + " "},
  };
  for (const Case& c : cases) {
    // Without clearing, a warning recorded for an earlier case could satisfy the check for this
    // one.
    frames.Clear();
    ProfilerSettings settings;
    settings.listenAllowed = true;
    settings.basePort = c.basePort;
    settings.listenAddress = c.address;
    Profiler profiler(settings);
    EXPECT_FALSE(ProfilerStartListening(profiler, 1)) << c.address;
    EXPECT_EQ(profiler.ListeningPort(), 0);
    EXPECT_TRUE(frames.Contains(vorn::test::Slot::LstF, c.warning)) << c.warning;
  }
  SetLogsSilenced(silenced);
}

// Only the admin can open the link to the network, and the report log says
// so when it is open.
TEST(ProfilerSettings, AListenerBeyondLoopbackIsReported) {
  vorn::test::RecordingFrameFunctions frames;
  const bool silenced = LogsSilenced();
  SetLogsSilenced(false);
  for (const char* address : {"127.0.0.1", "0.0.0.0"}) {
    frames.Clear();
    ProfilerSettings settings;
    settings.listenAllowed = true;
    settings.basePort = 0;
    settings.listenAddress = address;
    Profiler profiler(settings);
    ASSERT_TRUE(ProfilerStartListening(profiler, 1)) << address;
    // The expected text stops before the number because the system picks the port.
    const bool warned = frames.Contains(vorn::test::Slot::LstF, "Warning: the profiler listens on 0.0.0.0 port ");
    EXPECT_EQ(warned, std::string(address) == "0.0.0.0") << address;
  }
  SetLogsSilenced(silenced);
}

TEST(ProfilerFilter, SplitsOnCommasAndTrimsControlBytesAndSpaces) {
  struct Case {
    const char* text;
    std::vector<std::string> names;
  };
  // An empty piece between commas is kept as an empty name, but empty or null text gives no names
  // at all rather than one empty name.
  const Case cases[] = {
      {"", {}},
      {nullptr, {}},
      {"ai", {"ai"}},
      {" ai ,\tnet\n, physics", {"ai", "net", "physics"}},
      {"a,,b", {"a", "", "b"}},
  };
  Profiler profiler;
  for (const Case& c : cases) {
    // The earlier filter makes the empty and null cases meaningful: they must remove the old
    // names, not merely leave an empty list alone.
    ProfilerSetFilter(profiler, "stale");
    ProfilerSetFilter(profiler, c.text);
    EXPECT_EQ(profiler.Filters(), c.names) << (c.text != nullptr ? c.text : "null");
  }
}

TEST(SharedSpinLock, WritersExcludeReadersAndEachOther) {
  SharedSpinLock lock;
  int64_t value = 0;  // guarded by lock
  std::atomic<bool> tornRead{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        ExclusiveSpinGuard guard(lock);
        // Two separate increments make the value odd only while a writer is inside the lock, so a
        // reader that sees an odd number has overlapped with one.
        value += 1;
        value += 1;
      }
    });
  }
  threads.emplace_back([&] {
    for (int i = 0; i < 20000; ++i) {
      SharedSpinGuard guard(lock);
      // The reader only sets an atomic flag; the check itself waits until the threads have been
      // joined.
      if (value % 2 != 0) tornRead.store(true);
    }
  });
  for (auto& thread : threads) thread.join();
  // Two writers times 20000 rounds times two increments; a smaller total means writers overlapped
  // and lost updates.
  EXPECT_EQ(value, 80000);
  EXPECT_FALSE(tornRead.load());
}

TEST(SpinLock, HoldersExcludeEachOther) {
  SpinLock lock;
  int64_t value = 0;  // guarded by lock
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        const std::lock_guard<SpinLock> guard(lock);
        // Reading and writing in separate steps leaves room for a lost update if two holders
        // overlap, which would bring the total below 4 * 20000.
        const int64_t seen = value;
        value = seen + 1;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(value, 80000);
}

}  // namespace
