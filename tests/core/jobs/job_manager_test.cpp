/*
 * Exercises both kinds of work a JobManager takes: micro-job batches, which the caller works
 * through together with worker threads, and queued jobs, which job threads pick by priority.
 * Micro-job tests pass an array of raw pointers to ProcessMicroJobs and check what the jobs
 * recorded once it returns. Queued-job tests occupy the single job thread with a TestJob whose
 * body blocks, queue others behind it, and then release or cancel it. WaitUntil bounds those
 * waits, so a missing event shows up as a failed check.
 */
#include "core/jobs/job_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/jobs/job_queue.h"
#include "core/jobs/micro_batch.h"
#include "core/jobs/micro_job.h"
#include "core/jobs/queued_job.h"
#include "platform/thread.h"

namespace {

using Clock = std::chrono::steady_clock;

// Spins until the condition holds or two seconds have passed.
template <typename Condition>
bool WaitUntil(Condition condition) {
  const auto deadline = Clock::now() + std::chrono::seconds(2);
  // The condition is tested before the deadline, so one that holds counts as met even if this
  // thread was held up past the two seconds.
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// Threads

TEST(JobManagerThreads, ProcessorCountDecidesTheThreadsAndTheirNames) {
  struct Case {
    int cpus;
    int threads;
  };
  for (const Case c : {Case{1, 0}, Case{4, 2}, Case{31, 29}}) {
    // Created anew in each pass: thread names are looked up across the process, so the threads of
    // one manager must be gone before the next is counted.
    JobManager manager;
    manager.Init(c.cpus);
    EXPECT_EQ(manager.MicroJobThreadCount(), c.threads) << c.cpus;
    EXPECT_EQ(manager.JobThreadCount(), c.threads) << c.cpus;
    for (int i = 1; i <= c.threads; ++i) {
      EXPECT_TRUE(platform::FindThreadByName("MJob#" + std::to_string(i)).has_value()) << i;
      EXPECT_TRUE(platform::FindThreadByName("Job#" + std::to_string(i)).has_value()) << i;
    }
    // Names count from 1 without gaps, so the absence of the next number shows that no extra
    // thread was started.
    EXPECT_FALSE(platform::FindThreadByName("MJob#" + std::to_string(c.threads + 1)).has_value());
    EXPECT_FALSE(platform::FindThreadByName("Job#" + std::to_string(c.threads + 1)).has_value());
  }
  EXPECT_FALSE(platform::FindThreadByName("MJob#1").has_value()) << "threads end with their manager";
}

TEST(JobManagerThreads, SecondInitCreatesNoMoreThreads) {
  JobManager manager;
  manager.Init(4);
  // Eight processors would give six threads; the count stays at the two from the first call.
  manager.Init(8);
  EXPECT_EQ(manager.MicroJobThreadCount(), 2);
}

TEST(JobManagerThreads, JoinThreadsEndsEveryThreadForGood) {
  JobManager manager;
  manager.Init(4);
  manager.JoinThreads();
  EXPECT_EQ(manager.MicroJobThreadCount(), 0);
  EXPECT_EQ(manager.JobThreadCount(), 0);
  EXPECT_FALSE(platform::FindThreadByName("Job#1").has_value());
  EXPECT_FALSE(platform::FindThreadByName("MJob#1").has_value());
  manager.Init(4);
  EXPECT_EQ(manager.JobThreadCount(), 0) << "no thread starts after the shutdown";
}

// Micro-job batches

class RecordingJob : public IMicroJob {
 public:
  void Execute(void* context, int workerIndex) override {
    EXPECT_EQ(context, nullptr);
    runs.fetch_add(1);
    worker.store(workerIndex);
    thread.store(platform::CurrentThreadId());
  }
  // The results are atomic because worker threads write them. Atomics cannot be copied or moved,
  // so a vector of these jobs is created at its final size and never grows.
  std::atomic<int> runs{0};
  std::atomic<int> worker{-1};
  std::atomic<platform::ThreadId> thread{0};
};

// The pointers do not own the jobs and are valid only while the vector is neither resized nor
// destroyed.
std::vector<IMicroJob*> Pointers(std::vector<RecordingJob>& jobs) {
  std::vector<IMicroJob*> pointers;
  for (auto& job : jobs) pointers.push_back(&job);
  return pointers;
}

TEST(MicroBatchSplit, RangesAreContiguousWithTheRemainderUpFront) {
  struct Case {
    int count;
    int participants;
    std::vector<MicroRangeBounds> ranges;
  };
  // The end of a range is exclusive. 10 jobs for 3 participants give 3 each and one left over,
  // which goes to the first: 4, 3, 3. With 2 jobs the third range is empty, {2, 2}.
  const Case cases[] = {
      {10, 3, {{0, 4}, {4, 7}, {7, 10}}},
      {2, 3, {{0, 1}, {1, 2}, {2, 2}}},
      {9, 3, {{0, 3}, {3, 6}, {6, 9}}},
      {5, 1, {{0, 5}}},
  };
  for (const Case& c : cases) {
    MicroRangeBounds ranges[MicroBatch::kMaxParticipants];
    SplitMicroBatch(c.count, c.participants, ranges);
    for (int i = 0; i < c.participants; ++i) {
      EXPECT_EQ(ranges[i].start, c.ranges[i].start) << c.count << "/" << c.participants << " range " << i;
      EXPECT_EQ(ranges[i].end, c.ranges[i].end) << c.count << "/" << c.participants << " range " << i;
    }
  }
}

// Jobs 0, 4 and 7 begin the three ranges of a 10-job batch on two workers;
// each waits until all three have started, so each must be run by the
// participant whose range it begins.
class RendezvousJob : public IMicroJob {
 public:
  explicit RendezvousJob(std::atomic<int>* arrived) : arrived_(arrived) {}
  void Execute(void*, int workerIndex) override {
    worker = workerIndex;
    if (arrived_ == nullptr) return;
    arrived_->fetch_add(1);
    // A participant that waits here cannot begin another of the three jobs, so all three meet only
    // if three different participants run them. Otherwise the wait times out and metAll stays
    // false.
    metAll = WaitUntil([this] { return arrived_->load() >= 3; });
  }
  // A plain int is enough: one participant writes it, and the test reads it after the batch has
  // returned.
  int worker = -1;
  bool metAll = false;

 private:
  std::atomic<int>* arrived_;
};

TEST(MicroJobs, EachParticipantStartsOnItsOwnRangeOfFourThreeThree) {
  JobManager manager;
  manager.Init(4);
  ASSERT_EQ(manager.MicroJobThreadCount(), 2);
  std::atomic<int> arrived{0};
  std::vector<RendezvousJob> jobs;
  for (int i = 0; i < 10; ++i) jobs.emplace_back(i == 0 || i == 4 || i == 7 ? &arrived : nullptr);
  // Collected only after the vector has stopped growing, since growth can move the jobs and leave
  // earlier pointers dangling.
  std::vector<IMicroJob*> pointers;
  for (auto& job : jobs) pointers.push_back(&job);

  manager.ProcessMicroJobs(pointers.data(), 10);

  // The caller takes part as index 0, and the two worker threads are 1 and 2.
  EXPECT_EQ(jobs[0].worker, 0);
  EXPECT_EQ(jobs[4].worker, 1);
  EXPECT_EQ(jobs[7].worker, 2);
  EXPECT_TRUE(jobs[0].metAll && jobs[4].metAll && jobs[7].metAll);
}

TEST(MicroJobs, EveryJobRunsExactlyOnceOverManyRandomBatches) {
  JobManager manager;
  manager.Init(4);
  // The fixed seed repeats the same batch sizes on each run. Sizes start at 0, so empty batches
  // are covered too.
  std::mt19937 random(12345);
  for (int batch = 0; batch < 300; ++batch) {
    std::vector<RecordingJob> jobs(std::uniform_int_distribution<int>(0, 64)(random));
    auto pointers = Pointers(jobs);
    manager.ProcessMicroJobs(pointers.data(), static_cast<int32_t>(pointers.size()));
    for (size_t i = 0; i < jobs.size(); ++i) {
      // Checked right after the call, so this also requires that ProcessMicroJobs does not return
      // before the last job has run.
      ASSERT_EQ(jobs[i].runs.load(), 1) << "batch " << batch << " job " << i;
      ASSERT_GE(jobs[i].worker.load(), 0);
      ASSERT_LE(jobs[i].worker.load(), 2);
    }
  }
}

TEST(MicroJobs, SmallBatchesAndNoWorkersRunOnTheCaller) {
  struct Case {
    int cpus;
    int jobs;
  };
  // In the first case two workers exist but there is a single job; in the second there are ten
  // jobs and no worker. Both must run on the calling thread with index 0.
  for (const Case c : {Case{4, 1}, Case{1, 10}}) {
    JobManager manager;
    manager.Init(c.cpus);
    std::vector<RecordingJob> jobs(c.jobs);
    auto pointers = Pointers(jobs);
    manager.ProcessMicroJobs(pointers.data(), c.jobs);
    for (const auto& job : jobs) {
      EXPECT_EQ(job.runs.load(), 1);
      EXPECT_EQ(job.worker.load(), 0);
      EXPECT_EQ(job.thread.load(), platform::CurrentThreadId());
    }
  }
}

// A micro-job that starts a batch of its own must not corrupt the outer one.
class NestingJob : public IMicroJob {
 public:
  NestingJob(JobManager& manager) : manager_(manager), inner_(4) {}
  void Execute(void*, int) override {
    auto pointers = Pointers(inner_);
    manager_.ProcessMicroJobs(pointers.data(), static_cast<int32_t>(pointers.size()));
  }
  JobManager& manager_;
  // Each outer job has its own four inner jobs, so outer jobs running at the same time share none,
  // and each of the 24 inner jobs must be run once.
  std::vector<RecordingJob> inner_;
};

TEST(MicroJobs, BatchStartedFromAMicroJobRunsOnItsCaller) {
  JobManager manager;
  manager.Init(4);
  std::vector<NestingJob> jobs;
  jobs.reserve(6);
  for (int i = 0; i < 6; ++i) jobs.emplace_back(manager);
  std::vector<IMicroJob*> pointers;
  for (auto& job : jobs) pointers.push_back(&job);
  manager.ProcessMicroJobs(pointers.data(), 6);
  for (const auto& job : jobs) {
    for (const auto& inner : job.inner_) EXPECT_EQ(inner.runs.load(), 1);
  }
}

// Job queue

class TestJob : public QueuedJob {
 public:
  // The body's result decides how the job ends in these tests: true leads to kFinished, and false
  // after a cancel request leads to kCancelled.
  TestJob(int32_t priority, std::function<bool(TestJob&)> body) : QueuedJob(priority), body_(std::move(body)) {}
  bool Run() override {
    // Set before the body runs, so a test can wait for the start of a job whose body is still
    // blocking.
    ran.store(true);
    return body_(*this);
  }
  std::atomic<bool> ran{false};

 private:
  std::function<bool(TestJob&)> body_;
};

TEST(JobQueue, PopsTheSmallestPriorityFirst) {
  const std::vector<std::vector<int32_t>> orders = {
      {5, 1, 4, 2, 3}, {1, 2, 3}, {3, 2, 1}, {7, 7, 0, 7, -2}, {}};
  for (const auto& order : orders) {
    // The queue is given raw pointers, so the jobs are kept here and outlive it.
    std::vector<std::unique_ptr<TestJob>> jobs;
    JobQueue queue;
    for (const int32_t priority : order) {
      jobs.push_back(std::make_unique<TestJob>(priority, [](TestJob&) { return true; }));
      queue.Push(jobs.back().get());
    }
    std::vector<int32_t> popped;
    while (QueuedJob* job = queue.Pop()) popped.push_back(job->Priority());
    std::vector<int32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    // Only priorities are compared, so {7, 7, 0, 7, -2} must come out as -2, 0, 7, 7, 7, while the
    // order among the three equal jobs is left open. For the empty order the first Pop already
    // returns null.
    EXPECT_EQ(popped, sorted);
    EXPECT_TRUE(queue.Empty());
  }
}

TEST(JobThreads, RunQueuedJobsBySmallestPriority) {
  JobManager manager;
  // Three processors give exactly one job thread, so jobs run one after another and their order
  // can be checked.
  manager.Init(3);
  ASSERT_EQ(manager.JobThreadCount(), 1);

  std::atomic<bool> gateOpen{false};
  // Keeps the only thread busy until all five jobs are queued. Without it the job with priority 5,
  // queued first, could start before the others arrive.
  TestJob gate(0, [&](TestJob& self) {
    EXPECT_EQ(self.CurrentState(), QueuedJob::kRunning);
    // The index counts from 0, unlike the thread names, and goes back to -1 once the job has
    // ended.
    EXPECT_EQ(self.ThreadIndex(), 0);
    return WaitUntil([&] { return gateOpen.load(); });
  });
  manager.QueueJob(gate);
  ASSERT_TRUE(WaitUntil([&] { return gate.ran.load(); }));

  std::mutex orderMutex;
  std::vector<int32_t> order;
  std::vector<std::unique_ptr<TestJob>> jobs;
  for (const int32_t priority : {5, 1, 4, 2, 3}) {
    jobs.push_back(std::make_unique<TestJob>(priority, [&](TestJob& self) {
      std::lock_guard lock(orderMutex);
      order.push_back(self.Priority());
      return true;
    }));
    manager.QueueJob(*jobs.back());
    EXPECT_EQ(jobs.back()->CurrentState(), QueuedJob::kQueued);
  }
  gateOpen.store(true);
  // Waits for the final state rather than for the length of the list: a job is finished only after
  // its body has returned, so by then each has added its priority.
  ASSERT_TRUE(WaitUntil([&] {
    return std::all_of(jobs.begin(), jobs.end(),
                       [](const auto& job) { return job->CurrentState() == QueuedJob::kFinished; });
  }));
  EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(gate.CurrentState(), QueuedJob::kFinished);
  EXPECT_EQ(gate.ThreadIndex(), -1);
}

TEST(JobThreads, StopThreadsCancelsQueuedJobsAndWaitsForTheRunningOne) {
  JobManager manager;
  manager.Init(3);
  std::atomic<bool> sawCancel{false};
  TestJob running(0, [&](TestJob& self) {
    // The body ends early only when it sees the cancel request, so sawCancel shows that
    // StopThreads sent one to a job already running.
    sawCancel = WaitUntil([&] { return self.PendingRequest() == QueuedJob::kCancelRequest; });
    return false;
  });
  manager.QueueJob(running);
  // The job must have started before the others are queued and the threads stopped; otherwise it
  // could be cancelled in the queue and its body would never run.
  ASSERT_TRUE(WaitUntil([&] { return running.ran.load(); }));
  TestJob queuedA(1, [](TestJob&) { return true; });
  TestJob queuedB(2, [](TestJob&) { return true; });
  manager.QueueJob(queuedA);
  manager.QueueJob(queuedB);

  manager.StopThreads();

  EXPECT_TRUE(sawCancel.load());
  EXPECT_EQ(running.CurrentState(), QueuedJob::kCancelled) << "StopThreads returned before the job ended";
  // The request is cleared once the job has ended.
  EXPECT_EQ(running.PendingRequest(), QueuedJob::kNoRequest);
  for (const TestJob* job : {&queuedA, &queuedB}) {
    EXPECT_EQ(job->CurrentState(), QueuedJob::kCancelled);
    // Jobs still in the queue are cancelled without their bodies being run.
    EXPECT_FALSE(job->ran.load());
  }
  // With nothing running it returns at once, and the threads still take work.
  manager.StopThreads();
  TestJob later(0, [](TestJob&) { return true; });
  manager.QueueJob(later);
  EXPECT_TRUE(WaitUntil([&] { return later.CurrentState() == QueuedJob::kFinished; }));
}

TEST(JobThreads, DestroyingTheManagerCancelsWhatIsLeft) {
  // Both jobs are declared outside the block because the manager's destructor still changes their
  // state, and the checks read it afterwards.
  TestJob running(0, [](TestJob& self) {
    // The result is negated: seeing the request returns false and the job ends as kCancelled,
    // while a timeout returns true and fails the state check below.
    return !WaitUntil([&] { return self.PendingRequest() == QueuedJob::kCancelRequest; });
  });
  TestJob queued(1, [](TestJob&) { return true; });
  {
    JobManager manager;
    manager.Init(3);
    manager.QueueJob(running);
    ASSERT_TRUE(WaitUntil([&] { return running.ran.load(); }));
    manager.QueueJob(queued);
  }
  EXPECT_EQ(running.CurrentState(), QueuedJob::kCancelled);
  EXPECT_EQ(queued.CurrentState(), QueuedJob::kCancelled);
  EXPECT_FALSE(queued.ran.load());
}

}  // namespace
