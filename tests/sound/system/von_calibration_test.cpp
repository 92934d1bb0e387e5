/*
 * Runs the background-noise calibration of the sound system against a recording device whose
 * microphone delivers a constant value. A calibration advances through Commit: commits collect
 * buffer peaks, and the first commit after the time is up turns their median into the threshold.
 * Calibration time comes from a fake millisecond clock that moves when a test adds to it, while
 * capture buffers come back in real time and have to be waited for.
 */
#include "sound/system/von_calibration.h"

#include <gtest/gtest.h>

#include <chrono>

#include "sound/system/output_sound_system.h"
#include "tests/sound/support/recording_output_device.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"

namespace {

using vorn::test::Slot;

TEST(VoNCalibrationThreshold, TheMedianOfThePeaksLargestFirstBecomesTheThreshold) {
  // The median is the entry at count / 2 after sorting largest first. {1, 2, 3, 4} becomes 4, 3,
  // 2, 1 and entry 2 is the value 2, so an even count takes the lower middle value. A peak of
  // 32768 is full scale, 1.0, and no peaks give the fallback passed in.
  const struct {
    std::vector<uint16_t> peaks;
    float expected;
  } cases[] = {
      {{100, 300, 200}, 200.0f / 32768.0f},
      {{1, 2, 3, 4}, 2.0f / 32768.0f},
      {{32768}, 1.0f},
      {{}, 0.03f},
  };
  for (const auto& c : cases) {
    AutoArray<uint16_t> peaks;
    for (const uint16_t peak : c.peaks) peaks.Add(peak);
    EXPECT_FLOAT_EQ(Sound::VoNCalibration::MedianThreshold(peaks, 0.03f), c.expected)
        << c.peaks.size();
    // The call also empties the list, so peaks of one measurement cannot count in the next.
    EXPECT_TRUE(peaks.Empty());
  }
}

class VoNCalibrationTest : public testing::Test {
 protected:
  // Without a device capture_ stays null, and CommitUntilPeaks must not be used then.
  Ref<OutputSoundSystem> Make(int16_t captureValue, bool withDevice) {
    Sound::OutputSoundSystemSetup setup;
    setup.profilePath = [] { return std::string(); };
    setup.uiTimeMs = [this] { return nowMs_; };
    const Ref<OutputSoundSystem> system = new OutputSoundSystem(setup);
    if (withDevice) {
      auto device = std::make_unique<sound_test::RecordingOutputDevice>(captureValue);
      // Taken before the move, because the device belongs to the system afterwards.
      capture_ = device->Capture();
      system->AttachDevice(std::move(device));
    }
    return system;
  }
  // Commits until the capture has given `peaks` buffers or a time-out; between
  // commits it waits for the microphone to give back its next buffer.
  void CommitUntilPeaks(OutputSoundSystem& system, const Sound::VoNCalibration& calibration,
                        int peaks) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (calibration.PeakCount() < peaks) {
      // Read before the commit: a buffer that comes back during Commit already exceeds this count,
      // so the wait below returns at once instead of missing it.
      const size_t served = capture_->Count();
      system.Commit();
      if (calibration.PeakCount() >= peaks || !capture_->WaitForMoreThan(served, end)) return;
    }
  }

  std::shared_ptr<sound_test::CaptureProgress> capture_;
  uint32_t nowMs_ = 5000;
  vorn::test::RecordingFrameFunctions log_;
  vorn::test::ReportLogOpen reportLog_;
};

TEST_F(VoNCalibrationTest, TheBackgroundLevelBecomesTheThresholdWhenTheTimeIsUp) {
  const Ref<OutputSoundSystem> system = Make(1000, true);
  system->SetVoNRecThreshold(0.2f);
  system->StartVoNCalibration(2.0f);
  EXPECT_TRUE(system->IsVoNRecording());
  ASSERT_NE(system->Calibration().Capture(), nullptr);
  EXPECT_EQ(system->Calibration().Capture()->SamplesPerBuffer(), 689);
  // Five peaks put the median at entry 2. A quieter first buffer sorts last, to entry 4, and
  // cannot become the threshold.
  CommitUntilPeaks(*system, system->Calibration(), 5);
  // The helper also returns after a time-out, so the count is checked here.
  ASSERT_GE(system->Calibration().PeakCount(), 5);
  EXPECT_TRUE(system->IsVoNRecording());
  EXPECT_FLOAT_EQ(system->GetVoNThreshold(), 0.2f) << "unchanged while it measures";
  // The clock goes from 5000 to 7000, exactly the 2 s asked for, which already counts as time up.
  nowMs_ += 2000;
  system->Commit();
  EXPECT_FALSE(system->IsVoNRecording());
  // The first buffer fades in; the median is a full one.
  EXPECT_FLOAT_EQ(system->GetVoNThreshold(), 1000.0f / 32768.0f);
  EXPECT_FLOAT_EQ(system->GetVoNRecThreshold(), 0.2f) << "the configured threshold stays";
  EXPECT_EQ(system->Calibration().PeakCount(), 0);
}

TEST_F(VoNCalibrationTest, WithoutARecordingDeviceItEndsAtTheNextCommitAndTheThresholdStays) {
  const Ref<OutputSoundSystem> system = Make(1000, false);
  system->SetVoNRecThreshold(0.1f);
  system->StartVoNCalibration(1.0f);
  EXPECT_TRUE(log_.Contains(Slot::LstF, "Recording audio device initialization failed."));
  EXPECT_TRUE(system->IsVoNRecording());
  system->Commit();
  EXPECT_FALSE(system->IsVoNRecording()) << "a capture that is not open ends the calibration";
  EXPECT_FLOAT_EQ(system->GetVoNThreshold(), 0.1f);
}

TEST_F(VoNCalibrationTest, StoppingEndsTheRecordingWithoutANewThreshold) {
  const Ref<OutputSoundSystem> system = Make(1000, true);
  system->StartVoNCalibration(5.0f);
  CommitUntilPeaks(*system, system->Calibration(), 2);
  system->StopVoNRecording();
  EXPECT_FALSE(system->IsVoNRecording());
  EXPECT_FALSE(system->Calibration().Capture()->IsRecording());
  // The starting threshold, as this test sets none. A full buffer would have given 1000 / 32768,
  // about 0.0305, close but not equal.
  EXPECT_FLOAT_EQ(system->GetVoNThreshold(), 0.03f);
}

}  // namespace
