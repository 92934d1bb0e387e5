#pragma once
// A job manager: one worker thread taking jobs from a fixed ring of slots.
// Producers on any thread enqueue jobs and may wait for a job's result; a
// full ring makes Enqueue wait. A finished slot keeps its job and result
// until a later Enqueue takes the slot again: a result not read by then is
// lost, and WaitFor answers -1 (with a warning naming the manager).

#include <condition_variable>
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
  struct Slot {
    SlotState state = kEmpty;
    uint32_t sequence = 0;
    std::unique_ptr<CThreadJob> job;
    int32_t result = 0;
  };

  Slot& SlotOf(uint32_t sequence) { return slots_[sequence & mask_]; }

  std::vector<Slot> slots_;
  const uint32_t mask_;
  const int32_t jobArgument_;
  const uint32_t stackSize_;
  // Counters of jobs taken by producers and finished by the worker; they
  // and the slots change under the lock.
  uint32_t write_ = 0;
  uint32_t read_ = 0;
  bool stop_ = false;
  // Wake-ups cost a system call: they are sent only to someone who sleeps.
  bool workerSleeping_ = false;
  // Those waiting for a result (or for the ring to empty) hear of every
  // finished job; producers waiting for room only once the ring is half
  // empty, so that a producer running ahead is not woken for every job.
  uint32_t resultWaiters_ = 0;
  uint32_t roomWaiters_ = 0;
  std::mutex lock_;
  // Signalled when a job finishes and someone waits for one.
  std::condition_variable done_;
  // Signalled when a job is queued or the worker is told to stop.
  std::condition_variable work_;
};

}  // namespace zrn
