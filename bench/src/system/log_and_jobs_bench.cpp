// Engine logging, job managers and stopwatches beside their standard peers:
// LogPrint of a short line to a file against fprintf + fflush, a job
// manager's latency and throughput against a mutex + condition-variable
// queue with one worker, and a stopwatch push/pop against two clock_gettime
// calls.
#include <benchmark/benchmark.h>
#include <time.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "src/system/engine_log_outputs.h"
#include "src/system/log_file.h"
#include "src/system/log_print.h"
#include "src/system/stopwatch.h"
#include "src/system/thread_manager.h"

namespace {

std::string BenchFile(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

void BM_LogPrintShortLineToFile(benchmark::State& state) {
  const std::string path = BenchFile("vorn-bench-error.log");
  // A log left by an interrupted run would be appended to, so it is removed before the LogFile is
  // made.
  std::filesystem::remove(path);
  // Without a file system the first opening fails and the plain path is
  // opened for appending from then on.
  zrn::LogFile error(path, zrn::kLogFileAppend);
  // Writing nothing here makes that failed first opening happen before the timed loop, so the loop
  // sees only the settled append path.
  error.Write("");
  zrn::LogFile unused;
  // The error log takes the second slot, and the other three share one LogFile that has no path.
  // The outputs hold pointers to these locals, so all of them must outlive the installation.
  zrn::EngineLogOutputs outputs(zrn::EngineLogFiles{&unused, &error, &unused, &unused});
  zrn::SetEngineLogOutputs(&outputs);
  int line = 0;
  for (auto _ : state) {
    zrn::LogPrint(zrn::kLogWarning, zrn::kLogChannelEngine, "short line %d", ++line);
  }
  // The engine is detached before the function returns, because the installed pointer refers to a
  // local that is about to be destroyed.
  zrn::SetEngineLogOutputs(nullptr);
  std::filesystem::remove(path);
}
BENCHMARK(BM_LogPrintShortLineToFile);

void BM_FprintfFflushShortLine(benchmark::State& state) {
  const std::string path = BenchFile("vorn-bench-fprintf.log");
  std::FILE* file = std::fopen(path.c_str(), "a");
  int line = 0;
  for (auto _ : state) {
    // The fixed numbers print the prefix 07:08:09:0012, so formatting a time is part of the cost
    // but reading a clock is not.
    std::fprintf(file, "%02d:%02d:%02d:%04dshort line %d\n", 7, 8, 9, 12, ++line);
    // Without the flush, stdio would gather many lines into one write, and the loop would mostly
    // measure formatting.
    std::fflush(file);
  }
  std::fclose(file);
  std::filesystem::remove(path);
}
BENCHMARK(BM_FprintfFflushShortLine);

class EmptyJob final : public zrn::CThreadJob {
 public:
  int32_t Run(int32_t argument) override { return argument; }
};

// The peer: a mutex + condition-variable queue with one worker.
class PlainQueue {
 public:
  PlainQueue() : worker_([this] { Work(); }) {}
  // The flag is set under the mutex so that the worker cannot miss it between testing its
  // condition and going to sleep. Jobs still queued are run before the join returns, since Work
  // leaves only on an empty queue.
  ~PlainQueue() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    work_.notify_one();
    worker_.join();
  }
  // Returns a count that serves as a ticket: one worker runs jobs in push order, so the third job
  // is done once finished_ reaches 3. The counter changes outside the lock, so a single thread
  // must do the pushing.
  uint64_t Push(std::function<int()> job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    work_.notify_one();
    return ++pushed_;
  }
  void WaitFor(uint64_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return finished_ >= count; });
  }

 private:
  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      work_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
      // Waking with an empty queue can only mean that stop_ is set.
      if (jobs_.empty()) return;
      std::function<int()> job = std::move(jobs_.front());
      jobs_.pop_front();
      // The job runs unlocked, so pushes can go on meanwhile. It was moved out and its slot popped
      // first, which leaves the deque free to change.
      lock.unlock();
      benchmark::DoNotOptimize(job());
      lock.lock();
      ++finished_;
      done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;
  std::deque<std::function<int()>> jobs_;
  uint64_t pushed_ = 0;
  uint64_t finished_ = 0;
  bool stop_ = false;
  // Declared last so that the thread starts after the mutex, the conditions, the queue and the
  // flags it uses have been constructed.
  std::thread worker_;
};

void BM_JobManagerLatency(benchmark::State& state) {
  zrn::CThreadManager manager(0, zrn::CThreadManager::kEngineCapacity,
                              zrn::CThreadManager::kEngineStackSize);
  manager.Create(1, "Bench JobManager", zrn::CThreadManager::kEngineStackSize, 2);
  for (auto _ : state) {
    // One job is in flight at a time, so this measures a full round trip, including the allocation
    // of the job.
    zrn::JobTicket ticket = manager.Enqueue(std::make_unique<EmptyJob>());
    benchmark::DoNotOptimize(manager.WaitFor(ticket));
  }
}
BENCHMARK(BM_JobManagerLatency);

void BM_PlainQueueLatency(benchmark::State& state) {
  PlainQueue queue;
  for (auto _ : state) queue.WaitFor(queue.Push([] { return 0; }));
}
BENCHMARK(BM_PlainQueueLatency);

constexpr int kThroughputJobs = 100000;

void BM_JobManagerThroughput(benchmark::State& state) {
  zrn::CThreadManager manager(0, zrn::CThreadManager::kEngineCapacity,
                              zrn::CThreadManager::kEngineStackSize);
  manager.Create(1, "Bench JobManager", zrn::CThreadManager::kEngineStackSize, 2);
  for (auto _ : state) {
    for (int i = 0; i < kThroughputJobs; ++i) manager.Enqueue(std::make_unique<EmptyJob>());
    // The tickets of the batch are dropped, and waiting for idle stands in for waiting on each
    // one.
    manager.WaitForIdle();
  }
  state.SetItemsProcessed(state.iterations() * kThroughputJobs);
}
BENCHMARK(BM_JobManagerThroughput)->Unit(benchmark::kMillisecond);

void BM_PlainQueueThroughput(benchmark::State& state) {
  PlainQueue queue;
  for (auto _ : state) {
    uint64_t last = 0;
    for (int i = 0; i < kThroughputJobs; ++i) last = queue.Push([] { return 0; });
    // The last ticket covers the whole batch. Counts run on between iterations, so the second one
    // waits for 200000.
    queue.WaitFor(last);
  }
  state.SetItemsProcessed(state.iterations() * kThroughputJobs);
}
BENCHMARK(BM_PlainQueueThroughput)->Unit(benchmark::kMillisecond);

void BM_StopwatchPushPop(benchmark::State& state) {
  for (auto _ : state) {
    zrn::PushTimer();
    benchmark::DoNotOptimize(zrn::PopTimerTicks(false));
  }
}
BENCHMARK(BM_StopwatchPushPop);

void BM_TwoClockGettime(benchmark::State& state) {
  for (auto _ : state) {
    timespec start{};
    timespec end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    clock_gettime(CLOCK_MONOTONIC, &end);
    // Seconds are scaled before the nanoseconds are subtracted, so a crossing of the second works
    // out: from 1 s 999999900 ns to 2 s 100 ns gives 1000000000 + 100 - 999999900 = 200.
    benchmark::DoNotOptimize((end.tv_sec - start.tv_sec) * 1000000000 + end.tv_nsec -
                             start.tv_nsec);
  }
}
BENCHMARK(BM_TwoClockGettime);

}  // namespace
