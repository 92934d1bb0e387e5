#include "src/system/thread_manager.h"

#include <bit>
#include <utility>

#include "core/profiler/profiler.h"
#include "src/system/engine_log.h"

namespace zrn {
namespace {

constexpr uint32_t kSmallestCapacity = 4;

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

JobTicket CThreadManager::Enqueue(std::unique_ptr<CThreadJob> job) {
  ProfilerScope scope("THREAD_Enqueue", "zrn::CThreadManager::Enqueue");
  const uint32_t capacity = Capacity();
  std::unique_ptr<CThreadJob> previous;
  uint32_t sequence = 0;
  {
    std::unique_lock<std::mutex> lock(lock_);
    while (write_ - read_ >= capacity - 2) {
      ++roomWaiters_;
      done_.wait(lock);
      --roomWaiters_;
    }
    sequence = write_++;
    Slot& slot = SlotOf(sequence);
    previous = std::move(slot.job);
    slot.job = std::move(job);
    slot.sequence = sequence;
    slot.result = 0;
    slot.state = kQueued;
    if (workerSleeping_) work_.notify_one();
  }
  return JobTicket{sequence, this};
}

int32_t CThreadManager::WaitFor(JobTicket& ticket) {
  if (ticket.manager == nullptr || ticket.sequence < 0) return 0;
  ProfilerScope scope("THREAD_WaitFor", "zrn::CThreadManager::WaitFor");
  const uint32_t sequence = static_cast<uint32_t>(ticket.sequence);
  std::unique_lock<std::mutex> lock(lock_);
  for (;;) {
    const Slot& slot = SlotOf(sequence);
    if (slot.sequence != sequence) break;
    if (slot.state == kDone) {
      ticket.sequence = -1;
      return slot.result;
    }
    ++resultWaiters_;
    done_.wait(lock);
    --resultWaiters_;
  }
  lock.unlock();
  EngineLog(kLogWarning, kLogChannelEngine,
            "%s: the result of job %u is lost: its slot was taken by a later job before the "
            "result was read",
            GetThreadName(ThreadId()).c_str(), sequence);
  return -1;
}

void CThreadManager::WaitForIdle() {
  ProfilerScope scope("THREAD_WaitForIdle", "zrn::CThreadManager::WaitForIdle");
  std::unique_lock<std::mutex> lock(lock_);
  while (write_ != read_) {
    ++resultWaiters_;
    done_.wait(lock);
    --resultWaiters_;
  }
}

void CThreadManager::Stop() {
  // A manager whose worker never started has nobody to run its jobs.
  if (ThreadId() == 0 || HasThreadEnded()) {
    CThread::Join();
    return;
  }
  WaitForIdle();
  {
    std::lock_guard<std::mutex> lock(lock_);
    stop_ = true;
    work_.notify_one();
  }
  CThread::Join();
}

void CThreadManager::Run() {
  std::unique_lock<std::mutex> lock(lock_);
  for (;;) {
    while (!stop_ && read_ == write_) {
      workerSleeping_ = true;
      work_.wait(lock);
      workerSleeping_ = false;
    }
    if (stop_) return;
    // The slot cannot be taken again before read_ moves past it.
    Slot& slot = SlotOf(read_);
    slot.state = kRunning;
    CThreadJob* const job = slot.job.get();
    lock.unlock();
    const int32_t result = job != nullptr ? job->Run(jobArgument_) : 0;
    lock.lock();
    slot.result = result;
    slot.state = kDone;
    ++read_;
    if (resultWaiters_ > 0 || (roomWaiters_ > 0 && write_ - read_ <= Capacity() / 2)) {
      done_.notify_all();
    }
  }
}

}  // namespace zrn
