/*
 * Measures the microphone's background level and turns it into a threshold. The capture is opened
 * first, then Begin starts it and fixes the end time, and Step is called until it returns true,
 * adding one peak per buffer read. StopCapture and TakeThreshold finish the run; the latter
 * empties the peak list, which Begin does not do.
 */
#include "sound/system/von_calibration.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "voice/streams/wave_format.h"

namespace Sound {

namespace {

// A millisecond stamp advanced by seconds rounded to the millisecond,
// saturating at the ends of the 32-bit range.
uint32_t AddSeconds(uint32_t stampMs, float seconds) {
  const double sum =
      static_cast<double>(static_cast<int32_t>(stampMs)) + std::rint(seconds * 1000.0);
  const double clamped = std::clamp(sum, -2147483647.0, 2147483647.0);
  return static_cast<uint32_t>(static_cast<int32_t>(clamped));
}

// The signed difference keeps the order right when the stamp wraps past zero: now 5 against end
// 0xFFFFFFF0 gives 21, so the end has passed.
bool Before(uint32_t nowMs, uint32_t endMs) {
  return static_cast<int32_t>(nowMs - endMs) < 0;
}

uint16_t Peak(const int16_t* samples, int32_t count) {
  int32_t peak = 0;
  // Samples are widened before abs because -32768 has no positive 16-bit counterpart; its peak of
  // 32768 still fits the unsigned result.
  for (int32_t i = 0; i < count; ++i)
    peak = std::max(peak, std::abs(static_cast<int32_t>(samples[i])));
  return static_cast<uint16_t>(peak);
}

}  // namespace

bool VoNCalibration::OpenCapture(
    const std::function<std::unique_ptr<CaptureDevice>()>& makeDevice) {
  if (capture_ == nullptr) capture_ = std::make_unique<WaveInCapture>(makeDevice());
  if (capture_->IsOpen()) return true;
  return capture_->Open(WaveFormat::Pcm16(1, kSampleRate), kRingSamples);
}

void VoNCalibration::CloseCapture() {
  if (capture_ != nullptr) capture_->Close();
}

void VoNCalibration::Begin(float seconds, uint32_t nowMs) {
  const int32_t perBuffer = capture_ != nullptr ? capture_->SamplesPerBuffer() : 0;
  if (perBuffer > 0) {
    // Whole buffers per second times rounded seconds, times four for headroom: 1000 samples per
    // buffer and 3 seconds reserve 11 * 3 * 4 = 132 entries.
    const double wanted = static_cast<double>(kSampleRate / static_cast<uint32_t>(perBuffer)) *
                          std::max(std::rint(static_cast<double>(seconds)), 0.0) * 4.0;
    const int32_t entries = static_cast<int32_t>(std::min(wanted, static_cast<double>(kMaxPeaks)));
    peaks_.Reserve(entries, entries);
  }
  if (capture_ != nullptr) capture_->Start();
  endMs_ = AddSeconds(nowMs, seconds);
}

bool VoNCalibration::Step(uint32_t nowMs) {
  if (capture_ == nullptr || !capture_->IsOpen() || !Before(nowMs, endMs_)) return true;
  const int32_t chunk = std::min(capture_->SamplesPerBuffer(), kScratchSamples);
  // Each read hands a buffer back to the device, so the loop ends once the
  // ready buffers are read even while the device keeps recording.
  for (int32_t read = 0; read < WaveInCapture::kBuffers && capture_->SamplesAvailable() > 0;
       ++read) {
    const int32_t got = capture_->Read(scratch_, chunk);
    if (got <= 0) break;
    // A full list drops the peak, but the buffer has still been read.
    if (peaks_.Size() < kMaxPeaks) peaks_.Add(Peak(scratch_, got));
  }
  return false;
}

void VoNCalibration::StopCapture() {
  if (capture_ != nullptr) capture_->Stop();
}

float VoNCalibration::TakeThreshold(float current) {
  return MedianThreshold(peaks_, current);
}

float VoNCalibration::MedianThreshold(AutoArray<uint16_t>& peaks, float current) {
  if (peaks.Empty()) return current;
  std::sort(peaks.Data(), peaks.Data() + peaks.Size(), std::greater<uint16_t>());
  // For an even count this is the lower of the two middle peaks: 400, 300, 200, 100 picks index 2,
  // so 200 / 32768, about 0.006.
  const float threshold = static_cast<float>(peaks[peaks.Size() / 2]) * (1.0f / 32768.0f);
  peaks.Clear();
  return threshold;
}

}  // namespace Sound
