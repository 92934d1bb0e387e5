#pragma once
// The render pipeline's threads: thread 0 is whoever calls Render, threads
// 1 to n - 1 are job managers started with the pipeline, each sorting its
// own item store, thread 1 also drawing the frame.
//
// The managers are stopped and joined when the set goes (with the
// pipeline, before the renderer they draw with): a worker never outlives
// the objects its jobs use, and a stopping process has no thread left
// behind. A job queued on thread 0, or on a thread whose worker could not
// start, runs at once on the caller.

#include <array>
#include <cstdint>
#include <memory>

#include "src/system/thread_manager.h"

namespace zrn {

// The job a list is waiting for: the thread it was queued on (-1: none)
// and its ticket.
struct RenderJobHandle {
  int32_t thread = -1;
  JobTicket ticket;

  bool Pending() const { return thread >= 0; }
  // Blocks until the job has run, then forgets it.
  void Wait();
};

class RenderThreads {
 public:
  static constexpr uint32_t kMaxThreads = 4;
  static constexpr uint32_t kRingSlots = 256;
  static constexpr uint32_t kStackSize = 0x20000;
  static constexpr int32_t kPriority = 2;

  // The count is taken as 1 to kMaxThreads; the managers start at once,
  // named "Render Thread 2" and on (a manager's number is its index + 1).
  explicit RenderThreads(uint32_t count);
  ~RenderThreads();
  RenderThreads(const RenderThreads&) = delete;
  RenderThreads& operator=(const RenderThreads&) = delete;

  uint32_t Count() const { return count_; }
  // Null for thread 0, a thread out of range or one that never started.
  CThreadManager* Manager(uint32_t thread) const;

  RenderJobHandle QueueJob(uint32_t thread, std::unique_ptr<CThreadJob> job);
  // Returns once the thread's ring is empty: every job queued on it before
  // has run. Nothing to wait for on thread 0.
  void WaitThreadIdle(uint32_t thread);
  void WaitAllThreadsIdle();
  // Runs what is queued, then ends and joins every worker; jobs queued
  // after it run on the caller.
  void Stop();

 private:
  uint32_t count_;
  std::array<std::unique_ptr<CThreadManager>, kMaxThreads> managers_;
};

// The job that sorts one item list on its render thread.
template <typename List>
class SortMeshItemSet final : public CThreadJob {
 public:
  explicit SortMeshItemSet(List& list) : list_(list) {}
  int32_t Run(int32_t) override {
    list_.Sort();
    return 0;
  }

 private:
  List& list_;
};

// A list of fewer than 2 items is left as it is; thread 0 sorts at once,
// any other queues the sort on its own manager and keeps the handle in the
// list (List: Count(), Sort() and a RenderJobHandle sortJob).
template <typename List>
void ScheduleSort(RenderThreads& threads, uint32_t thread, List& list) {
  if (list.Count() < 2) return;
  if (thread == 0 || threads.Manager(thread) == nullptr) {
    list.Sort();
    return;
  }
  list.sortJob = threads.QueueJob(thread, std::make_unique<SortMeshItemSet<List>>(list));
}

}  // namespace zrn
