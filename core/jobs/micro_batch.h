#pragma once
// The shared state of one micro-job batch: the jobs split into one
// contiguous range per participant, each claimed index by index with an
// atomic cursor, and stealing from the other ranges once one's own is done.

#include <array>
#include <atomic>
#include <cstdint>

class IMicroJob;

struct MicroRangeBounds {
  int32_t start;
  int32_t end;
};

// Splits count jobs into `participants` contiguous ranges: each gets
// count / participants jobs and the first count % participants one more.
void SplitMicroBatch(int32_t count, int32_t participants, MicroRangeBounds* ranges);

class MicroBatch {
 public:
  // The caller plus at most 31 workers; the manager uses at most 30 of them.
  static constexpr int kMaxParticipants = 32;

  MicroBatch() { Reset(); }

  // Stores the jobs and the ranges; participant i starts on range i.
  void Prepare(IMicroJob* const* jobs, int32_t count, int32_t participants);
  // Runs jobs as the participant until no range yields one.
  void Work(int32_t participant);
  // Forgets the jobs and parks every cursor far beyond any range end.
  void Reset();

 private:
  // One cache line each: participants hammer their own cursors.
  struct alignas(64) Range {
    std::atomic<int32_t> start{0};
    std::atomic<int32_t> end{0};
    std::atomic<int32_t> cursor{0};
  };

  bool RunNextOf(int32_t range, int32_t participant);

  std::atomic<IMicroJob* const*> jobs_{nullptr};
  std::atomic<int32_t> count_{0};
  std::atomic<int32_t> participants_{0};
  std::array<Range, kMaxParticipants> ranges_;
  std::array<std::atomic<int32_t>, kMaxParticipants> currentRange_{};
};
