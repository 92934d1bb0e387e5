#pragma once
// A job manager: one worker thread taking jobs from a fixed ring of slots.
// Producers on any thread enqueue jobs and may wait for a job's result; a
// full ring makes Enqueue wait. A finished slot keeps its job and result
// until a later Enqueue takes the slot again: a result not read by then is
// lost, and WaitFor answers -1 (with a warning naming the manager).

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "src/system/engine_thread.h"

namespace zrn {

class CThreadJob {
 public:
  virtual ~CThreadJob() = default;
  virtual int32_t Run(int32_t argument) = 0;
};

class CThreadManager;

// A job's sequence number (-1 once its result was taken) and its manager.
struct JobTicket {
  int64_t sequence = -1;
  CThreadManager* manager = nullptr;

  // Waits for the job (WaitFor) and forgets the manager.
  int32_t Wait();
};

class CThreadManager : public CThread {
 public:
  // The engine's managers: argument 0, 256 slots, 98,304 bytes of stack.
  static constexpr uint32_t kEngineCapacity = 256;
  static constexpr uint32_t kEngineStackSize = 98304;

  // The capacity is rounded up to a power of two, at least 4; at most
  // capacity - 2 jobs wait in the ring. Start the worker with Create.
  CThreadManager(int32_t jobArgument, uint32_t capacity, uint32_t stackSize);
  // Stops the worker after the queued jobs have run.
  ~CThreadManager() override;

  JobTicket Enqueue(std::unique_ptr<CThreadJob> job);
  // The job's result; 0 for a ticket without manager or already read; -1
  // when its slot was taken by a later job before the result was read.
  int32_t WaitFor(JobTicket& ticket);
  void WaitForIdle();
  // Runs what is queued, then ends the worker.
  void Stop();
  void Join() override { Stop(); }

  uint32_t Capacity() const { return static_cast<uint32_t>(slots_.size()); }
  uint32_t StackSize() const { return stackSize_; }

 protected:
  void Run() override;

 private:
  enum SlotState : int32_t { kEmpty = 0, kQueued = 1, kRunning = 2, kDone = 3 };
  // Each slot, and each counter that one side writes while the other reads
  // it, has a cache line of its own: the producer filling one slot and the
  // worker finishing another never take a line from each other.
  static constexpr size_t kCacheLine = 64;
  struct alignas(kCacheLine) Slot {
    // Set by the worker without the lock; the result is written before the
    // done state, and read only after it.
    std::atomic<SlotState> state{kEmpty};
    uint32_t sequence = 0;
    std::unique_ptr<CThreadJob> job;
    int32_t result = 0;
  };

  Slot& SlotOf(uint32_t sequence) { return slots_[sequence & mask_]; }
  // Whether a slot is free for the next job; called under the lock.
  bool HasRoomLocked();
  // How many jobs may wait when producers that found the ring full go on: a
  // quarter of the ring free, and always at least one slot.
  uint32_t RefillLevel() const { return std::min(Capacity() - Capacity() / 4, Capacity() - 3); }

  // Waits until the condition holds, sleeping on the done signal after a
  // short spin; the announcement counts the sleeper for the worker.
  template <typename Condition>
  void WaitForDone(std::atomic<uint32_t>& announcement, Condition done);

  std::vector<Slot> slots_;
  const uint32_t mask_;
  const int32_t jobArgument_;
  const uint32_t stackSize_;
  // Counters of jobs taken by producers (moved under the lock) and finished
  // by the worker (moved by it alone).
  alignas(kCacheLine) std::atomic<uint32_t> write_{0};
  alignas(kCacheLine) std::atomic<uint32_t> read_{0};
  alignas(kCacheLine) std::atomic<bool> stop_{false};
  // Wake-ups cost a system call: they are sent only to someone who said it
  // sleeps. The worker sleeps on the work signal, everyone else on the done
  // signal; each is a counter that its sender moves before waking.
  std::atomic<bool> workerSleeping_{false};
  std::atomic<uint32_t> workSignal_{0};
  alignas(kCacheLine) std::atomic<uint32_t> doneSignal_{0};
  // Those waiting for a result hear of every finished job, those waiting for
  // the ring to empty of the last one; producers waiting for room ask to be
  // called (once) when it is down to the refill level.
  std::atomic<uint32_t> resultWaiters_{0};
  std::atomic<uint32_t> idleWaiters_{0};
  std::atomic<bool> roomWanted_{false};
  // Producers take slots under it; result readers check a slot's job under it.
  alignas(kCacheLine) std::mutex lock_;
  // The read counter as producers last saw it (under the lock).
  uint32_t knownRead_ = 0;
};

}  // namespace zrn
