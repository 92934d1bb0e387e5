/*
 * Streams video files through rings of 4096-byte chunks. Add opens a file in a slot, Step reads
 * ahead until the ring holds 256 chunks, and Copy hands the oldest chunk to a decoder. Step also
 * carries out rewinds and closes asked for elsewhere and frees removed buffers, so nothing moves
 * on unless it is called. Slots belong to the main thread, while a decoder on another thread works
 * through a counted reference to its buffer. Generated files with a known byte at every offset
 * show lost, repeated or swapped chunks.
 */
#include "world/video_buffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "tests/banks/bank_fixture.h"
#include "tests/world/world_fixture.h"
#include "world/world.h"

namespace vorn::test {
namespace {

// Byte i of a generated video file.
uint8_t PatternByte(uint64_t i) { return static_cast<uint8_t>((i * 131u + (i >> 12)) & 0xFF); }

std::string PatternFile(size_t size) {
  std::string bytes(size, '\0');
  // The shifted term in PatternByte makes neighbouring chunks differ. Without it the pattern would
  // repeat every 256 bytes, all whole chunks would be equal and a swap would go unseen; with it,
  // byte 0 is 0 and byte 4096 is 1.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(PatternByte(i));
  return bytes;
}

class RecordingOwner final : public VideoBufferOwner {
 public:
  // The log is held by reference and must outlive the owner. The counter is optional and shows
  // when the last reference to the owner goes.
  explicit RecordingOwner(std::vector<std::string>& log, int* destroyed = nullptr)
      : log_(log), destroyed_(destroyed) {}
  ~RecordingOwner() override {
    if (destroyed_ != nullptr) ++*destroyed_;
  }
  void PauseDecoding(bool paused) override { log_.push_back(paused ? "pause" : "resume"); }
  void StopDecodingThread() override { log_.push_back("stop"); }

 private:
  std::vector<std::string>& log_;
  int* destroyed_;
};

class VideoBuffersTest : public ::testing::Test {
 protected:
  int32_t AddFile(const std::string& name, size_t size) {
    data_.WriteFile("video/" + name, PatternFile(size));
    return buffers_.Add("video\\" + name, Ref<VideoBufferOwner>(new RecordingOwner(log_)));
  }
  // Every byte the decoder can take now, with the chunk sizes seen.
  std::string Drain(int32_t index, std::vector<uint32_t>* sizes = nullptr) {
    // Takes only what is in the ring and does not step, so one call yields at most 256 chunks; a
    // longer file needs a Step between calls.
    std::string out;
    std::array<uint8_t, VideoDataChunk::kSize> area{};
    while (const uint32_t n = buffers_.Copy(index, area.data())) {
      if (sizes != nullptr) sizes->push_back(n);
      out.append(reinterpret_cast<const char*>(area.data()), n);
    }
    return out;
  }

  BankDataFolder data_;
  std::vector<std::string> log_;
  // Declared last so that it is destroyed first: the owners in it still write to log_.
  VideoBuffers buffers_;
};

TEST_F(VideoBuffersTest, AFileIsCutIntoWholeChunksAndAShortLastOne) {
  const int32_t index = AddFile("clip.ogv", 10'000);
  ASSERT_EQ(index, 0);
  EXPECT_FALSE(buffers_.IsFinished(index));
  buffers_.Step();
  EXPECT_EQ(buffers_.Slot(index)->Ring().Unread(), 3u);
  // The file has ended: a further read adds nothing.
  buffers_.Read(index);
  EXPECT_EQ(buffers_.Slot(index)->Ring().Unread(), 3u);
  // The whole file has been read, but a buffer is finished only when the decoder has taken the
  // last chunk as well.
  EXPECT_FALSE(buffers_.IsFinished(index));

  std::vector<uint32_t> sizes;
  EXPECT_EQ(Drain(index, &sizes), PatternFile(10'000));
  EXPECT_EQ(sizes, (std::vector<uint32_t>{4096, 4096, 1808}));
  EXPECT_TRUE(buffers_.IsFinished(index));
}

TEST_F(VideoBuffersTest, AFullRingReadsNothingMoreUntilTheDecoderTakesAChunk) {
  const size_t size = 300 * VideoDataChunk::kSize;
  const int32_t index = AddFile("long.ogv", size);
  VideoChunkRing& ring = buffers_.Slot(index)->Ring();
  buffers_.Step();
  EXPECT_EQ(ring.Unread(), 256u);  // 1 MiB read ahead, no more
  buffers_.Step();
  EXPECT_EQ(ring.Unread(), 256u);

  std::array<uint8_t, VideoDataChunk::kSize> area{};
  // Makes room for exactly one chunk. The next step fills it, so the ring is full again with 256
  // unread while the write counter has gone from 256 to 257.
  ASSERT_EQ(buffers_.Copy(index, area.data()), VideoDataChunk::kSize);
  buffers_.Step();
  EXPECT_EQ(ring.Unread(), 256u);
  EXPECT_EQ(ring.WriteCounter(), 257u);

  // Taking and refilling in turn still yields the file in order.
  std::string all(reinterpret_cast<const char*>(area.data()), area.size());
  // The chunk copied above is already in the string. Of the 300 chunks 257 have been read, so the
  // first pass drains 256 and the step after it brings in the other 43.
  while (!buffers_.IsFinished(index)) {
    all += Drain(index);
    buffers_.Step();
  }
  EXPECT_EQ(all, PatternFile(size));
}

TEST(VideoChunkRingTest, CountersKeepWorkingPastTheirWrap) {
  // The first two starts lie 128 below the sign bit and below the 32-bit wrap, so the first fill
  // of 256 chunks crosses that point. The third wraps with its first push.
  for (const uint32_t start : {0x7FFFFF80u, 0xFFFFFF80u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(start);
    VideoChunkRing ring(start);
    uint32_t produced = 0;
    uint32_t consumed = 0;
    std::array<uint8_t, VideoDataChunk::kSize> area{};
    for (int round = 0; round < 3; ++round) {
      while (!ring.IsFull()) {
        Ref<VideoDataChunk> chunk(new VideoDataChunk());
        chunk->Data()[0] = static_cast<uint8_t>(produced);
        // The length is at least 1, since CopyOldest returns 0 for an empty ring. Varying it
        // together with the first byte shows that each length stays with its own chunk.
        ring.Push(chunk, 1 + produced % 4096);
        ++produced;
      }
      EXPECT_EQ(ring.Unread(), 256u);
      for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(ring.CopyOldest(area.data()), 1 + consumed % 4096);
        ASSERT_EQ(area[0], static_cast<uint8_t>(consumed));
        ++consumed;
      }
    }
    // Three rounds push 256 + 200 + 200 = 656 chunks and take 600, so 56 are left.
    EXPECT_EQ(ring.Unread(), produced - consumed);
    EXPECT_EQ(ring.WriteCounter(), start + produced);
  }
}

TEST_F(VideoBuffersTest, IndexesOutsideTheSlotsOrOfEmptySlotsTouchNothing) {
  const int32_t kept = AddFile("a.ogv", 5000);
  const int32_t removed = AddFile("b.ogv", 5000);
  buffers_.Remove(removed);
  std::array<uint8_t, VideoDataChunk::kSize> area{};
  for (const int32_t index : {-1, static_cast<int32_t>(buffers_.SlotCount()), removed, 1 << 30}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(buffers_.Reset(index), -1);
    EXPECT_EQ(buffers_.Copy(index, area.data()), 0u);
    buffers_.Read(index);
    // An index without a buffer counts as finished, so a loop that waits for the end of a removed
    // video comes to its end.
    EXPECT_TRUE(buffers_.IsFinished(index));
    buffers_.Remove(index);
  }
  EXPECT_EQ(buffers_.Slot(kept)->Ring().Unread(), 0u);
  EXPECT_EQ(buffers_.Reset(kept), kept);
}

// A name tried again and again leaves nothing behind, and no owner of a
// file that never opened is paused or stopped.
TEST_F(VideoBuffersTest, AFileThatDoesNotOpenTakesNoSlot) {
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(buffers_.Add("video\\absent.ogv", Ref<VideoBufferOwner>(new RecordingOwner(log_))),
              -1);
  EXPECT_EQ(buffers_.SlotCount(), 0u);
  EXPECT_TRUE(buffers_.IsFinished(0));
  buffers_.Pause(true);
  buffers_.Clear();
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(AddFile("next.ogv", 10), 0);
}

TEST_F(VideoBuffersTest, ARemovedBufferLivesUntilTheNextStepAndFreesItsSlot) {
  int destroyed = 0;
  data_.WriteFile("video/c.ogv", PatternFile(6000));
  const int32_t index = buffers_.Add("video\\c.ogv", Ref<VideoBufferOwner>(new RecordingOwner(log_, &destroyed)));
  buffers_.Step();
  // A raw pointer, valid after Remove only because the released list holds the buffer until the
  // next Step.
  VideoBufferInfo* const decoding = buffers_.Slot(index);
  buffers_.Remove(index);
  EXPECT_EQ(buffers_.Slot(index), nullptr);
  EXPECT_EQ(buffers_.ReleasedCount(), 1u);
  // The decoder still inside its copy reads a live buffer.
  std::array<uint8_t, VideoDataChunk::kSize> area{};
  EXPECT_EQ(decoding->Ring().CopyOldest(area.data()), 4096u);
  EXPECT_EQ(destroyed, 0);
  // The slot is free at once, so the new video gets the same index while the old buffer is still
  // alive.
  EXPECT_EQ(AddFile("d.ogv", 10), index);
  buffers_.Step();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(buffers_.ReleasedCount(), 0u);
}

TEST_F(VideoBuffersTest, AResetBufferReadsItsFileAgainFromTheStart) {
  const int32_t index = AddFile("loop.ogv", 5000);
  buffers_.Step();
  EXPECT_EQ(Drain(index), PatternFile(5000));
  EXPECT_TRUE(buffers_.IsFinished(index));
  EXPECT_EQ(buffers_.Reset(index), index);
  // Reset reopens the buffer before any data is there: it is unfinished again although nothing can
  // be copied until the next Step.
  EXPECT_FALSE(buffers_.IsFinished(index));
  buffers_.Step();
  EXPECT_EQ(Drain(index), PatternFile(5000));
  EXPECT_TRUE(buffers_.IsFinished(index));
}

// A decoder's thread asks for the rewind and the close; the main thread's
// step carries them out. Chunks of the previous pass still unread are
// skipped, so the next pass starts at the file's first byte.
TEST_F(VideoBuffersTest, RewindsAndClosesAskedByTheDecoderWaitForTheStep) {
  const int32_t index = AddFile("again.ogv", 10000);
  buffers_.Step();
  const Ref<VideoBufferInfo> held = buffers_.Buffer(index);
  std::array<uint8_t, VideoDataChunk::kSize> area{};
  ASSERT_EQ(held->CopyNext(area.data()), 4096u);
  held->RequestRewind();
  EXPECT_EQ(held->CopyNext(area.data()), 0u) << "nothing until the rewind is done";
  // A copy of 0 bytes can mean wait or end, and this answer tells them apart. If it were true
  // here, a looping decoder would stop instead of waiting for the rewind.
  EXPECT_FALSE(held->IsFinishedForDecoder());
  buffers_.Step();
  std::string pass;
  while (const uint32_t n = held->CopyNext(area.data()))
    pass.append(reinterpret_cast<const char*>(area.data()), n);
  EXPECT_TRUE(pass == PatternFile(10000)) << pass.size() << " bytes";
  EXPECT_TRUE(held->IsFinishedForDecoder());
  held->RequestClose();
  EXPECT_EQ(buffers_.Slot(index), held.Get()) << "the slot is the main thread's";
  buffers_.Step();
  EXPECT_EQ(buffers_.Slot(index), nullptr);
}

TEST_F(VideoBuffersTest, OwnersArePausedAndStoppedAndClearingDropsEveryBuffer) {
  AddFile("e.ogv", 10);
  AddFile("f.ogv", 10);
  // Removing calls nothing on the owner, and a removed buffer gets no later calls either. That is
  // why one of the two owners logs a single pause, resume and stop.
  buffers_.Remove(0);
  buffers_.Pause(true);
  buffers_.Pause(false);
  EXPECT_EQ(log_, (std::vector<std::string>{"pause", "resume"}));
  log_.clear();
  buffers_.Clear();
  EXPECT_EQ(log_, (std::vector<std::string>{"stop"}));
  EXPECT_EQ(buffers_.SlotCount(), 0u);
  EXPECT_EQ(buffers_.ReleasedCount(), 0u);
}

TEST_F(VideoBuffersTest, TheWorldsResetClearsItsVideoBuffers) {
  WorldSeams seams;
  World world(nullptr, false, &seams.clock);
  data_.WriteFile("video/g.ogv", PatternFile(5000));
  const int32_t index = world.AddVideoBuffer("video\\g.ogv", Ref<VideoBufferOwner>(new RecordingOwner(log_)));
  ASSERT_EQ(index, 0);
  world.StepVideoBuffers();
  std::array<uint8_t, VideoDataChunk::kSize> area{};
  EXPECT_EQ(world.CopyVideoBuffer(index, area.data()), 4096u);
  world.Reset();
  EXPECT_EQ(log_, (std::vector<std::string>{"stop"}));
  EXPECT_EQ(world.VideoBufferSlots().SlotCount(), 0u);
  EXPECT_EQ(world.CopyVideoBuffer(index, area.data()), 0u);
}

// A decoder's thread copies through the buffer its source holds while the
// main thread reads ahead and adds and removes other videos, which moves
// the slots: every byte arrives once and in order.
TEST_F(VideoBuffersTest, ADecoderHoldingItsBufferCopiesWhileTheSlotsChange) {
  // 768 chunks, three times what the ring holds, so it must be refilled while the decoder runs.
  constexpr size_t kSize = 3u << 20;
  const int32_t index = AddFile("long.ogv", kSize);
  ASSERT_GE(index, 0);
  const Ref<VideoBufferInfo> held = buffers_.Buffer(index);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(buffers_.Buffer(-1), nullptr);
  data_.WriteFile("video/short.ogv", PatternFile(10));
  std::atomic<bool> done{false};
  std::string received;
  std::thread decoder([&] {
    std::array<uint8_t, VideoDataChunk::kSize> area{};
    for (;;) {
      // Copies through the held buffer and not by index, because an Add on the main thread may
      // move the slots at that moment.
      const uint32_t n = VideoBuffers::Copy(*held, area.data());
      if (n != 0) {
        received.append(reinterpret_cast<const char*>(area.data()), n);
      } else if (held->IsFinished()) {
        break;
      } else {
        std::this_thread::yield();
      }
    }
    done = true;
  });
  std::vector<int32_t> others;
  // Only Step refills the ring, so the main thread must go on until the decoder has reached the
  // end; leaving earlier would keep it waiting for ever.
  while (!done) {
    buffers_.Step();
    if (others.size() < 64) {
      others.push_back(buffers_.Add("video\\short.ogv", Ref<VideoBufferOwner>(new RecordingOwner(log_))));
    } else {
      for (const int32_t other : others) buffers_.Remove(other);
      others.clear();
    }
  }
  decoder.join();
  // The string is read without a lock, which is correct only after the join.
  EXPECT_EQ(received.size(), kSize);
  EXPECT_TRUE(received == PatternFile(kSize).substr(0, received.size())) << "bytes out of order";
}

// The decoder's thread takes chunks while the producer fills them; every
// byte arrives once and in order.
TEST(VideoChunkRingTest, AProducerAndAConsumerThreadAgreeByteForByte) {
  constexpr uint64_t kTotal = uint64_t{64} << 20;
  // Starts 4096 pushes before the counter wraps. With chunks of at most 4096 bytes, 64 MiB takes
  // at least 16384 pushes, so the wrap happens while both threads are working.
  VideoChunkRing ring(0xFFFFF000u);
  std::thread producer([&ring] {
    uint64_t offset = 0;
    while (offset < kTotal) {
      if (ring.IsFull()) {
        std::this_thread::yield();
        continue;
      }
      // Passed chunks are refilled in place, as the read-ahead does.
      Ref<VideoDataChunk> chunk = ring.TakeSpareChunk();
      // There is no spare until the consumer has passed a chunk, so the first ones are allocated
      // here.
      if (chunk == nullptr) chunk = new VideoDataChunk();
      // Chunks of varying length exercise the byte counts too.
      const uint32_t bytes = static_cast<uint32_t>(
          std::min<uint64_t>(kTotal - offset, 1 + (offset / 7) % VideoDataChunk::kSize));
      for (uint32_t i = 0; i < bytes; ++i) chunk->Data()[i] = PatternByte(offset + i);
      // The chunk must be filled before this call, because from here on the consumer may read it.
      ring.Push(std::move(chunk), bytes);
      offset += bytes;
    }
  });
  uint64_t received = 0;
  // Mismatches are counted and checked after the join. A fatal assertion inside the loop would
  // return with the producer still joinable, and destroying such a thread ends the program.
  uint64_t mismatches = 0;
  std::array<uint8_t, VideoDataChunk::kSize> area{};
  while (received < kTotal) {
    const uint32_t n = ring.CopyOldest(area.data());
    if (n == 0) {
      std::this_thread::yield();
      continue;
    }
    for (uint32_t i = 0; i < n; ++i) mismatches += area[i] != PatternByte(received + i) ? 1 : 0;
    received += n;
  }
  producer.join();
  EXPECT_EQ(received, kTotal);
  EXPECT_EQ(mismatches, 0u);
  EXPECT_EQ(ring.Unread(), 0u);
}

}  // namespace
}  // namespace vorn::test
