/*
 * Divides a batch into ranges and lets the participants claim its jobs by atomic increments.
 * Prepare must finish before any participant calls Work, and its relaxed stores rely on the
 * caller's own synchronisation to become visible to other threads. Neither Prepare nor Reset may
 * run while a participant is still working.
 */
#include "core/jobs/micro_batch.h"

#include "core/jobs/micro_job.h"

namespace {
// A parked cursor: increments never reach a valid job index.
constexpr int32_t kParkedCursor = 1073741823;
}  // namespace

void SplitMicroBatch(int32_t count, int32_t participants, MicroRangeBounds* ranges) {
  const int32_t share = count / participants;
  const int32_t extra = count % participants;
  int32_t start = 0;
  for (int32_t i = 0; i < participants; ++i) {
    // Ten jobs for four participants give share 2 and extra 2, hence the ranges 0-3, 3-6, 6-8 and
    // 8-10, ends excluded. With fewer jobs than participants the last ranges are empty.
    const int32_t size = share + (i < extra ? 1 : 0);
    ranges[i] = {start, start + size};
    start += size;
  }
}

void MicroBatch::Prepare(IMicroJob* const* jobs, int32_t count, int32_t participants) {
  MicroRangeBounds bounds[kMaxParticipants];
  SplitMicroBatch(count, participants, bounds);
  jobs_.store(jobs, std::memory_order_relaxed);
  count_.store(count, std::memory_order_relaxed);
  participants_.store(participants, std::memory_order_relaxed);
  for (int32_t i = 0; i < participants; ++i) {
    ranges_[i].start.store(bounds[i].start, std::memory_order_relaxed);
    ranges_[i].end.store(bounds[i].end, std::memory_order_relaxed);
    // The cursor holds the last index claimed, so one before the start makes the first claim yield
    // the start itself.
    ranges_[i].cursor.store(bounds[i].start - 1, std::memory_order_relaxed);
    currentRange_[i].store(i, std::memory_order_relaxed);
  }
}

bool MicroBatch::RunNextOf(int32_t range, int32_t participant) {
  Range& claimed = ranges_[range];
  // The atomic increment hands each caller a different index, so no job runs twice. Failed claims
  // advance the cursor too, which leaves an exhausted range exhausted.
  const int32_t index = claimed.cursor.fetch_add(1) + 1;
  if (index >= claimed.end.load(std::memory_order_relaxed)) return false;
  jobs_.load(std::memory_order_relaxed)[index]->Execute(nullptr, participant);
  return true;
}

void MicroBatch::Work(int32_t participant) {
  const int32_t participants = participants_.load(std::memory_order_relaxed);
  int32_t range = currentRange_[participant].load(std::memory_order_relaxed);
  for (;;) {
    if (RunNextOf(range, participant)) continue;
    // Own range exhausted: steal from the next ranges, starting just after
    // our own so that the workers spread over the others.
    bool stole = false;
    for (int32_t step = 1; step < participants && !stole; ++step) {
      const int32_t other = (participant + step) % participants;
      if (RunNextOf(other, participant)) {
        // The thief stays on this range until it runs dry, instead of searching again after every
        // job.
        range = other;
        currentRange_[participant].store(other, std::memory_order_relaxed);
        stole = true;
      }
    }
    // Nothing is left to claim, but other participants may still be executing jobs they claimed
    // earlier.
    if (!stole) return;
  }
}

void MicroBatch::Reset() {
  jobs_.store(nullptr, std::memory_order_relaxed);
  count_.store(0, std::memory_order_relaxed);
  for (Range& range : ranges_) {
    range.start.store(0, std::memory_order_relaxed);
    range.end.store(0, std::memory_order_relaxed);
    // With the end at 0 and the cursor parked, a claim fails its bound check before the null job
    // array is read.
    range.cursor.store(kParkedCursor, std::memory_order_relaxed);
  }
}
