/*
 * Follows source voices through a cache that reuses them instead of asking the device each time. A
 * voice handed back with DestroySourceVoice is parked while it still has buffers queued, otherwise
 * kept idle under its output voice and format, or queued for destruction when there is no output
 * voice or the idle list is full. Update moves drained voices out of parking and passes a long
 * enough destruction queue to a job. The tests read the cache's counters for where a voice is, and
 * the device's log for what was really created or destroyed.
 */
#include "sound/system/source_voice_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "sound/jobs/audio_job_manager.h"
#include "tests/sound/support/recording_output_device.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace {

using Sound::Internal::SourceVoiceCache;
using sound_test::RecordingOutputVoice;

// Block alignment assumes two bytes a sample, so stereo gives 4, the value the device is later
// seen to receive. The data size has a default because the cache does not match on it.
AudioHeader Header(uint8_t channels, uint32_t frequency, uint32_t dataSize = 4000) {
  AudioHeader header;
  header.dataSize = dataSize;
  header.frequency = frequency;
  header.channels = channels;
  header.blockAlign = static_cast<uint8_t>(channels * 2);
  return header;
}

// Member order matters: output_ is made from device_, and destruction runs in reverse, so the
// cache goes before the output voice and the device it refers to.
class SourceVoiceCacheTest : public testing::Test {
 protected:
  SourceVoiceCacheTest() : output_(device_.MakeVoice("submix")) {
    // The destroy job needs a running job manager.
    Sound::Internal::Threading::GetAudioJobManager().Start();
  }
  // Runs while output_ and device_ are still alive. It also follows a test's own Shutdown call, so
  // shutting down twice has to work.
  ~SourceVoiceCacheTest() override { cache_.Shutdown(); }

  // A new voice of the device, and the test's handle on it.
  std::unique_ptr<Sound::OutputVoice> NewVoice(RecordingOutputVoice** handle = nullptr) {
    // The request goes through the cache, so an idle stereo 44100 voice is returned in preference
    // to a new one. Tests that need several distinct voices create them all before handing any
    // back.
    std::unique_ptr<Sound::OutputVoice> voice =
        cache_.CreateSourceVoice(output_.get(), &device_, Header(2, 44100));
    if (handle != nullptr) *handle = static_cast<RecordingOutputVoice*>(voice.get());
    return voice;
  }
  size_t Destroyed() const {
    const std::vector<std::string> calls = device_.Log()->Calls();
    return static_cast<size_t>(
        std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
          // The suffix is 13 characters long. The size check comes first because the unsigned
          // subtraction would wrap on a shorter call.
          return call.size() > 13 && call.compare(call.size() - 13, 13, ".DestroyVoice") == 0;
        }));
  }

  sound_test::RecordingOutputDevice device_;
  std::unique_ptr<Sound::OutputVoice> output_;
  SourceVoiceCache cache_;
};

TEST_F(SourceVoiceCacheTest, ANewVoiceIsAskedOfTheDeviceInTheHeadersPcmFormat) {
  EXPECT_EQ(cache_.CreateSourceVoice(output_.get(), nullptr, Header(2, 44100)), nullptr)
      << "no device";
  ASSERT_NE(NewVoice(), nullptr);
  EXPECT_EQ(device_.Log()->Calls().back(), "device.CreateSourceVoice 1 2 44100 4 16 2.0 128 send");
  // Two requests but one miss: the one made without a device is not counted.
  EXPECT_EQ(cache_.Misses(), 1u);
}

TEST_F(SourceVoiceCacheTest, ARefusedVoiceIsReportedWithTheDevicesCode) {
  const vorn::test::ReportLogOpen reportLog;
  vorn::test::RecordingFrameFunctions log;
  device_.refuse = true;
  EXPECT_EQ(NewVoice(), nullptr);
  EXPECT_TRUE(log.Contains(vorn::test::Slot::LstF,
                           "Sound: Error: Error: CreateSourceVoice failed with error: 88960001"));
}

TEST_F(SourceVoiceCacheTest, AVoiceStillPlayingIsParkedUntilItDrainsThenReused) {
  RecordingOutputVoice* handle = nullptr;
  std::unique_ptr<Sound::OutputVoice> voice = NewVoice(&handle);
  // Queued buffers are what make the voice count as still playing when it is handed back.
  handle->SetQueued(2);
  const Ref<RefCount> data = new RefCount;
  cache_.DestroySourceVoice(std::move(voice), output_.get(), Header(2, 44100), data);
  EXPECT_EQ(cache_.ParkedCount(), 1u);
  // One reference is the test's, the other the cache's. The second is dropped when the voice
  // drains and leaves parking, not when it is handed back.
  EXPECT_EQ(data->RefCounter(), 2) << "the parked voice holds its data";
  cache_.Update();
  EXPECT_EQ(cache_.ParkedCount(), 1u);
  handle->SetQueued(0);
  cache_.Update();
  EXPECT_EQ(cache_.ParkedCount(), 0u);
  EXPECT_EQ(data->RefCounter(), 1);
  EXPECT_EQ(cache_.IdleCount(output_.get()), 1);
  const std::unique_ptr<Sound::OutputVoice> again = NewVoice();
  // The same address proves reuse; the handle stayed valid because the cache owned the voice in
  // between.
  EXPECT_EQ(again.get(), handle);
  EXPECT_EQ(cache_.Hits(), 1u);
  EXPECT_EQ(cache_.IdleCount(output_.get()), 0);
}

TEST_F(SourceVoiceCacheTest, TheSameFormatSharesOneEntryWhateverTheDataSize) {
  std::unique_ptr<Sound::OutputVoice> first = NewVoice(), second = NewVoice(), third = NewVoice();
  cache_.DestroySourceVoice(std::move(first), output_.get(), Header(2, 44100, 100), nullptr);
  cache_.DestroySourceVoice(std::move(second), output_.get(), Header(2, 44100, 200), nullptr);
  // This voice was created as stereo but is returned with a mono header, and the cache files it by
  // the header it is given. That makes two entries, one holding two voices and the other one.
  cache_.DestroySourceVoice(std::move(third), output_.get(), Header(1, 44100, 200), nullptr);
  EXPECT_EQ(cache_.EntryCount(output_.get()), 2u);
  EXPECT_EQ(cache_.IdleCount(output_.get()), 3);
  const std::unique_ptr<Sound::OutputVoice> mono =
      cache_.CreateSourceVoice(output_.get(), &device_, Header(1, 44100));
  EXPECT_EQ(cache_.Hits(), 1u);
  EXPECT_EQ(cache_.IdleCount(output_.get()), 2);
}

TEST_F(SourceVoiceCacheTest, TheVoiceAfterTheTwoHundredFiftySixthOfAFormatIsDestroyed) {
  std::vector<std::unique_ptr<Sound::OutputVoice>> voices;
  // The <= makes 257 voices, one more than the limit. They are all created first, since returning
  // each in turn would only reuse the same one.
  for (size_t i = 0; i <= SourceVoiceCache::kMaxIdlePerFormat; ++i) voices.push_back(NewVoice());
  for (std::unique_ptr<Sound::OutputVoice>& voice : voices)
    cache_.DestroySourceVoice(std::move(voice), output_.get(), Header(2, 44100), nullptr);
  EXPECT_EQ(cache_.IdleCount(output_.get()), 256);
  EXPECT_EQ(cache_.QueuedForDestruction(), 1u);
  // Deleted already counts the voice while it is still waiting in the queue.
  EXPECT_EQ(cache_.Deleted(), 1u);
}

TEST_F(SourceVoiceCacheTest, NineQueuedVoicesGoToTheDestroyJobEightWait) {
  // Without an output voice there is no idle list to join, so each voice goes straight to the
  // destruction queue.
  for (int i = 0; i < 8; ++i)
    cache_.DestroySourceVoice(NewVoice(), nullptr, Header(2, 44100), nullptr);
  cache_.Update();
  EXPECT_EQ(cache_.QueuedForDestruction(), 8u);
  EXPECT_EQ(cache_.Job(), nullptr);
  cache_.DestroySourceVoice(NewVoice(), nullptr, Header(2, 44100), nullptr);
  cache_.Update();
  EXPECT_EQ(cache_.QueuedForDestruction(), 0u);
  ASSERT_NE(cache_.Job(), nullptr);
  // The job destroys the voices in its own time, so the log may be counted only after it is done.
  cache_.Job()->WaitUntilDone();
  EXPECT_EQ(Destroyed(), 9u);
}

TEST_F(SourceVoiceCacheTest, AForgottenOutputVoiceTakesItsIdleVoicesWithIt) {
  std::unique_ptr<Sound::OutputVoice> first = NewVoice(), second = NewVoice();
  cache_.DestroySourceVoice(std::move(first), output_.get(), Header(2, 44100), nullptr);
  cache_.DestroySourceVoice(std::move(second), output_.get(), Header(1, 22050), nullptr);
  cache_.ForgetOutputVoice(std::move(output_));
  // Two idle voices of different formats plus the output voice itself, whose ownership was moved
  // in.
  EXPECT_EQ(cache_.QueuedForDestruction(), 3u);
  EXPECT_EQ(cache_.IdleCount(nullptr), 0);
}

TEST_F(SourceVoiceCacheTest, ShutdownDestroysEveryVoiceItHolds) {
  RecordingOutputVoice* playing = nullptr;
  std::unique_ptr<Sound::OutputVoice> parked = NewVoice(&playing), idle = NewVoice(),
                                      queued = NewVoice();
  // Puts the first voice in parking, so that parked, idle and queued voices are all present at
  // shutdown. The buffer never drains, so Shutdown cannot wait for it.
  playing->SetQueued(1);
  cache_.DestroySourceVoice(std::move(parked), output_.get(), Header(2, 44100), nullptr);
  cache_.DestroySourceVoice(std::move(idle), output_.get(), Header(2, 44100), nullptr);
  cache_.DestroySourceVoice(std::move(queued), nullptr, Header(2, 44100), nullptr);
  cache_.Shutdown();
  EXPECT_EQ(Destroyed(), 3u);
  EXPECT_EQ(cache_.ParkedCount(), 0u);
  EXPECT_EQ(cache_.IdleCount(output_.get()), 0);
  EXPECT_EQ(cache_.QueuedForDestruction(), 0u);
}

}  // namespace
