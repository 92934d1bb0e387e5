#include "src/system/thread_manager.h"

#include <bit>
#include <utility>

#include "core/profiler/profiler.h"
#include "platform/sync.h"
#include "src/system/engine_log.h"
#include "src/system/spin_wait.h"

namespace zrn {
namespace {

constexpr uint32_t kSmallestCapacity = 4;

// True when the job with this sequence number has finished.
bool Finished(uint32_t read, uint32_t sequence) {
  return static_cast<int32_t>(read - sequence) > 0;
}

uint32_t RingCapacity(uint32_t requested) {
  return std::bit_ceil(requested < kSmallestCapacity ? kSmallestCapacity : requested);
}

}  // namespace

int32_t JobTicket::Wait() {
  CThreadManager* const waitingOn = std::exchange(manager, nullptr);
  if (waitingOn == nullptr) return 0;
  JobTicket ticket{sequence, waitingOn};
  const int32_t result = waitingOn->WaitFor(ticket);
  sequence = ticket.sequence;
  return result;
}

CThreadManager::CThreadManager(int32_t jobArgument, uint32_t capacity, uint32_t stackSize)
    : slots_(RingCapacity(capacity)),
      mask_(static_cast<uint32_t>(slots_.size()) - 1),
      jobArgument_(jobArgument),
      stackSize_(stackSize) {}

CThreadManager::~CThreadManager() {
  Stop();
}

template <typename Condition>
void CThreadManager::WaitForDone(std::atomic<uint32_t>& announcement, Condition done) {
  if (SpinUntil(done, &read_)) return;
  for (;;) {
    const uint32_t signal = doneSignal_.load();
    // Announced before the last look: the worker either sees the waiter or
    // the waiter sees what it waits for.
    ++announcement;
    const bool reached = done();
    if (!reached) platform::WaitOnWord(doneSignal_, signal);
    --announcement;
    if (reached) return;
  }
}

bool CThreadManager::HasRoomLocked() {
  const uint32_t limit = Capacity() - 2;
  const uint32_t written = write_.load(std::memory_order_relaxed);
  if (written - knownRead_ < limit) return true;
  // The worker's counter lives on a line the worker writes for every job:
  // it is read only when the copy from the last look says the ring is full.
  knownRead_ = read_.load();
  return written - knownRead_ < limit;
}

JobTicket CThreadManager::Enqueue(std::unique_ptr<CThreadJob> job) {
  ProfilerScope scope("THREAD_Enqueue", "zrn::CThreadManager::Enqueue");
  // A producer that found the ring full waits until a quarter of it is
  // free, and then fills it again while the worker still has work, instead
  // of taking turns with the worker one slot at a time.
  const auto refill = [this] { return write_.load() - read_.load() <= RefillLevel(); };
  std::unique_lock<std::mutex> lock(lock_);
  while (!HasRoomLocked()) {
    // Other producers and result readers go on meanwhile.
    lock.unlock();
    if (!SpinUntil(refill, &read_)) {
      for (;;) {
        const uint32_t signal = doneSignal_.load();
        // Asked for before the last look: the worker either sees the call
        // or the producer sees the room.
        roomWanted_.store(true);
        if (refill()) break;
        platform::WaitOnWord(doneSignal_, signal);
      }
    }
    lock.lock();
  }
  // Producers take slots one at a time under the lock; the worker sees a
  // slot only once the write counter has moved past it, after it is filled.
  const uint32_t sequence = write_.load(std::memory_order_relaxed);
  Slot& slot = SlotOf(sequence);
  std::unique_ptr<CThreadJob> previous = std::move(slot.job);
  slot.job = std::move(job);
  slot.sequence = sequence;
  slot.result = 0;
  slot.state.store(kQueued, std::memory_order_relaxed);
  write_.store(sequence + 1);
  // Only the first producer to find the worker asleep wakes it; those that
  // come before it runs again send nothing.
  const bool wakeWorker = workerSleeping_.load() && workerSleeping_.exchange(false);
  lock.unlock();
  if (wakeWorker) {
    ++workSignal_;
    platform::WakeOneOnWord(workSignal_);
  }
  return JobTicket{sequence, this};
}

int32_t CThreadManager::WaitFor(JobTicket& ticket) {
  if (ticket.manager == nullptr || ticket.sequence < 0) return 0;
  ProfilerScope scope("THREAD_WaitFor", "zrn::CThreadManager::WaitFor");
  const uint32_t sequence = static_cast<uint32_t>(ticket.sequence);
  WaitForDone(resultWaiters_, [&] { return Finished(read_.load(), sequence); });
  {
    // A slot's sequence changes only under the lock, when a producer takes it.
    const std::lock_guard<std::mutex> lock(lock_);
    const Slot& slot = SlotOf(sequence);
    if (slot.sequence == sequence && slot.state.load() == kDone) {
      ticket.sequence = -1;
      return slot.result;
    }
  }
  EngineLog(kLogWarning, kLogChannelEngine,
            "%s: the result of job %u is lost: its slot was taken by a later job before the "
            "result was read",
            GetThreadName(ThreadId()).c_str(), sequence);
  return -1;
}

void CThreadManager::WaitForIdle() {
  ProfilerScope scope("THREAD_WaitForIdle", "zrn::CThreadManager::WaitForIdle");
  WaitForDone(idleWaiters_, [this] { return read_.load() == write_.load(); });
}

void CThreadManager::Stop() {
  // A manager whose worker never started has nobody to run its jobs.
  if (ThreadId() == 0 || HasThreadEnded()) {
    CThread::Join();
    return;
  }
  WaitForIdle();
  stop_.store(true);
  ++workSignal_;
  platform::WakeOneOnWord(workSignal_);
  CThread::Join();
}

void CThreadManager::Run() {
  // The worker runs jobs without the lock: it alone moves the read counter
  // and marks slots done. Sleeping and waking go through two counters
  // (work and done signals), so that nobody waits for a lock to be woken.
  // The producers' counter lives on a line they write for every job: the
  // worker reads it again only once it has run what it saw last time.
  uint32_t next = read_.load(std::memory_order_relaxed);
  uint32_t written = write_.load();
  for (;;) {
    if (written == next) {
      const auto hasWork = [this, next, &written] {
        written = write_.load();
        return written != next || stop_.load();
      };
      // A producer that finds the worker awake sends no wake-up.
      if (!SpinUntil(hasWork, nullptr)) {
        for (;;) {
          const uint32_t signal = workSignal_.load();
          workerSleeping_.store(true);
          if (hasWork()) break;
          platform::WaitOnWord(workSignal_, signal);
        }
        workerSleeping_.store(false);
      }
      if (written == next) return;  // stopped, with nothing queued
    }
    Slot& slot = SlotOf(next);
    slot.state.store(kRunning, std::memory_order_relaxed);
    CThreadJob* const job = slot.job.get();
    slot.result = job != nullptr ? job->Run(jobArgument_) : 0;
    slot.state.store(kDone, std::memory_order_release);
    ++next;
    // Ordered before the looks at the waiters below: a waiter either is
    // seen here or sees the job finished.
    read_.store(next);
    const bool roomWanted = roomWanted_.load();
    const bool resultWaited = resultWaiters_.load() > 0;
    const bool idleWaited = idleWaiters_.load() > 0;
    if (!roomWanted && !resultWaited && !idleWaited) continue;
    written = write_.load();
    const uint32_t queued = written - next;
    // Producers waiting for room are called once a quarter of the ring is
    // free, and only once, so that the worker does not send a wake-up for
    // every job until they run.
    const bool callProducers = roomWanted && queued <= RefillLevel() && roomWanted_.exchange(false);
    if (callProducers || resultWaited || (queued == 0 && idleWaited)) {
      ++doneSignal_;
      platform::WakeAllOnWord(doneSignal_);
    }
  }
}

}  // namespace zrn
