// 64 MiB moved from a producer thread to a consumer thread through the video
// ring, beside a plain ring of the same 256 chunks of 4,096 bytes that holds
// its chunks in place and only publishes two std::atomic counters: what the
// chunk references of the video ring cost (its producer reuses a chunk once
// the consumer has passed it).

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>

#include "world/video_buffers.h"

namespace video_buffers_bench {

constexpr uint64_t kTotal = uint64_t{64} << 20;
constexpr uint32_t kChunk = VideoDataChunk::kSize;

// The peer: fixed chunk storage, counters only.
class PlainRing {
 public:
  bool IsFull() const {
    return write_.load(std::memory_order_relaxed) - read_.load(std::memory_order_acquire) >= 256;
  }
  void Push(const uint8_t* bytes, uint32_t count) {
    const uint32_t write = write_.load(std::memory_order_relaxed);
    Slot& slot = slots_[write & 255];
    std::memcpy(slot.bytes.data(), bytes, count);
    slot.count = count;
    write_.store(write + 1, std::memory_order_release);
  }
  uint32_t CopyOldest(void* destination) {
    const uint32_t read = read_.load(std::memory_order_relaxed);
    if (write_.load(std::memory_order_acquire) == read) return 0;
    const Slot& slot = slots_[read & 255];
    const uint32_t count = slot.count;
    std::memcpy(destination, slot.bytes.data(), count);
    read_.store(read + 1, std::memory_order_release);
    return count;
  }

 private:
  struct Slot {
    std::array<uint8_t, kChunk> bytes;
    uint32_t count = 0;
  };
  std::array<Slot, 256> slots_{};
  std::atomic<uint32_t> read_{0};
  std::atomic<uint32_t> write_{0};
};

// The file data both producers copy from, as a stream read copies it.
const std::array<uint8_t, kChunk>& Source() {
  static const std::array<uint8_t, kChunk> source = [] {
    std::array<uint8_t, kChunk> bytes{};
    for (uint32_t i = 0; i < kChunk; ++i) bytes[i] = static_cast<uint8_t>(i * 31);
    return bytes;
  }();
  return source;
}

template <class PushOne, class Ring>
uint64_t Move(Ring& ring, PushOne pushOne) {
  std::thread producer([&] {
    for (uint64_t sent = 0; sent < kTotal; sent += kChunk) {
      while (ring.IsFull()) std::this_thread::yield();
      pushOne();
    }
  });
  std::array<uint8_t, kChunk> area{};
  uint64_t received = 0;
  while (received < kTotal) {
    const uint32_t n = ring.CopyOldest(area.data());
    if (n == 0) {
      std::this_thread::yield();
      continue;
    }
    received += n;
  }
  producer.join();
  benchmark::DoNotOptimize(area.data());
  return received;
}

void BM_VideoChunkRing(benchmark::State& state) {
  for (auto _ : state) {
    auto ring = std::make_unique<VideoChunkRing>();
    benchmark::DoNotOptimize(Move(*ring, [&ring] {
      Ref<VideoDataChunk> chunk = ring->TakeSpareChunk();
      if (chunk == nullptr) chunk = new VideoDataChunk();
      std::memcpy(chunk->Data(), Source().data(), kChunk);
      ring->Push(std::move(chunk), kChunk);
    }));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotal));
}
BENCHMARK(BM_VideoChunkRing)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainAtomicRing(benchmark::State& state) {
  for (auto _ : state) {
    auto ring = std::make_unique<PlainRing>();
    benchmark::DoNotOptimize(Move(*ring, [&ring] { ring->Push(Source().data(), kChunk); }));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotal));
}
BENCHMARK(BM_PlainAtomicRing)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace video_buffers_bench
