/*
 * Drives the job manager with real worker threads and a job that holds its worker until it is
 * opened or cancelled. Tests can thus pin a job in the queued, running or finished state before
 * they act on it. State changes made by the workers are awaited by polling with a deadline, while
 * the results of Cancel and Stop are checked straight after the call, because both are expected to
 * have finished their work on return. Reading thread names from /proc ties the first test to
 * Linux.
 */
#include "sound/jobs/audio_job_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

namespace {

using Sound::Internal::Threading::AudioJob;
using Sound::Internal::Threading::AudioJobManager;
using Sound::Internal::Threading::JobCancelling;
using Sound::Internal::Threading::JobDone;
using Sound::Internal::Threading::JobQueued;
using Sound::Internal::Threading::JobRunning;

// Runs until released or cancelled; counts its runs.
class GateJob : public AudioJob {
 public:
  bool Process() override {
    runs.fetch_add(1);
    // The IsCancelled check is what lets a cancelled job end while its gate is still shut; without
    // it the worker would stay in this loop.
    while (!open.load() && !IsCancelled())
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    returned.store(true);
    return true;
  }
  const char* GetName() const override { return "GateJob"; }

  std::atomic<bool> open{false};
  std::atomic<bool> returned{false};
  std::atomic<int> runs{0};
};

template <class Condition>
bool WaitFor(Condition condition) {
  // The steady clock is not moved by changes to the system time. The deadline turns a hang into a
  // failed expectation.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// One entry for each live thread of the process. A multiset keeps equal names apart, so a second
// manager's workers raise the count instead of vanishing into the first one's.
std::multiset<std::string> ThreadNames() {
  std::multiset<std::string> names;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    names.insert(name);
  }
  return names;
}

TEST(AudioJobManager, TwoNamedWorkersRunFromStartToStop) {
  // The process's own manager may run beside this one.
  const std::multiset<std::string> before = ThreadNames();
  AudioJobManager manager;
  manager.Start();
  const std::multiset<std::string> running = ThreadNames();
  EXPECT_EQ(running.count("AudioJob#2"), before.count("AudioJob#2") + 1);
  EXPECT_EQ(running.count("AudioJob#3"), before.count("AudioJob#3") + 1);
  Ref<GateJob> job = new GateJob();
  job->open = true;
  ASSERT_TRUE(manager.Submit(job.Get()));
  EXPECT_TRUE(WaitFor([&] { return job->IsDone(); }));
  manager.Stop();
  EXPECT_TRUE(manager.IsStopped());
  const std::multiset<std::string> after = ThreadNames();
  EXPECT_EQ(after.count("AudioJob#2"), before.count("AudioJob#2"));
  EXPECT_EQ(after.count("AudioJob#3"), before.count("AudioJob#3"));
}

TEST(AudioJobManager, ACancelledQueuedJobNeverRuns) {
  AudioJobManager manager;
  manager.Start();
  Ref<GateJob> busy[2] = {new GateJob(), new GateJob()};
  for (const Ref<GateJob>& job : busy) ASSERT_TRUE(manager.Submit(job.Get()));
  // Both workers must be inside Process before the third job is submitted; otherwise a free worker
  // could take it and there would be nothing left in the queue to cancel.
  ASSERT_TRUE(WaitFor([&] { return busy[0]->runs == 1 && busy[1]->runs == 1; }));
  Ref<GateJob> waiting = new GateJob();
  // Opened in advance, so that if it did run it would return at once and show up in runs rather
  // than block a worker.
  waiting->open = true;
  ASSERT_TRUE(manager.Submit(waiting.Get()));
  EXPECT_TRUE(manager.Cancel(waiting.Get()));
  EXPECT_EQ(manager.QueuedCount(), 0);
  for (const Ref<GateJob>& job : busy) job->open = true;
  ASSERT_TRUE(WaitFor([&] { return busy[0]->IsDone() && busy[1]->IsDone(); }));
  // Once the workers have stopped, a late start is ruled out, so a run count of 0 is final.
  manager.Stop();
  EXPECT_EQ(waiting->runs, 0);
  EXPECT_EQ(waiting->GetState(), JobQueued);
  // Only the creator's reference is left.
  EXPECT_EQ(waiting->RefCounter(), 1);
}

TEST(AudioJobManager, CancellingARunningJobReturnsOnceItEnded) {
  AudioJobManager manager;
  manager.Start();
  Ref<GateJob> job = new GateJob();
  ASSERT_TRUE(manager.Submit(job.Get()));
  ASSERT_TRUE(WaitFor([&] { return job->GetState() == JobRunning; }));
  EXPECT_TRUE(manager.Cancel(job.Get()));
  // The gate was left shut, so only the cancel can have ended the job. There is no waiting here:
  // returned must already be true when Cancel comes back. The state stays at JobCancelling and
  // does not move on to JobDone.
  EXPECT_TRUE(job->returned);
  EXPECT_EQ(job->GetState(), JobCancelling);
  // Cancelling again, or a finished job, answers at once.
  EXPECT_TRUE(manager.Cancel(job.Get()));
  Ref<GateJob> finished = new GateJob();
  finished->open = true;
  ASSERT_TRUE(manager.Submit(finished.Get()));
  ASSERT_TRUE(WaitFor([&] { return finished->IsDone(); }));
  EXPECT_TRUE(manager.Cancel(finished.Get()));
  EXPECT_EQ(finished->GetState(), JobDone);
}

TEST(AudioJobManager, NullNeverSubmittedAndStoppedAreRefused) {
  AudioJobManager manager;
  manager.Start();
  Ref<GateJob> never = new GateJob();
  EXPECT_FALSE(manager.Cancel(nullptr));
  EXPECT_FALSE(manager.Cancel(never.Get()));
  EXPECT_FALSE(manager.Submit(nullptr));
  manager.Stop();
  // The same job could have been queued before Stop; it is the stopped manager that refuses it,
  // not the job.
  EXPECT_FALSE(manager.Submit(never.Get()));
  EXPECT_EQ(never->runs, 0);
}

TEST(AudioJobManager, LoadJobsBeyondTheQueueCapAreRefused) {
  AudioJobManager manager;  // not started: everything stays queued
  AutoArray<Ref<GateJob>> jobs;
  for (int i = 0; i < AudioJobManager::kMaxQueuedLoads; ++i) {
    jobs.Add(Ref<GateJob>(new GateJob()));
    // The second argument marks a load job, the kind the cap applies to. Filling exactly
    // kMaxQueuedLoads slots makes the next load the first to be refused.
    ASSERT_TRUE(manager.Submit(jobs[i].Get(), true));
  }
  Ref<GateJob> more = new GateJob();
  EXPECT_FALSE(manager.Submit(more.Get(), true));
  // Prune and destroy jobs are always queued.
  EXPECT_TRUE(manager.Submit(more.Get()));
  EXPECT_EQ(manager.QueuedCount(), AudioJobManager::kMaxQueuedLoads + 1);
  // Stopping empties the queue even though no worker was started, and drops the manager's
  // references, so only the test's own Ref to the last job remains.
  manager.Stop();
  EXPECT_EQ(manager.QueuedCount(), 0);
  EXPECT_EQ(more->RefCounter(), 1);
}

}  // namespace
