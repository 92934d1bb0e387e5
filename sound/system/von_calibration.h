#pragma once
// The voice-recording calibration: for a given time the microphone's
// background is read buffer by buffer, each buffer's peak kept, and at the
// end the median peak becomes the voice-activation threshold.
//
// It runs on the main thread, stepped by the sound system's commit; the
// capture fills its buffers on the device's thread.

#include <cstdint>
#include <functional>
#include <memory>

#include "core/containers/auto_array.h"
#include "sound/capture/wave_in_capture.h"

namespace Sound {

class VoNCalibration {
 public:
  static constexpr uint32_t kSampleRate = 11025;
  static constexpr int32_t kRingSamples = 2756;
  static constexpr int32_t kScratchSamples = 1024;
  static constexpr int32_t kMaxPeaks = 65536;

  // The capture the calibration records through; opened on first use.
  WaveInCapture* Capture() const { return capture_.get(); }
  // Opens the capture unless it is open, made on first use over the device
  // `makeDevice` gives (null: the device that never opens); false when it
  // does not open.
  bool OpenCapture(const std::function<std::unique_ptr<CaptureDevice>()>& makeDevice);
  void CloseCapture();

  // Reserves the peak list, starts the capture and sets the end time.
  void Begin(float seconds, uint32_t nowMs);
  // Reads every buffer the capture holds; true once the end time is
  // reached or the capture is not open (the calibration is then over).
  bool Step(uint32_t nowMs);
  void StopCapture();
  // The median of the peaks as a linear level, or `current` without
  // peaks; the list is emptied either way.
  float TakeThreshold(float current);

  int32_t PeakCount() const { return peaks_.Size(); }

  // The peak at index count / 2 of the peaks sorted largest first, times
  // 2^-15; `current` when there are none.
  static float MedianThreshold(AutoArray<uint16_t>& peaks, float current);

 private:
  std::unique_ptr<WaveInCapture> capture_;
  AutoArray<uint16_t> peaks_;
  int16_t scratch_[kScratchSamples] = {};
  uint32_t endMs_ = 0;
};

}  // namespace Sound
