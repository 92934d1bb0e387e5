/*
 * Drives a WaveInCapture, mainly over a test device that delivers one constant sample value, so a
 * changed sample is the capture's own doing. Opening fixes the buffer size and queues the buffers,
 * starting lets them fill, and reading takes them one at a time. A read with nothing ready returns
 * 0, so the tests poll against a deadline.
 */
#include "sound/capture/wave_in_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "tests/sound/support/test_capture_device.h"

namespace {

using Sound::WaveInCapture;

const WaveFormat kVoiceFormat = WaveFormat::Pcm16(1, 11025);

std::unique_ptr<WaveInCapture> OpenCapture(int32_t total, int16_t value = 1000) {
  auto capture =
      std::make_unique<WaveInCapture>(std::make_unique<sound_test::TestCaptureDevice>(value));
  // An EXPECT, because a fatal ASSERT needs a function returning void; the capture is handed back
  // even if it did not open.
  EXPECT_TRUE(capture->Open(kVoiceFormat, total));
  return capture;
}

// Reads until a buffer comes (or ten seconds pass).
int32_t ReadOne(WaveInCapture& capture, std::vector<int16_t>& out) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int32_t n = 0;
  // A 0 only means "not yet". Past the deadline that 0 is returned, so a caller expecting 689
  // fails rather than hangs.
  while ((n = capture.Read(out.data(), static_cast<int32_t>(out.size()))) == 0 &&
         std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return n;
}

TEST(WaveInCapture, ATotalIsSplitIntoFourBuffers) {
  // The quarter is rounded up: 2757 / 4 is 689.25 and gives 690, and a total of 1 still gives one
  // sample per buffer.
  const struct { int32_t total, perBuffer; } cases[] = {{2756, 689}, {2757, 690}, {4, 1}, {1, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(OpenCapture(c.total)->SamplesPerBuffer(), c.perBuffer) << c.total;
}

TEST(WaveInCapture, NothingIsReadBeforeStart) {
  auto owned = std::make_unique<sound_test::TestCaptureDevice>();
  // Taken before the move, which hands over the pointer and leaves the object where it is.
  sound_test::TestCaptureDevice& device = *owned;
  WaveInCapture capture(std::move(owned));
  ASSERT_TRUE(capture.Open(kVoiceFormat, 2756));
  // Open hands the device its buffers; a device not started gives none back.
  EXPECT_GT(device.Queued(), 0u);
  EXPECT_EQ(device.Served(), 0u);
  std::vector<int16_t> out(4096);
  EXPECT_EQ(capture.Read(out.data(), static_cast<int32_t>(out.size())), 0);
  EXPECT_FALSE(capture.IsRecording());
}

TEST(WaveInCapture, TheFirstBufferAfterEveryStartFadesInQuadratically) {
  const std::unique_ptr<WaveInCapture> capture = OpenCapture(2756, 1000);
  std::vector<int16_t> out(689);
  // The second round shows that Start arms the fade again, not just Open.
  for (int round = 0; round < 2; ++round) {
    capture->Start();
    ASSERT_EQ(ReadOne(*capture, out), 689) << round;
    EXPECT_EQ(out[0], 0);
    // The gain is (index / length) squared: 344 / 689 is about 0.4993, its square 0.2493, so 1000
    // becomes 249 after truncation.
    EXPECT_EQ(out[344], static_cast<int16_t>(1000.0 * (344.0 / 689) * (344.0 / 689)));
    EXPECT_LT(out[688], 1000);
    ASSERT_EQ(ReadOne(*capture, out), 689) << round;
    EXPECT_EQ(out, std::vector<int16_t>(689, 1000)) << "later buffers are copied unchanged";
    capture->Stop();
    // Buffers recorded before the stop are read off before the next start.
    while (capture->Read(out.data(), 689) > 0) {
    }
  }
}

TEST(WaveInCapture, ACapacityTooSmallLeavesTheBufferForLater) {
  const std::unique_ptr<WaveInCapture> capture = OpenCapture(2756);
  capture->Start();
  std::vector<int16_t> small(688);
  std::vector<int16_t> out(689);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Without this wait the short read below could return 0 merely because nothing was recorded yet.
  while (capture->SamplesAvailable() < 689 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(capture->Read(small.data(), 688), 0);
  EXPECT_EQ(ReadOne(*capture, out), 689);
  EXPECT_EQ(out[0], 0);  // still the faded first buffer
}

TEST(WaveInCapture, TheNullDeviceNeverOpens) {
  WaveInCapture capture(std::make_unique<Sound::NullCaptureDevice>());
  EXPECT_FALSE(capture.Open(kVoiceFormat, 2756));
  EXPECT_FALSE(capture.IsOpen());
  // Starting after a failed Open must do nothing.
  capture.Start();
  EXPECT_FALSE(capture.IsRecording());
  std::vector<int16_t> out(689);
  EXPECT_EQ(capture.Read(out.data(), 689), 0);
}

TEST(WaveInCapture, ItAnswersAsTheVoiceSystemsCaptureDevice) {
  std::unique_ptr<WaveInCapture> capture = OpenCapture(2756, 50);
  VoiceCaptureDevice& voice = *capture;
  EXPECT_EQ(voice.BufferSamples(), 689u);
  voice.StartRecording();
  std::vector<int16_t> out(689);
  ASSERT_EQ(ReadOne(*capture, out), 689);
  voice.StopRecording();
  EXPECT_FALSE(capture->IsRecording());
  capture->Close();
  EXPECT_FALSE(capture->IsOpen());
}

}  // namespace
