#pragma once
// Hands a frame's queued instance updates to the job threads in batches.
// Batch k is the own of the thread that ran it last frame (k % n's before
// any did): every frame the same instances, queued in the same order, go
// to the same thread, whose caches hold their particles (moving an
// instance's particles to another processor's cache costs more than its
// step), and a batch a thread took from a slower one stays with it. Each job thread runs one update job that takes its own
// batches in order and, once none of its own is there, the others' from
// the back: a thread that wakes late, or runs slower than the others,
// leaves the end of its share to them instead of holding up the flush. The
// main thread queues one job per thread a frame, not one per batch. A job
// that finds nothing to take for a short while gives its thread back; the
// next batch queues a new one.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "src/base_world/bounds.h"
#include "src/system/thread_manager.h"

namespace zrn {

class BaseWorld;
class Entity;
class ParticleEffectInstance;
struct ParticleWind;

// Asks for a cache line that this thread is about to write. A plain
// prefetch brings a line another processor holds as a shared copy, and the
// store then waits for the other copy to be invalidated; the write
// prefetch takes the line over at once. Processors without it ignore it,
// and like any prefetch it never faults, not even on a null pointer.
inline void PrefetchForWriting(const void* line) {
#if defined(__x86_64__)
  asm volatile("prefetchw (%0)" : : "r"(line));
#else
  __builtin_prefetch(line, 1, 3);
#endif
}

// What the update of one instance reads: the values taken when it was
// queued. Two whole cache lines, which the main thread writes past its own
// caches (StoreOrder).
struct alignas(64) ParticleUpdateOrder {
  // Read by collisions only, which never run as jobs.
  Entity* entity = nullptr;
  // The particle system's pending list keeps it until the flush.
  ParticleEffectInstance* instance = nullptr;
  float dt = 0;
  uint32_t flags = 0;
  Matrix4 transform = kIdentityMatrix4;
  Vector3 addedVelocity;
  Bounds entityBounds;
  // The entity's position at the instance's previous update.
  Vector3 previousPosition;
};
static_assert(sizeof(ParticleUpdateOrder) == 128 && std::is_trivially_copyable_v<ParticleUpdateOrder>);

// Copies the order into its place in a batch. Streamed: the stores go
// around the main thread's caches straight to memory, so that they neither
// wait for the lines the job threads read last frame (each store would
// first take its line back from that processor's cache, and a frame's
// orders are thousands of lines) nor push the instances and entities the
// main thread touches again at the flush out of its own caches. The
// thread sanitizer sees a plain copy.
inline void StoreOrder(ParticleUpdateOrder& place, const ParticleUpdateOrder& order, bool streamed) {
#if defined(__SSE2__) && !defined(__SANITIZE_THREAD__)
  if (streamed) {
    const auto* const from = reinterpret_cast<const __m128i*>(&order);
    auto* const to = reinterpret_cast<__m128i*>(&place);
#pragma GCC unroll 8
    for (size_t i = 0; i < sizeof order / sizeof(__m128i); ++i) _mm_stream_si128(to + i, _mm_load_si128(from + i));
    return;
  }
#endif
  (void)streamed;
  place = order;
}

// Makes streamed stores visible to other threads before the stores after
// it (the hand-over of their batch).
inline void FinishStreamedStores() {
#if defined(__SSE2__) && !defined(__SANITIZE_THREAD__)
  _mm_sfence();
#endif
}

// The updates of up to kCapacity instances, run one after another: a job
// for each instance would cost the main thread more to queue than a job
// thread takes to run it.
struct ParticleUpdateBatch {
  static constexpr uint32_t kCapacity = 16;
  // True once the batch is full.
  bool Add(const ParticleUpdateOrder& order, bool streamed) {
    StoreOrder(orders[count++], order, streamed);
    return count == kCapacity;
  }
  // Updates the instances and keeps each one's result for the flush.
  void Run();

  std::array<ParticleUpdateOrder, kCapacity> orders{};
  // The world of every order of the batch and the particle system's copy
  // of its wind for this frame (never the world's own).
  BaseWorld* world = nullptr;
  const ParticleWind* wind = nullptr;
  // Non-zero: every emitter of the order's instance finished.
  std::array<uint8_t, kCapacity> finished{};
  uint32_t count = 0;
  // Set once the batch has run.
  std::atomic<uint32_t> done{0};
  // Set by the job that takes the batch (by exchange). On the line the job
  // reads and writes anyway: a separate array of marks moved between the
  // job threads at every take.
  std::atomic<uint8_t> taken{0};
};

// Where the update jobs run: the engine's job managers. Without any, a
// batch runs at once on the calling thread.
class ParticleJobQueue {
 public:
  void SetManagers(std::vector<CThreadManager*> managers) { managers_ = std::move(managers); }
  size_t ThreadCount() const { return managers_.size(); }
  // To the managers in turn.
  void Enqueue(std::unique_ptr<CThreadJob> job) { EnqueueOn(next_++ % managers_.size(), std::move(job)); }
  void EnqueueOn(size_t manager, std::unique_ptr<CThreadJob> job);
  // Returns when no job is queued or running.
  void WaitIdle();
  // The next job goes to the first manager again.
  void Restart() { next_ = 0; }

 private:
  std::vector<CThreadManager*> managers_;
  size_t next_ = 0;
};

class ParticleUpdateFeed {
 public:
  // Threads beyond this many are not used.
  static constexpr size_t kMaxThreads = 8;
  static constexpr uint8_t kNoOwner = 0xFF;

  explicit ParticleUpdateFeed(ParticleJobQueue& jobs) : jobs_(jobs) {}
  // Waits until no update job is queued or running.
  ~ParticleUpdateFeed();
  ParticleUpdateFeed(const ParticleUpdateFeed&) = delete;
  ParticleUpdateFeed& operator=(const ParticleUpdateFeed&) = delete;

  // --- the main thread ---
  // Adds the order to the batch being filled (the first of a frame opens
  // the frame); true once that batch is full. The batch being filled must
  // be of the same world and wind (Fits).
  bool Add(BaseWorld* world, const ParticleWind* wind, const ParticleUpdateOrder& order) {
    if (filling_ == nullptr) Open(world, wind);
    return filling_->Add(order, streamed_);
  }
  bool HasFilling() const { return filling_ != nullptr; }
  // Whether an order of this world and wind may join the batch being
  // filled (or a new one).
  bool Fits(const BaseWorld* world, const ParticleWind* wind) const {
    return filling_ == nullptr || (filling_->world == world && filling_->wind == wind);
  }
  // Hands the batch being filled to the job threads, queueing an update
  // job for each thread that has none; without job threads the batch runs
  // here and now.
  void Publish();
  // The batches handed over this frame, in order.
  size_t Published() const { return handedOver_; }
  // No batch comes after these: the jobs end once they are taken.
  void Close();
  // Returns once batch i of this frame has run.
  void WaitFor(size_t i);
  const ParticleUpdateBatch& Batch(size_t i) const { return At(static_cast<uint32_t>(i)); }
  // After every batch has run: returns once no job looks at this frame's
  // batches, which the next frame then fills again.
  void End();

  // --- the job threads ---
  // Takes and runs batches until the frame ends or none comes for a while.
  void Drain(size_t thread);
  // The thread that ran batch i last (kNoOwner before any did): batch i of
  // the next frame is offered to it first.
  uint32_t LastRunner(size_t i) const { return OwnerMark(static_cast<uint32_t>(i)).load(std::memory_order_relaxed); }
  // Whether a job of this thread is queued or running (it gives its thread
  // back once nothing came for a while).
  bool ThreadHasJob(size_t thread) const { return thread < kMaxThreads && threads_[thread].on.load(); }

 private:
  enum FrameState : uint32_t { kIdle = 0, kFilling = 1, kClosed = 2 };
  static constexpr size_t kCacheLine = 64;
  // Batches are kept in chunks, whose places never move while job threads
  // read them: chunk c holds kFirstChunk << c batches, so that 32 of them
  // hold more batches than a count can say.
  static constexpr uint32_t kFirstChunk = 64;
  static constexpr uint32_t kChunks = 32;
  struct Chunk {
    // The thread that ran each batch last (kNoOwner before any did).
    std::unique_ptr<std::atomic<uint8_t>[]> owner;
    std::unique_ptr<ParticleUpdateBatch[]> batches;
  };
  struct alignas(kCacheLine) ThreadFlag {
    // A job of this thread is queued or running and will look at every
    // batch handed over before the flag is cleared.
    std::atomic<bool> on{false};
  };

  // Opens the next batch to fill, and with the first of a frame the frame.
  void Open(BaseWorld* world, const ParticleWind* wind);
  // The chunk of batch i and its place there.
  static void Locate(uint32_t i, uint32_t& chunk, uint32_t& offset);
  ParticleUpdateBatch& At(uint32_t i) const;
  std::atomic<uint8_t>& TakenMark(uint32_t i) const;
  std::atomic<uint8_t>& OwnerMark(uint32_t i) const;
  // The thread batch i is offered to first this frame: the one that ran it
  // last, or i % threads.
  uint32_t OwnerOf(uint32_t i, uint32_t threads) const;
  // Takes batch i unless someone did.
  bool TryTake(uint32_t i);
  // The last batch not yet taken among the first `published` (and at or
  // above the floor), of any thread but `thread`, now taken; kNone when
  // there is none, and the floor raised to `published`.
  uint32_t Steal(size_t thread, uint32_t published, uint32_t& floor);
  // Scans the marks: only a job about to leave asks.
  bool HasUntaken() const;
  void MarkRun(ParticleUpdateBatch& batch, size_t thread);
  // Queues an update job for each thread without one.
  void Recruit();
  // Recruits after a fence, once after the last hand-over: a job that left
  // as a batch was handed over may have missed it.
  void CatchLeavers();
  // Waits, without sleeping, until nothing of this frame is looked at.
  void WaitForLeavers() const;

  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  ParticleJobQueue& jobs_;
  // Written by the main thread only: each chunk before a batch of it is
  // handed over, kept for the frames after.
  std::array<Chunk, kChunks> chunks_{};
  // The batch being filled, and the main thread's count of batches handed
  // over (or run at once) this frame.
  ParticleUpdateBatch* filling_ = nullptr;
  uint32_t handedOver_ = 0;
  // Orders go past the main thread's caches when job threads read them;
  // without job threads the main thread runs them at once from its own.
  bool streamed_ = false;
  // No job left unseen since the last hand-over (CatchLeavers).
  bool leaversCaught_ = true;

  // The main thread writes these a few times a frame; the job threads read
  // them.
  alignas(kCacheLine) std::atomic<FrameState> state_{kIdle};
  // The threads batches are shared among this frame.
  std::atomic<uint32_t> homeThreads_{1};
  // Batches handed to the job threads this frame.
  alignas(kCacheLine) std::atomic<uint32_t> published_{0};
  // Jobs inside Drain, and batches run while the main thread asked to be
  // woken (the word it sleeps on).
  alignas(kCacheLine) std::atomic<uint32_t> inside_{0};
  alignas(kCacheLine) std::atomic<uint32_t> runCount_{0};
  std::atomic<bool> mainSleeping_{false};
  std::array<ThreadFlag, kMaxThreads> threads_{};
  // Batches each thread's jobs ran, on lines of their own: only that
  // thread writes its count, so running a batch takes no line from
  // another thread, and the main thread's wait reads them as progress.
  struct alignas(kCacheLine) RunCount {
    std::atomic<uint32_t> value{0};
  };
  std::array<RunCount, kMaxThreads> runs_{};
  uint32_t Runs() const;
};

// The job an update feed queues on a job thread.
class ParticleEffectUpdateJob final : public CThreadJob {
 public:
  ParticleEffectUpdateJob(ParticleUpdateFeed& feed, size_t thread) : feed_(feed), thread_(thread) {}
  int32_t Run(int32_t) override {
    feed_.Drain(thread_);
    return 0;
  }

 private:
  ParticleUpdateFeed& feed_;
  size_t thread_;
};

}  // namespace zrn
