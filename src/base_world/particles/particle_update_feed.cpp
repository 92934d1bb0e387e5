#include "src/base_world/particles/particle_update_feed.h"

#include <algorithm>
#include <bit>

#include "platform/sync.h"
#include "platform/thread.h"
#include "src/system/spin_wait.h"

namespace zrn {

// ---- ParticleJobQueue -------------------------------------------------------------

void ParticleJobQueue::EnqueueOn(size_t manager, std::unique_ptr<CThreadJob> job) {
  if (managers_.empty()) {
    job->Run(0);
    return;
  }
  managers_[manager % managers_.size()]->Enqueue(std::move(job));
}

void ParticleJobQueue::WaitIdle() {
  for (CThreadManager* manager : managers_) manager->WaitForIdle();
}

// ---- ParticleUpdateFeed -----------------------------------------------------------

ParticleUpdateFeed::~ParticleUpdateFeed() {
  // A frame never flushed: its batches are taken to the end first. Jobs
  // still queued from any frame read this feed when they run.
  if (state_.load() == kFilling) state_.store(kClosed);
  const auto gone = [this] {
    for (const ThreadFlag& thread : threads_)
      if (thread.on.load()) return false;
    return inside_.load() == 0;
  };
  while (!gone()) platform::YieldThread();
}

void ParticleUpdateFeed::Locate(uint32_t i, uint32_t& chunk, uint32_t& offset) {
  const uint32_t rank = i / kFirstChunk + 1;
  chunk = static_cast<uint32_t>(std::bit_width(rank)) - 1;
  offset = i - kFirstChunk * ((1u << chunk) - 1);
}

ParticleUpdateBatch& ParticleUpdateFeed::At(uint32_t i) const {
  uint32_t chunk = 0;
  uint32_t offset = 0;
  Locate(i, chunk, offset);
  return chunks_[chunk].batches[offset];
}

std::atomic<uint8_t>& ParticleUpdateFeed::TakenMark(uint32_t i) const { return At(i).taken; }

std::atomic<uint8_t>& ParticleUpdateFeed::OwnerMark(uint32_t i) const {
  uint32_t chunk = 0;
  uint32_t offset = 0;
  Locate(i, chunk, offset);
  return chunks_[chunk].owner[offset];
}

uint32_t ParticleUpdateFeed::OwnerOf(uint32_t i, uint32_t threads) const {
  const uint32_t owner = OwnerMark(i).load(std::memory_order_relaxed);
  return owner < threads ? owner : i % threads;
}

void ParticleUpdateFeed::Open(BaseWorld* world, const ParticleWind* wind) {
  if (state_.load(std::memory_order_relaxed) == kIdle) {
    // No job looks at the batches between frames (End waited for that).
    handedOver_ = 0;
    published_.store(0, std::memory_order_relaxed);
    const size_t threads = std::min(jobs_.ThreadCount(), kMaxThreads);
    homeThreads_.store(static_cast<uint32_t>(std::max<size_t>(threads, 1)), std::memory_order_relaxed);
    streamed_ = threads > 0;
    state_.store(kFilling);
  }
  uint32_t chunk = 0;
  uint32_t offset = 0;
  Locate(handedOver_, chunk, offset);
  Chunk& room = chunks_[chunk];
  if (room.batches == nullptr) {
    const uint32_t size = kFirstChunk << chunk;
    room.owner.reset(new std::atomic<uint8_t>[size]);
    for (uint32_t i = 0; i < size; ++i) room.owner[i].store(kNoOwner, std::memory_order_relaxed);
    room.batches.reset(new ParticleUpdateBatch[size]);
  }
  filling_ = &room.batches[offset];
  filling_->count = 0;
  filling_->world = world;
  filling_->wind = wind;
  filling_->done.store(0, std::memory_order_relaxed);
  filling_->taken.store(0, std::memory_order_relaxed);
  // The line after the orders (count, results, done) a job thread wrote
  // last frame: asked for a batch ahead, it is here when the next batch
  // opens instead of holding up its first store.
  uint32_t nextChunk = 0;
  uint32_t nextOffset = 0;
  Locate(handedOver_ + 1, nextChunk, nextOffset);
  if (chunks_[nextChunk].batches != nullptr) PrefetchForWriting(&chunks_[nextChunk].batches[nextOffset].world);
}

void ParticleUpdateFeed::Publish() {
  ParticleUpdateBatch* const batch = filling_;
  if (batch == nullptr) return;
  filling_ = nullptr;
  const uint32_t index = handedOver_++;
  if (jobs_.ThreadCount() == 0) {
    batch->taken.store(1, std::memory_order_relaxed);
    batch->Run();
    batch->done.store(1, std::memory_order_relaxed);
    return;
  }
  // The streamed orders reach the other processors before the batch does.
  FinishStreamedStores();
  // Not ordered before the looks at the threads' flags: a full fence for
  // every batch held the main thread up until all its stores had gone out.
  // A job that clears its flag just now may miss this batch while the look
  // here still sees the flag; the next hand-over looks again, and so does
  // the first wait for a batch, after a fence (CatchLeavers).
  published_.store(index + 1, std::memory_order_release);
  leaversCaught_ = false;
  Recruit();
}

void ParticleUpdateFeed::CatchLeavers() {
  if (leaversCaught_) return;
  leaversCaught_ = true;
  // Ordered after every hand-over before it: a job that cleared its flag
  // without seeing one of them is seen here without its flag and a new one
  // is queued.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  Recruit();
}

void ParticleUpdateFeed::Recruit() {
  const size_t threads = std::min(jobs_.ThreadCount(), kMaxThreads);
  for (size_t thread = 0; thread < threads; ++thread) {
    std::atomic<bool>& on = threads_[thread].on;
    if (on.load() || on.exchange(true)) continue;
    jobs_.EnqueueOn(thread, std::make_unique<ParticleEffectUpdateJob>(*this, thread));
  }
}

void ParticleUpdateFeed::Close() {
  if (state_.load(std::memory_order_relaxed) == kFilling) state_.store(kClosed);
}

void ParticleUpdateFeed::WaitFor(size_t i) {
  const ParticleUpdateBatch& batch = At(static_cast<uint32_t>(i));
  const auto done = [&batch] { return batch.done.load(std::memory_order_acquire) != 0; };
  if (done()) return;
  // No batch is left without a job to take it.
  CatchLeavers();
  // Waits on for as long as the job threads keep running batches.
  if (SpinUntilProgress(done, [this] { return Runs(); }, SpinOffer::kYield)) return;
  for (;;) {
    const uint32_t seen = runCount_.load();
    // Said before the last look: a job that finishes a batch after it
    // wakes us.
    mainSleeping_.store(true);
    if (batch.done.load() != 0) break;
    platform::WaitOnWord(runCount_, seen);
    if (done()) break;
  }
  mainSleeping_.store(false);
}

void ParticleUpdateFeed::End() {
  if (state_.load(std::memory_order_relaxed) == kIdle) return;
  // Ordered before the look at the jobs inside: a job that comes in later
  // sees no frame and leaves at once.
  state_.store(kIdle);
  WaitForLeavers();
}

void ParticleUpdateFeed::WaitForLeavers() const {
  // They leave at once; only one taken off its processor meanwhile keeps
  // the main thread waiting longer.
  const auto left = [this] { return inside_.load() == 0; };
  while (!SpinUntil(left, nullptr, SpinOffer::kKeep)) platform::YieldThread();
}

bool ParticleUpdateFeed::TryTake(uint32_t i) {
  std::atomic<uint8_t>& mark = TakenMark(i);
  return mark.load(std::memory_order_relaxed) == 0 && mark.exchange(1, std::memory_order_acq_rel) == 0;
}

bool ParticleUpdateFeed::HasUntaken() const {
  const uint32_t published = published_.load();
  for (uint32_t i = 0; i < published; ++i)
    if (TakenMark(i).load(std::memory_order_relaxed) == 0) return true;
  return false;
}

uint32_t ParticleUpdateFeed::Steal(size_t thread, uint32_t published, uint32_t& floor) {
  const uint32_t threads = homeThreads_.load(std::memory_order_relaxed);
  for (uint32_t i = published; i-- > floor;) {
    // Its own were offered to it first.
    if (OwnerOf(i, threads) == thread) continue;
    if (TryTake(i)) return i;
  }
  // A taken batch stays taken: the next look needs to go no lower.
  floor = published;
  return kNone;
}

uint32_t ParticleUpdateFeed::Runs() const {
  uint32_t sum = 0;
  const size_t threads = std::min(jobs_.ThreadCount(), kMaxThreads);
  for (size_t thread = 0; thread < threads; ++thread) sum += runs_[thread].value.load(std::memory_order_relaxed);
  return sum;
}

void ParticleUpdateFeed::MarkRun(ParticleUpdateBatch& batch, size_t thread) {
  std::atomic<uint32_t>& runs = runs_[thread].value;
  runs.store(runs.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  // Ordered before the look at the main thread's wish: it either is seen
  // asleep here or sees the batch done. The batch's line is this thread's
  // by now, so the locked store waits for nothing.
  batch.done.store(1);
  if (mainSleeping_.load()) {
    runCount_.fetch_add(1);
    platform::WakeAllOnWord(runCount_);
  }
}

void ParticleUpdateFeed::Drain(size_t thread) {
  std::atomic<bool>& on = threads_[thread].on;
  // Ordered before the look at the frame: End either waits for this job or
  // is seen to have ended the frame.
  inside_.fetch_add(1);
  // The next of its own batches: thread, thread + n, ... (none for a
  // thread beyond the frame's n).
  uint32_t own = kNone - 1;
  // Every batch below it is taken.
  uint32_t floor = 0;
  for (;;) {
    const FrameState state = state_.load();
    if (state == kIdle) {
      // Queued in an earlier frame and run after its end: no batch to take
      // unless a frame opened meanwhile.
      on.store(false);
      if (state_.load() != kIdle && !on.exchange(true)) continue;
      break;
    }
    const uint32_t threads = homeThreads_.load(std::memory_order_relaxed);
    if (own == kNone - 1) own = thread < threads ? 0 : kNone;
    const uint32_t published = published_.load();
    uint32_t taken = kNone;
    for (; own < published && taken == kNone; ++own)
      if (OwnerOf(own, threads) == thread && TryTake(own)) taken = own;
    if (taken == kNone) taken = Steal(thread, published, floor);
    if (taken != kNone) {
      // Its instances' particles are in this thread's caches now: the
      // batch is its own from the next frame on.
      std::atomic<uint8_t>& owner = OwnerMark(taken);
      if (owner.load(std::memory_order_relaxed) != thread) owner.store(static_cast<uint8_t>(thread), std::memory_order_relaxed);
      ParticleUpdateBatch& batch = At(taken);
      batch.Run();
      MarkRun(batch, thread);
      continue;
    }
    if (state == kClosed) {
      // Every batch of the frame was handed over before it closed.
      on.store(false);
      break;
    }
    const auto news = [this, published] {
      return published_.load(std::memory_order_relaxed) != published ||
             state_.load(std::memory_order_relaxed) != kFilling;
    };
    if (SpinUntil(news, nullptr, SpinOffer::kYield)) continue;
    // Nothing came for a while: the thread goes back to its other work.
    // The next batch queues a new one, unless this job sees it now.
    on.store(false);
    if (HasUntaken() && !on.exchange(true)) continue;
    break;
  }
  inside_.fetch_sub(1);
}

}  // namespace zrn
