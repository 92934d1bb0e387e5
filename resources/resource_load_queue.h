#pragma once
// The resource manager's load queue and its loader thread. Any thread
// queues requests; the one loader thread takes them in key order, runs
// their DoLoad and moves them to the finished queue; the main thread's
// Update finishes them within a time budget while enough memory is free.
//
// Locks, taken in this order: the finished-queue lock, then the queue lock.
// The loader thread holds neither while DoLoad runs.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/sync.h"
#include "resources/load_resource.h"
#include "src/system/engine_thread.h"

namespace zrn {

class IResourceManager;
class ResourceRef;

// What the queue asks of its manager.
class LoadQueueOwner {
 public:
  // Frees at least the bytes where it can; the bytes freed.
  virtual uint64_t FlushBytes(uint64_t bytes) = 0;
  // The texture reload a detail change asked for, when one is pending.
  virtual void ReloadPendingTextures() = 0;
  // The frame counter, and its advance; the new resource frame.
  virtual uint32_t FrameCounter() const = 0;
  virtual uint32_t AdvanceFrame() = 0;
  // A loader thread's access of the resource database, without waiting.
  virtual void BeginDatabaseAccess() = 0;
  virtual void EndDatabaseAccess() = 0;

 protected:
  ~LoadQueueOwner() = default;
};

class ResourceLoadQueue {
 public:
  // Bytes available to resources, or false when they cannot be read.
  using MemoryReader = std::function<bool(uint64_t& available)>;

  static constexpr uint32_t kMaxFinishedBytes = 134217728;
  static constexpr const char* kThreadName = "Marrowin ResourceLoader";
  static constexpr uint32_t kThreadStackSize = 524288;

  // Reads the system's available memory unless given another reader.
  explicit ResourceLoadQueue(LoadQueueOwner& owner, MemoryReader memory = {});
  // Clear.
  ~ResourceLoadQueue();
  ResourceLoadQueue(const ResourceLoadQueue&) = delete;
  ResourceLoadQueue& operator=(const ResourceLoadQueue&) = delete;

  // False when the thread could not start; requests then wait until the
  // queue is destroyed.
  bool StartThread();
  // Sets the stop flag, clears the pause counter, wakes the thread and
  // waits for it to end.
  void StopThread();
  bool ThreadRunning() const;
  // Stops the thread and deletes every request still queued, pending ones
  // first.
  void Clear();

  void QueueLoad(std::unique_ptr<LoadResource> request);
  // Takes the target's request out of whichever queue holds it and deletes
  // it; one the loader thread is running is deleted by the thread when its
  // DoLoad returns.
  void CancelLoad(ResourceRef& target);
  void PauseLoading() { pause_.fetch_add(1, std::memory_order_acq_rel); }
  void ResumeLoading() { pause_.fetch_sub(1, std::memory_order_acq_rel); }

  // The main thread's step: start in performance-timer ticks, budget in
  // milliseconds. Finishes at least one request when one is finished and
  // memory allows.
  void Update(int64_t start, double budgetMs);
  void LockFinishedQueue() { finishedLock_.lock(); }
  void UnlockFinishedQueue() { finishedLock_.unlock(); }

  // Set where the engine runs with a small memory budget: lower thresholds.
  void SetSmallMemoryBudget(bool small) { smallBudget_.store(small, std::memory_order_relaxed); }

  // The queue key of a request: smaller loads earlier.
  static int64_t QueueKey(uint32_t frame, uint32_t lastUsedFrame, int32_t priority, uint32_t locationKey);

  uint32_t PendingObjectLoads() const { return pendingObjects_.load(std::memory_order_acquire); }
  uint32_t PendingTextureLoads() const { return pendingTextures_.load(std::memory_order_acquire); }
  uint32_t FinishedBytes() const { return finishedBytes_.load(std::memory_order_acquire); }
  uint32_t PendingQueueCount() const;
  uint32_t FinishedQueueCount() const;
  // The texture requests in both queues.
  uint32_t QueuedTextureRequests() const;
  int32_t PauseCount() const { return pause_.load(std::memory_order_acquire); }

 private:
  struct List {
    LoadResource* head = nullptr;
    LoadResource* tail = nullptr;
    uint32_t count = 0;
    void InsertBefore(LoadResource& request, LoadResource* before);
    void Append(LoadResource& request) { InsertBefore(request, nullptr); }
    void Unlink(LoadResource& request);
  };
  class LoaderThread final : public CThread {
   public:
    explicit LoaderThread(ResourceLoadQueue& queue) : queue_(queue) {}
    ~LoaderThread() override { Join(); }

   protected:
    void Run() override { queue_.RunLoader(); }

   private:
    ResourceLoadQueue& queue_;
  };

  void RunLoader();
  // Takes the next request's count from the semaphore, spinning briefly first.
  void WaitForRequest();
  void InsertPending(LoadResource& request);
  void CountDone(const LoadResource& request);
  // Available memory against the thresholds: the bytes to flush, 0 when
  // enough is free.
  uint64_t Shortfall(uint64_t available) const;

  LoadQueueOwner& owner_;
  MemoryReader memory_;
  // Recursive: a Finish may lock the finished queue through the manager.
  std::recursive_mutex finishedLock_;
  mutable std::mutex queueLock_;
  platform::Semaphore semaphore_{0, 65536};
  // Releases of the semaphore, and the counts the loader thread took (its
  // own, read by it alone): while they differ a request is waiting.
  std::atomic<uint32_t> releases_{0};
  uint32_t takes_ = 0;
  List pending_;
  List finished_;
  std::atomic<int32_t> pause_{0};
  std::atomic<int32_t> stop_{0};
  std::atomic<uint32_t> finishedBytes_{0};
  std::atomic<uint32_t> pendingObjects_{0};
  std::atomic<uint32_t> pendingTextures_{0};
  std::atomic<uint32_t> queuedTextures_{0};
  std::atomic<bool> smallBudget_{false};
  // Guards starting and stopping; held by nothing else.
  mutable std::mutex threadLock_;
  std::unique_ptr<LoaderThread> thread_;
};

}  // namespace zrn
