#include "platform/thread.h"

#include <gtest/gtest.h>

#include "platform/sync.h"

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
