#include "src/system/thread_manager.h"

#include <bit>
#include <thread>
#include <utility>

#include "core/profiler/profiler.h"
#include "src/system/engine_log.h"

namespace zrn {
namespace {

constexpr uint32_t kSmallestCapacity = 4;

// About as long as a sleep and a wake-up cost; only worth it when another
// processor can make progress meanwhile.
constexpr int kSpinRounds = 500;

int SpinRounds() {
  static const int rounds = std::thread::hardware_concurrency() > 1 ? kSpinRounds : 0;
  return rounds;
}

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
bool CThreadManager::SpinUntil(Condition condition) const {
  // No pause instruction between the looks: under a hypervisor a loop of
  // them can hand the processor away, which costs more than the wait.
  for (int round = SpinRounds(); round > 0; --round) {
    if (condition()) return true;
  }
  return condition();
}

template <typename Condition>
void CThreadManager::WaitForDone(std::atomic<uint32_t>& announcement, Condition done) {
  if (SpinUntil(done)) return;
  for (;;) {
    const uint32_t signal = doneSignal_.load();
    // Announced before the last look: the worker either sees the waiter or
    // the waiter sees what it waits for.
    ++announcement;
    const bool reached = done();
    if (!reached) doneSignal_.wait(signal);
    --announcement;
    if (reached) return;
  }
}

JobTicket CThreadManager::Enqueue(std::unique_ptr<CThreadJob> job) {
  ProfilerScope scope("THREAD_Enqueue", "zrn::CThreadManager::Enqueue");
  const uint32_t capacity = Capacity();
  const auto hasRoom = [this, capacity] { return write_.load() - read_.load() < capacity - 2; };
  // A producer that found the ring full waits until a quarter of it is
  // free, and then fills it again while the worker still has work, instead
  // of taking turns with the worker one slot at a time.
  const auto refill = [this] { return write_.load() - read_.load() <= RefillLevel(); };
  std::unique_lock<std::mutex> lock(lock_);
  while (!hasRoom()) {
    // Other producers and result readers go on meanwhile.
    lock.unlock();
    if (!SpinUntil(refill)) {
      for (;;) {
        const uint32_t signal = doneSignal_.load();
        // Asked for before the last look: the worker either sees the call
        // or the producer sees the room.
        roomWanted_.store(true);
        if (refill()) break;
        doneSignal_.wait(signal);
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
    workSignal_.notify_one();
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
  workSignal_.notify_one();
  CThread::Join();
}

void CThreadManager::Run() {
  // The worker runs jobs without the lock: it alone moves the read counter
  // and marks slots done. Sleeping and waking go through two counters
  // (work and done signals), so that nobody waits for a lock to be woken.
  for (;;) {
    const uint32_t next = read_.load(std::memory_order_relaxed);
    const auto hasWork = [this, next] { return stop_.load() || write_.load() != next; };
    // A producer that finds the worker awake sends no wake-up.
    if (!SpinUntil(hasWork)) {
      for (;;) {
        const uint32_t signal = workSignal_.load();
        workerSleeping_.store(true);
        if (hasWork()) break;
        workSignal_.wait(signal);
      }
      workerSleeping_.store(false);
    }
    if (write_.load() == next) return;  // stopped, with nothing queued
    Slot& slot = SlotOf(next);
    slot.state.store(kRunning, std::memory_order_relaxed);
    CThreadJob* const job = slot.job.get();
    slot.result = job != nullptr ? job->Run(jobArgument_) : 0;
    slot.state.store(kDone);
    read_.store(next + 1);
    const uint32_t queued = write_.load() - (next + 1);
    // Producers waiting for room are called once a quarter of the ring is
    // free, and only once, so that the worker does not send a wake-up for
    // every job until they run.
    const bool callProducers =
        queued <= RefillLevel() && roomWanted_.load() && roomWanted_.exchange(false);
    if (callProducers || resultWaiters_.load() > 0 || (queued == 0 && idleWaiters_.load() > 0)) {
      ++doneSignal_;
      doneSignal_.notify_all();
    }
  }
}

}  // namespace zrn
