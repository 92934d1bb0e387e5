#include "world/world_video_source.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "tests/banks/bank_fixture.h"
#include "tests/textures/support/ogg_video_writer.h"
#include "tests/world/world_fixture.h"
#include "textures/video/ogg_decoder.h"
#include "world/video_buffers.h"
#include "world/world.h"

namespace vorn::test {
namespace {

// Videos play through the World's buffers: the main thread steps the World's
// video buffers (reading ahead and carrying out what the decoders asked)
// while each decoder takes its bytes on its own thread.
class WorldVideoSourceTest : public ::testing::Test {
 protected:
  WorldVideoSourceTest() { InstallVideoBufferSource(&source_); }
  ~WorldVideoSourceTest() override {
    decoder_ = nullptr;
    InstallVideoBufferSource(nullptr);
  }

  void WriteVideo(const std::string& name, int frames) {
    std::vector<VideoFrame> pictures;
    for (int i = 0; i < frames; ++i)
      pictures.push_back(VideoFrame{static_cast<uint8_t>(40 + 20 * i), 128, 128});
    const std::vector<uint8_t> bytes = EncodeVideo(pictures, 25);
    data_.WriteFile("video/" + name, std::string(bytes.begin(), bytes.end()));
  }
  // A game clock that runs a frame ahead on every look, so that no picture
  // waits, unless the test holds it.
  bool Open(const std::string& name, int32_t loops) {
    decoder_ = new OggDecoder([this] { return held_ ? clock_.load() : clock_ += 1000; });
    int32_t width = 0;
    int32_t height = 0;
    return decoder_->Open("video\\" + name, width, height, loops);
  }
  // Steps the World's video buffers as its frames would until the
  // condition holds, for at most 20 s.
  template <class Condition>
  bool StepUntil(Condition condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > until) return false;
      world_.StepVideoBuffers();
      std::this_thread::yield();
    }
    return true;
  }
  const VideoBuffers& Buffers() const { return world_.VideoBufferSlots(); }

  BankDataFolder data_;
  WorldSeams seams_;
  World world_{nullptr, false, &seams_.clock};
  WorldVideoSource source_;
  std::atomic<uint32_t> clock_{1000};
  std::atomic<bool> held_{false};
  Ref<OggDecoder> decoder_;
};

TEST_F(WorldVideoSourceTest, AVideoPlaysFromItsBufferAndItsSlotEmptiesAfterTheClose) {
  WriteVideo("three.ogv", 3);
  ASSERT_TRUE(Open("three.ogv", 1));
  ASSERT_EQ(Buffers().SlotCount(), 1u);
  ASSERT_NE(Buffers().Slot(0), nullptr);
  decoder_->Start();
  ASSERT_TRUE(StepUntil([&] { return decoder_->IsClosed(); }));
  EXPECT_EQ(decoder_->FramesShown(), 3u);
  // The close the decoder's thread asked for is done by the next step.
  world_.StepVideoBuffers();
  EXPECT_EQ(Buffers().Slot(0), nullptr);
  world_.StepVideoBuffers();
  EXPECT_EQ(Buffers().ReleasedCount(), 0u);
}

// The rewind is asked on the decoder's thread and done by the World's
// step; the second pass sees the whole file again from its first byte.
TEST_F(WorldVideoSourceTest, ASecondLoopReadsTheFileAgainThroughTheWorldsStep) {
  WriteVideo("loop.ogv", 4);
  ASSERT_TRUE(Open("loop.ogv", 2));
  decoder_->Start();
  ASSERT_TRUE(StepUntil([&] { return decoder_->IsClosed(); }));
  EXPECT_EQ(decoder_->Passes(), 2u);
  EXPECT_EQ(decoder_->FramesShown(), 8u);
}

TEST_F(WorldVideoSourceTest, TheWorldPausesAndStopsItsDecoders) {
  WriteVideo("long.ogv", 4);
  held_ = true;
  ASSERT_TRUE(Open("long.ogv", 1));
  decoder_->Start();
  ASSERT_TRUE(StepUntil([&] { return decoder_->FramesShown() == 1; }));
  world_.PauseVideoBuffers(true);
  ASSERT_TRUE(StepUntil([&] { return decoder_->WaitingForSignal(); }));
  // Paused, the picture stays while the game clock runs.
  clock_ += 1000;
  world_.StepVideoBuffers();
  EXPECT_EQ(decoder_->FramesShown(), 1u);
  world_.PauseVideoBuffers(false);
  ASSERT_TRUE(StepUntil([&] { return decoder_->FramesShown() == 2; }));
  // The World's reset stops the thread and forgets the buffer.
  world_.Reset();
  EXPECT_TRUE(decoder_->IsClosed());
  EXPECT_EQ(Buffers().SlotCount(), 0u);
}

// A decoder gone before the World's next step is never asked anything
// again: its buffer's owner forgot it when the decoder let the file go.
TEST_F(WorldVideoSourceTest, ADestroyedDecoderIsNotPausedThroughItsLeftoverBuffer) {
  WriteVideo("gone.ogv", 2);
  ASSERT_TRUE(Open("gone.ogv", 1));
  decoder_->Start();
  decoder_ = nullptr;
  ASSERT_NE(Buffers().Slot(0), nullptr) << "the slot empties at the next step";
  world_.PauseVideoBuffers(true);
  world_.StepVideoBuffers();
  EXPECT_EQ(Buffers().Slot(0), nullptr);
}

TEST_F(WorldVideoSourceTest, AMissingFileOpensNothingAndTakesNoSlot) {
  EXPECT_FALSE(Open("absent.ogv", 1));
  EXPECT_TRUE(decoder_->IsClosed());
  EXPECT_EQ(Buffers().SlotCount(), 0u);
}

}  // namespace
}  // namespace vorn::test
