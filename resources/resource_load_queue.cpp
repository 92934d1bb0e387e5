#include "resources/resource_load_queue.h"

#include <algorithm>
#include <vector>

#include "core/clock.h"
#include "platform/memory_status.h"
#include "platform/thread.h"
#include "resources/resource_manager.h"
#include "resources/resource_object.h"
#include "src/system/engine_log.h"
#include "src/system/log_print.h"

namespace zrn {
namespace {

// Free memory below the threshold flushes resources down to the target.
constexpr uint64_t kSmallThreshold = 8388608;
constexpr uint64_t kSmallTarget = 14680064;
constexpr uint64_t kThreshold = 18874368;
constexpr uint64_t kTarget = 25165824;
// A loader thread facing too much finished data waits at most this often.
constexpr int kFinishedBytesWaits = 499;
// Pauses the loader thread spins for its next request before it sleeps
// (some tens of microseconds), and how often it looks in between.
constexpr int kNextRequestSpins = 2048;
constexpr int kNextRequestSpinsPerLook = 32;

void PauseForNextRequest() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

bool ReadAvailableSystemMemory(uint64_t& available) {
  platform::SystemMemoryStatus status;
  if (!platform::ReadSystemMemoryStatus(status)) return false;
  available = status.availablePhysical;
  return true;
}

// Reading the system's figure reads /proc, which costs more than a frame's
// few finished loads: while memory is plentiful the last figure serves for a
// short while; near the thresholds every Update reads it again.
class SystemMemoryEveryFewMs {
 public:
  bool operator()(uint64_t& available) {
    const int64_t now = GetPerformanceTicks();
    const int64_t maxAge = PerformanceFrequency() / 1000 * kReuseMs;
    if (!known_ || available_ < kPlentiful || now - readAt_ >= maxAge || now < readAt_) {
      known_ = ReadAvailableSystemMemory(available_);
      readAt_ = now;
      if (!known_) return false;
    }
    available = available_;
    return true;
  }

 private:
  static constexpr int64_t kReuseMs = 50;
  static constexpr uint64_t kPlentiful = 4 * kTarget;
  bool known_ = false;
  uint64_t available_ = 0;
  int64_t readAt_ = 0;
};

}  // namespace

// ---- lists -------------------------------------------------------------------------------

void ResourceLoadQueue::List::InsertBefore(LoadResource& request, LoadResource* before) {
  request.next_ = before;
  request.previous_ = before != nullptr ? before->previous_ : tail;
  if (request.previous_ != nullptr) request.previous_->next_ = &request; else head = &request;
  if (before != nullptr) before->previous_ = &request; else tail = &request;
  ++count;
}

void ResourceLoadQueue::List::Unlink(LoadResource& request) {
  if (request.previous_ != nullptr) request.previous_->next_ = request.next_; else head = request.next_;
  if (request.next_ != nullptr) request.next_->previous_ = request.previous_; else tail = request.previous_;
  request.next_ = request.previous_ = nullptr;
  --count;
}

// ---- queue -------------------------------------------------------------------------------

ResourceLoadQueue::ResourceLoadQueue(LoadQueueOwner& owner, MemoryReader memory)
    : owner_(owner), memory_(memory ? std::move(memory) : MemoryReader(SystemMemoryEveryFewMs())) {}

ResourceLoadQueue::~ResourceLoadQueue() { Clear(); }

void ResourceLoadQueue::Clear() {
  StopThread();
  // Deleted outside the locks: a request's last release of its target
  // takes the manager's cache lock.
  std::vector<LoadResource*> dropped;
  {
    const std::lock_guard<std::recursive_mutex> finished(finishedLock_);
    const std::lock_guard<std::mutex> queue(queueLock_);
    for (List* list : {&pending_, &finished_}) {
      while (LoadResource* const request = list->head) {
        list->Unlink(*request);
        if (request->place_ == LoadResource::Place::kFinished)
          finishedBytes_.fetch_sub(request->storedDataSize_, std::memory_order_acq_rel);
        request->place_ = LoadResource::Place::kNone;
        CountDone(*request);
        dropped.push_back(request);
      }
    }
  }
  for (LoadResource* const request : dropped) delete request;
}

bool ResourceLoadQueue::StartThread() {
  const std::lock_guard<std::mutex> hold(threadLock_);
  if (thread_ != nullptr && !thread_->HasThreadEnded()) return true;
  thread_.reset();
  stop_.store(0, std::memory_order_release);
  auto thread = std::make_unique<LoaderThread>(*this);
  if (!thread->Create(-1, kThreadName, kThreadStackSize, 0)) return false;
  thread_ = std::move(thread);
  return true;
}

void ResourceLoadQueue::StopThread() {
  const std::lock_guard<std::mutex> hold(threadLock_);
  if (thread_ == nullptr) return;
  stop_.store(1, std::memory_order_release);
  pause_.store(0, std::memory_order_release);
  releases_.fetch_add(1, std::memory_order_release);
  semaphore_.Release(1);
  thread_->Join();
  thread_.reset();
}

bool ResourceLoadQueue::ThreadRunning() const {
  const std::lock_guard<std::mutex> hold(threadLock_);
  return thread_ != nullptr && !thread_->HasThreadEnded();
}

int64_t ResourceLoadQueue::QueueKey(uint32_t frame, uint32_t lastUsedFrame, int32_t priority, uint32_t locationKey) {
  const int64_t age = std::min<int64_t>(static_cast<uint32_t>(frame - lastUsedFrame), 32767);
  const int64_t clamped = std::clamp(priority, -1000, 1000);
  return ((32767 - age) * 4096 + (1000 - clamped)) * (int64_t{1} << 35) + locationKey;
}

void ResourceLoadQueue::InsertPending(LoadResource& request) {
  const int64_t key = request.queueKey_;
  if (pending_.head == nullptr || pending_.head->queueKey_ >= key) {
    pending_.InsertBefore(request, pending_.head);
  } else if (key < pending_.tail->queueKey_) {
    LoadResource* before = pending_.head;
    while (before->queueKey_ <= key) before = before->next_;
    pending_.InsertBefore(request, before);
  } else {
    pending_.Append(request);
  }
}

void ResourceLoadQueue::QueueLoad(std::unique_ptr<LoadResource> owned) {
  if (owned == nullptr) return;
  LoadResource& request = *owned.release();
  {
    const std::lock_guard<std::mutex> queue(queueLock_);
    switch (request.Kind()) {
      case LoadRequestKind::kObject: pendingObjects_.fetch_add(1, std::memory_order_acq_rel); break;
      case LoadRequestKind::kTexture:
        pendingTextures_.fetch_add(1, std::memory_order_acq_rel);
        queuedTextures_.fetch_add(1, std::memory_order_acq_rel);
        break;
      case LoadRequestKind::kOther: break;
    }
    request.queueKey_ = QueueKey(owner_.FrameCounter(), request.Target().LastUsedFrame(), request.Priority(),
                                 request.FileLocationKey());
    request.place_ = LoadResource::Place::kPending;
    InsertPending(request);
  }
  releases_.fetch_add(1, std::memory_order_release);
  semaphore_.Release(1);
}

void ResourceLoadQueue::CountDone(const LoadResource& request) {
  switch (request.Kind()) {
    case LoadRequestKind::kObject: pendingObjects_.fetch_sub(1, std::memory_order_acq_rel); break;
    case LoadRequestKind::kTexture:
      pendingTextures_.fetch_sub(1, std::memory_order_acq_rel);
      queuedTextures_.fetch_sub(1, std::memory_order_acq_rel);
      break;
    case LoadRequestKind::kOther: break;
  }
}

void ResourceLoadQueue::CancelLoad(ResourceRef& target) {
  std::unique_lock<std::recursive_mutex> finished(finishedLock_);
  std::unique_lock<std::mutex> queue(queueLock_);
  LoadResource* const request = target.PendingLoad();
  if (request == nullptr || request->cancelled_.load(std::memory_order_relaxed)) return;
  switch (request->place_) {
    case LoadResource::Place::kFinished:
      finished_.Unlink(*request);
      finishedBytes_.fetch_sub(request->storedDataSize_, std::memory_order_acq_rel);
      break;
    case LoadResource::Place::kPending: pending_.Unlink(*request); break;
    case LoadResource::Place::kRunning:
      // DoLoad still uses it: the loader thread deletes it when it returns.
      request->cancelled_.store(true, std::memory_order_release);
      target.SetPendingLoad(nullptr);
      CountDone(*request);
      return;
    case LoadResource::Place::kNone: return;
  }
  request->place_ = LoadResource::Place::kNone;
  CountDone(*request);
  queue.unlock();
  finished.unlock();
  // Never read by this request: the target's id no longer holds the handle.
  target.SetFileId(-1);
  delete request;
}

void ResourceLoadQueue::WaitForRequest() {
  // Loads come in bursts a few microseconds apart (an anim set instance
  // queues each of its clips): a short spin finds the next one without the
  // sleep and the wake-up call, which cost the queueing thread more than
  // the load costs this one.
  // The spin reads the count of releases, not the semaphore, whose lock the
  // queueing thread would then wait for.
  for (int spins = kNextRequestSpinsPerLook; spins <= kNextRequestSpins; spins += kNextRequestSpinsPerLook) {
    if (releases_.load(std::memory_order_acquire) != takes_ && semaphore_.TryWait()) {
      ++takes_;
      return;
    }
    for (int pause = 0; pause < kNextRequestSpinsPerLook; ++pause) PauseForNextRequest();
  }
  semaphore_.Wait();
  ++takes_;
}

void ResourceLoadQueue::RunLoader() {
  for (;;) {
    WaitForRequest();
    while (pause_.load(std::memory_order_acquire) > 0) platform::SleepMs(1);
    if (stop_.load(std::memory_order_acquire) != 0) return;
    for (int wait = 0; wait < kFinishedBytesWaits && finishedBytes_.load(std::memory_order_acquire) > kMaxFinishedBytes;
         ++wait) {
      platform::SleepMs(10);
      if (stop_.load(std::memory_order_acquire) != 0) return;
    }
    LoadResource* request = nullptr;
    {
      const std::lock_guard<std::mutex> queue(queueLock_);
      request = pending_.head;
      if (request == nullptr) continue;
      pending_.Unlink(*request);
      request->place_ = LoadResource::Place::kRunning;
    }
    owner_.BeginDatabaseAccess();
    if (!request->DoLoad() && !request->cancelled_.load(std::memory_order_acquire))
      EngineLog(kLogError, kResourceLogChannel, "Failed to load '%s'", request->Name());
    owner_.EndDatabaseAccess();
    {
      const std::lock_guard<std::recursive_mutex> finished(finishedLock_);
      std::unique_lock<std::mutex> queue(queueLock_);
      if (request->cancelled_.load(std::memory_order_acquire)) {
        queue.unlock();
        delete request;
      } else {
        request->storedDataSize_ = request->DataSize();
        finishedBytes_.fetch_add(request->storedDataSize_, std::memory_order_acq_rel);
        request->place_ = LoadResource::Place::kFinished;
        finished_.Append(*request);
      }
    }
    if (stop_.load(std::memory_order_acquire) != 0) return;
  }
}

uint64_t ResourceLoadQueue::Shortfall(uint64_t available) const {
  const bool small = smallBudget_.load(std::memory_order_relaxed);
  const uint64_t threshold = small ? kSmallThreshold : kThreshold;
  const uint64_t target = small ? kSmallTarget : kTarget;
  return available < threshold ? target - available : 0;
}

void ResourceLoadQueue::Update(int64_t start, double budgetMs) {
  // The system's figure is read at most once a frame; what a flush frees
  // counts as available afterwards.
  uint64_t available = 0;
  const bool known = memory_(available);
  if (known)
    if (const uint64_t shortfall = Shortfall(available); shortfall != 0) available += owner_.FlushBytes(shortfall);
  const std::lock_guard<std::recursive_mutex> finished(finishedLock_);
  owner_.ReloadPendingTextures();
  const uint32_t frame = owner_.AdvanceFrame();
  const double budgetTicks = budgetMs * 0.001 * static_cast<double>(PerformanceFrequency());
  while (LoadResource* const request = finished_.head) {
    if (known)
      if (const uint64_t shortfall = Shortfall(available); shortfall != 0) {
        owner_.FlushBytes(shortfall);
        return;
      }
    request->Finish();
    // The file is read: the target's id no longer holds its handle.
    request->Target().SetFileId(-1);
    request->Target().SetLastUsedFrame(frame);
    {
      const std::lock_guard<std::mutex> queue(queueLock_);
      finished_.Unlink(*request);
      request->place_ = LoadResource::Place::kNone;
    }
    finishedBytes_.fetch_sub(request->storedDataSize_, std::memory_order_acq_rel);
    CountDone(*request);
    delete request;
    if (static_cast<double>(GetPerformanceTicks() - start) > budgetTicks) return;
  }
}

uint32_t ResourceLoadQueue::PendingQueueCount() const {
  const std::lock_guard<std::mutex> queue(queueLock_);
  return pending_.count;
}

uint32_t ResourceLoadQueue::FinishedQueueCount() const {
  // The finished list changes under the queue lock too.
  const std::lock_guard<std::mutex> queue(queueLock_);
  return finished_.count;
}

uint32_t ResourceLoadQueue::QueuedTextureRequests() const {
  return queuedTextures_.load(std::memory_order_acquire);
}

}  // namespace zrn
