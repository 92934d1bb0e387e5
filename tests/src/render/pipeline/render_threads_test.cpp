// The render threads: which managers exist and how they are named, where a
// queued job runs, how sorts are scheduled, and that the workers are gone
// once the set is.

#include "src/render/pipeline/render_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "src/system/engine_thread.h"
#include "tests/src/render/pipeline/task_names.h"

namespace zrn {
namespace {

// Reports the argument and the thread it ran with through references, so both targets must stay
// alive until the job has run.
class RecordArgument final : public CThreadJob {
 public:
  RecordArgument(std::atomic<int32_t>& argument, std::thread::id& thread)
      : argument_(argument), thread_(thread) {}
  int32_t Run(int32_t argument) override {
    // Written before the atomic store, so a reader that sees the new argument also sees the thread
    // id.
    thread_ = std::this_thread::get_id();
    argument_.store(argument);
    return 0;
  }

 private:
  std::atomic<int32_t>& argument_;
  std::thread::id& thread_;
};

TEST(RenderThreads, FourThreadsMakeManagersOneToThreeNamedFromRenderThread2) {
  const RenderThreads threads(4);
  ASSERT_EQ(threads.Count(), 4u);
  // Index 0 stands for the calling thread, so it has no manager; the valid indices with one are 1
  // to 3.
  EXPECT_EQ(threads.Manager(0), nullptr) << "thread 0 is the caller's";
  EXPECT_EQ(threads.Manager(4), nullptr);
  for (uint32_t thread = 1; thread < 4; ++thread) {
    const CThreadManager* const manager = threads.Manager(thread);
    ASSERT_NE(manager, nullptr) << thread;
    EXPECT_EQ(manager->Capacity(), 256u);
    EXPECT_EQ(manager->StackSize(), 0x20000u);
    // Names count from 1 while indices count from 0: index 1 is "Render Thread 2" and index 3 is
    // "Render Thread 4".
    EXPECT_EQ(GetThreadName(manager->ThreadId()), "Render Thread " + std::to_string(thread + 1));
    // Asks the kernel as well as the manager. Linux keeps 15 characters of a thread name, and
    // "Render Thread 4" uses all of them; a longer name would be cut and never match.
    EXPECT_EQ(render_test::CountTasksNamed("Render Thread " + std::to_string(thread + 1)), 1u);
  }
  EXPECT_EQ(render_test::CountTasksNamed("Render Thread 1"), 0u);
}

TEST(RenderThreads, AJobRunsOnItsOwnThreadWithTheManagersIndex) {
  RenderThreads threads(4);
  for (uint32_t thread = 1; thread < 4; ++thread) {
    // No thread has index -1, so a matching value below proves that the job ran.
    std::atomic<int32_t> argument{-1};
    std::thread::id ranOn;
    RenderJobHandle handle =
        threads.QueueJob(thread, std::make_unique<RecordArgument>(argument, ranOn));
    EXPECT_EQ(handle.thread, static_cast<int32_t>(thread));
    // The wait has to come before the reads, since ranOn is a plain variable, and before the end
    // of the loop body, where both targets of the job go away.
    handle.Wait();
    EXPECT_FALSE(handle.Pending()) << "waiting forgets the job";
    EXPECT_EQ(argument.load(), static_cast<int32_t>(thread));
    EXPECT_NE(ranOn, std::this_thread::get_id());
  }
}

TEST(RenderThreads, OneThreadMakesNoManagerAndRunsJobsOnTheCaller) {
  RenderThreads threads(1);
  EXPECT_EQ(threads.Manager(1), nullptr);
  EXPECT_EQ(render_test::CountTasksNamed("Render Thread 2"), 0u);
  std::atomic<int32_t> argument{-1};
  std::thread::id ranOn;
  const RenderJobHandle handle =
      threads.QueueJob(1, std::make_unique<RecordArgument>(argument, ranOn));
  // With no worker the job has already run inside QueueJob, so nothing is pending and ranOn can be
  // read without a wait.
  EXPECT_FALSE(handle.Pending());
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  // Must return even though there is no manager to wait for.
  threads.WaitAllThreadsIdle();
}

TEST(RenderThreads, CountsOutsideOneToFourAreTakenAsTheNearest) {
  EXPECT_EQ(RenderThreads(0).Count(), 1u);
  EXPECT_EQ(RenderThreads(9).Count(), 4u);
}

// Blocks its worker until released, so the test can see a job still queued.
class Gate final : public CThreadJob {
 public:
  explicit Gate(std::atomic<bool>& open, std::atomic<bool>& ran) : open_(open), ran_(ran) {}
  int32_t Run(int32_t) override {
    while (!open_.load()) std::this_thread::yield();
    ran_.store(true);
    return 0;
  }

 private:
  std::atomic<bool>& open_;
  std::atomic<bool>& ran_;
};

TEST(RenderThreads, TheSetRunsWhatIsQueuedThenEndsAndJoinsEveryWorker) {
  std::atomic<bool> open{false};
  std::atomic<bool> ran{false};
  {
    // The inner scope makes the destructor run before the checks below, which look at what it
    // leaves behind.
    RenderThreads threads(4);
    // The handle is dropped on purpose: a job runs whether or not somebody keeps its handle.
    threads.QueueJob(3, std::make_unique<Gate>(open, ran));
    EXPECT_EQ(render_test::CountTasksNamed("Render Thread 4"), 1u);
    // The gate must open before the scope ends; otherwise the destructor would wait for a job that
    // never finishes.
    open.store(true);
  }
  EXPECT_TRUE(ran.load()) << "a queued job runs before its worker ends";
  for (const char* name : {"Render Thread 2", "Render Thread 3", "Render Thread 4"})
    EXPECT_EQ(render_test::CountTasksNamed(name), 0u) << name << " outlived its set";
}

TEST(RenderThreads, WaitThreadIdleReturnsOnlyOnceEveryQueuedJobHasRun) {
  RenderThreads threads(2);
  std::atomic<bool> open{false};
  std::atomic<bool> ran{false};
  threads.QueueJob(1, std::make_unique<Gate>(open, ran));
  // Another thread opens the gate because this one is about to block in the wait, which cannot end
  // while the gate is shut.
  std::thread opener([&open] { open.store(true); });
  threads.WaitThreadIdle(1);
  EXPECT_TRUE(ran.load());
  opener.join();
  // Thread 0 has no worker, so this wait has to return straight away.
  threads.WaitThreadIdle(0);
}

// Has just what ScheduleSort uses from a list: Count, Sort and the sortJob handle. It also notes
// how often and on which thread it was sorted.
struct CountedList {
  uint32_t count = 0;
  std::atomic<int> sorts{0};
  std::thread::id sortedOn;
  RenderJobHandle sortJob;

  uint32_t Count() const { return count; }
  void Sort() {
    sortedOn = std::this_thread::get_id();
    ++sorts;
  }
};

TEST(RenderThreads, ListsOfFewerThanTwoItemsAreNeitherSortedNorQueued) {
  RenderThreads threads(4);
  // Covers both ways a sort can go: 0 sorts on the caller, 2 queues to a worker.
  for (const uint32_t thread : {0u, 2u}) {
    for (const uint32_t count : {0u, 1u}) {
      CountedList list;
      list.count = count;
      ScheduleSort(threads, thread, list);
      EXPECT_FALSE(list.sortJob.Pending()) << thread << " " << count;
      // Gives a job queued by mistake time to run, so it would show in the count, and keeps it
      // from outliving the list.
      threads.WaitAllThreadsIdle();
      EXPECT_EQ(list.sorts.load(), 0) << thread << " " << count;
    }
  }
}

TEST(RenderThreads, ThreadZeroSortsAtOnceAndAnyOtherOnItsOwnWorker) {
  RenderThreads threads(4);
  CountedList inline_;
  inline_.count = 2;
  ScheduleSort(threads, 0, inline_);
  EXPECT_EQ(inline_.sorts.load(), 1);
  EXPECT_FALSE(inline_.sortJob.Pending());
  EXPECT_EQ(inline_.sortedOn, std::this_thread::get_id());

  CountedList queued;
  queued.count = 5;
  ScheduleSort(threads, 2, queued);
  ASSERT_TRUE(queued.sortJob.Pending());
  EXPECT_EQ(queued.sortJob.thread, 2);
  // The worker writes sortedOn without a lock, so it may be read only after this wait.
  queued.sortJob.Wait();
  EXPECT_EQ(queued.sorts.load(), 1);
  EXPECT_NE(queued.sortedOn, std::this_thread::get_id());
}

}  // namespace
}  // namespace zrn
