#include "platform/thread.h"

#include <gtest/gtest.h>

#include "platform/sync.h"

#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(ThreadNames, FullNameIsFoundInTheRegistryWhileTheThreadRuns) {
  platform::Event started(platform::EventReset::Manual);
  platform::Event release(platform::EventReset::Manual);
  platform::ThreadId workerId = 0;
  platform::Thread worker("FileServerWorker", [&] {
    workerId = platform::CurrentThreadId();
    started.Set();
    release.Wait();
  });
  ASSERT_TRUE(started.Wait(5000));

  EXPECT_EQ(platform::FindThreadByName("FileServerWorker"), workerId);
  EXPECT_EQ(platform::ThreadName(workerId), "FileServerWorker");
  EXPECT_NE(workerId, platform::CurrentThreadId());

  release.Set();
  worker.Join();
  EXPECT_FALSE(platform::FindThreadByName("FileServerWorker").has_value());
}

TEST(ThreadNames, ThreadIdsAreStableAndNonZero) {
  EXPECT_NE(platform::CurrentThreadId(), 0u);
  EXPECT_EQ(platform::CurrentThreadId(), platform::CurrentThreadId());
}

}  // namespace

namespace {

TEST(ThreadIds, AForkedChildSeesItsOwnId) {
  const platform::ThreadId parent = platform::CurrentThreadId();
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const platform::ThreadId seen = platform::CurrentThreadId();
    const bool ok = seen == static_cast<platform::ThreadId>(getpid()) && seen != parent;
    const char verdict = ok ? 'y' : 'n';
    (void)!write(pipeEnds[1], &verdict, 1);
    _exit(0);
  }
  char verdict = 0;
  ASSERT_EQ(read(pipeEnds[0], &verdict, 1), 1);
  waitpid(child, nullptr, 0);
  close(pipeEnds[0]);
  close(pipeEnds[1]);
  EXPECT_EQ(verdict, 'y');
}

}  // namespace

namespace {

// What is left shrinks as frames are pushed, and is never more than the
// thread's stack: code that recurses on it stops before the stack ends.
[[gnu::noinline]] size_t LeftBelowFrames(int frames) {
  volatile char frame[1024] = {};
  if (frames == 0) return platform::StackBytesLeft() + frame[0];
  return LeftBelowFrames(frames - 1) + frame[1];
}

TEST(ThreadStacks, BytesLeftAreWithinTheThreadsStackAndShrinkWithDepth) {
  constexpr size_t kStackBytes = 128 * 1024;
  size_t stackSize = 0;
  size_t shallow = 0;
  size_t deep = 0;
  platform::StackBounds bounds;
  platform::Thread worker(
      "StackProbe",
      [&] {
        stackSize = platform::CurrentThreadStackSize();
        bounds = platform::CurrentThreadStackBounds();
        shallow = LeftBelowFrames(0);
        deep = LeftBelowFrames(16);
      },
      kStackBytes);
  worker.Join();
  EXPECT_EQ(bounds.high - bounds.low, stackSize);
  EXPECT_GE(stackSize, kStackBytes);
  EXPECT_LT(shallow, stackSize);
  // At least half of what the thread asked for is left at its start (a
  // sanitizer's thread-local blocks may take much of a larger stack).
  EXPECT_GT(shallow, kStackBytes / 2);
  EXPECT_LE(deep + 16 * 1024, shallow);
  // The main thread's stack is known too.
  EXPECT_LT(platform::StackBytesLeft(), SIZE_MAX);
}

}  // namespace
