/*
 * Measures what it costs to hand work to the job manager, first with jobs that do nothing, then
 * with many small arithmetic jobs set against a plain loop doing the same sums. The batches go
 * through one shared manager as arrays of job pointers, while the jobs themselves stay in vectors
 * owned by the benchmark. Each arithmetic job carries its own input and output, so jobs share no
 * data.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "core/jobs/job_manager.h"
#include "core/jobs/micro_job.h"

namespace {

class EmptyJob : public IMicroJob {
 public:
  void Execute(void*, int) override {}
};

// A small piece of arithmetic, the size of a cheap draw-list task.
class TinyJob : public IMicroJob {
 public:
  void Execute(void*, int) override { result = Work(seed); }
  static uint64_t Work(uint64_t value) {
    // Each round needs the value of the one before, so the 64 steps run in sequence; unsigned
    // overflow simply wraps modulo 2^64.
    for (int i = 0; i < 64; ++i) value = value * 6364136223846793005ull + 1442695040888963407ull;
    return value;
  }
  uint64_t seed = 0;
  uint64_t result = 0;
};

// Both statics are set up on the first call only, the manager before its Init, so later callers
// reuse the same workers. The comma makes the flag true whatever Init does.
JobManager& BenchManager() {
  static JobManager manager;
  static const bool initialised = (manager.Init(4), true);
  (void)initialised;
  return manager;
}

// The cost of one batch: waking the workers, splitting, and waiting for them.
void BM_MicroBatchOverheadEmptyJobs(benchmark::State& state) {
  std::vector<EmptyJob> jobs(state.range(0));
  std::vector<IMicroJob*> pointers;
  // The vector has its full size already, so these pointers stay valid.
  for (auto& job : jobs) pointers.push_back(&job);
  JobManager& manager = BenchManager();
  for (auto _ : state) manager.ProcessMicroJobs(pointers.data(), static_cast<int32_t>(pointers.size()));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MicroBatchOverheadEmptyJobs)->Arg(2)->Arg(16)->Arg(256);

constexpr int kTinyJobs = 100000;

void BM_TinyJobsInOneBatch(benchmark::State& state) {
  std::vector<TinyJob> jobs(kTinyJobs);
  std::vector<IMicroJob*> pointers;
  for (size_t i = 0; i < jobs.size(); ++i) {
    jobs[i].seed = i;
    pointers.push_back(&jobs[i]);
  }
  JobManager& manager = BenchManager();
  for (auto _ : state) {
    manager.ProcessMicroJobs(pointers.data(), kTinyJobs);
    benchmark::DoNotOptimize(jobs.back().result);
  }
  state.SetItemsProcessed(state.iterations() * kTinyJobs);
}
// Much of the work may run on other threads, which the calling thread's CPU time would miss, so
// wall time is used here and in the serial loop.
BENCHMARK(BM_TinyJobsInOneBatch)->UseRealTime();

void BM_TinyJobsSerialLoop(benchmark::State& state) {
  std::vector<uint64_t> results(kTinyJobs);
  for (auto _ : state) {
    // Uses the same seeds as the batch, 0 to 99999, so both sides do equal arithmetic.
    for (int i = 0; i < kTinyJobs; ++i) results[i] = TinyJob::Work(static_cast<uint64_t>(i));
    benchmark::DoNotOptimize(results.back());
  }
  state.SetItemsProcessed(state.iterations() * kTinyJobs);
}
BENCHMARK(BM_TinyJobsSerialLoop)->UseRealTime();

}  // namespace
