#pragma once
// Hands fixed-size parameter blocks from the thread that changes an effect
// to the thread that processes audio, without a lock: the writer fills its
// own block and swaps it into the middle; the reader swaps the middle out
// only when a fresher block is there. Neither side ever waits, and each
// owns the block it holds.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Sound {

template <size_t kBytes>
class ParameterTripleBuffer {
 public:
  // The block the reader starts with (and the writer's first two).
  void Reset(const void* initial, size_t size) {
    for (auto& block : blocks_) std::memcpy(block.data(), initial, Clip(size));
  }
  // Writer side; `size` beyond kBytes is cut.
  void Write(const void* data, size_t size) {
    std::memcpy(blocks_[back_].data(), data, Clip(size));
    back_ =
        middle_.exchange(static_cast<uint8_t>(back_ | kFresh), std::memory_order_acq_rel) & kIndex;
  }
  // Reader side: takes the freshest block written; false when nothing new.
  bool Take() {
    if ((middle_.load(std::memory_order_acquire) & kFresh) == 0) return false;
    front_ = middle_.exchange(front_, std::memory_order_acq_rel) & kIndex;
    return true;
  }
  // Reader side: the block taken last.
  const uint8_t* Front() const { return blocks_[front_].data(); }

 private:
  static constexpr uint8_t kIndex = 3;
  static constexpr uint8_t kFresh = 4;
  static constexpr size_t Clip(size_t size) { return size < kBytes ? size : kBytes; }

  std::array<std::array<uint8_t, kBytes>, 3> blocks_{};
  std::atomic<uint8_t> middle_{1};
  uint8_t back_ = 2;
  uint8_t front_ = 0;
};

}  // namespace Sound
