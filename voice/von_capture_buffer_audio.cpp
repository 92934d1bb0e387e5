/*
 * Carries microphone samples from the capture device to the recorder. Create opens the device and
 * sizes the buffer, and Attach registers the callback that then reads the device on the loop's
 * thread. The waiting samples start at index 0 and writePosition_ counts them; what the recorder
 * consumes is cut from the front. Device calls are made under the audio lock, while the recorder
 * runs outside it.
 */
#include "voice/von_capture_buffer_audio.h"

#include <algorithm>
#include <span>

VoNCaptureBufferAudio::VoNCaptureBufferAudio(VoNCallbackLoop& loop, VoNRecorder& recorder, VoiceAudio& audio)
    : VoNSoundBuffer(true), loop_(loop), recorder_(recorder), audio_(audio) {
  callback_.periodMs = kCallbackPeriodMs;
  callback_.callback = [this](uint32_t) { OnCallback(); };
}

// The registered callback captures this object, so Close has to take it off the loop before the
// members go.
VoNCaptureBufferAudio::~VoNCaptureBufferAudio() { Close(); }

bool VoNCaptureBufferAudio::Create(uint32_t samples) {
  VoiceAudioDevice* const device = audio_.Device();
  {
    platform::ScopedLock lock(audio_.Lock());
    if (device != nullptr) device_ = device->OpenCapture(format_.sampleRate, samples);
  }
  if (!device_) {
    samples_.clear();
    return false;
  }
  samples_.assign(samples, 0);
  ringSize_ = samples;
  writePosition_ = 0;
  lowThreshold_ = (samples + 2) / 4;
  highThreshold_ = lowThreshold_ * 5 / 4;
  return true;
}

void VoNCaptureBufferAudio::StartRecording() {
  platform::ScopedLock lock(audio_.Lock());
  if (device_) device_->StartRecording();
}

void VoNCaptureBufferAudio::StopRecording() {
  platform::ScopedLock lock(audio_.Lock());
  if (device_) device_->StopRecording();
}

void VoNCaptureBufferAudio::Pause() {
  Suspend();
  StopRecording();
  SetStopped(true);
}

void VoNCaptureBufferAudio::Resume() {
  Unsuspend();
  StartRecording();
  SetStopped(false);
}

void VoNCaptureBufferAudio::Close() {
  // Set before Detach, which would otherwise switch recording on again at its end.
  SetStopped(true);
  // Must run before the lock is taken: Remove waits for a running callback, and that callback may
  // be waiting for the same lock.
  Detach();
  platform::ScopedLock lock(audio_.Lock());
  if (device_) device_->StopRecording();
  device_.reset();
  ringSize_ = 0;
  writePosition_ = 0;
  samples_.clear();
}

void VoNCaptureBufferAudio::ReleaseSamples(uint32_t count) {
  count = std::min(count, writePosition_);
  // With 1000 samples waiting and 640 released, the last 360 move to the front.
  std::move(samples_.begin() + count, samples_.begin() + writePosition_, samples_.begin());
  writePosition_ -= count;
}

// The position is ignored, since the waiting samples begin at index 0.
VoNSampleRegion VoNCaptureBufferAudio::Lock(uint32_t, uint32_t count) {
  VoNSampleRegion region;
  region.first = {reinterpret_cast<uint8_t*>(samples_.data()), std::min(count, writePosition_)};
  return region;
}

void VoNCaptureBufferAudio::Attach() {
  if (!registered_) registered_ = loop_.Add(callback_);
  if (!IsStopped()) StartRecording();
}

void VoNCaptureBufferAudio::Detach() {
  StopRecording();
  if (registered_) loop_.Remove(callback_);
  registered_ = false;
  // Forgets an earlier Suspend, so that a later Unsuspend does not register the callback again.
  suspended_ = false;
  if (!IsStopped()) StartRecording();
}

void VoNCaptureBufferAudio::Suspend() {
  StopRecording();
  // suspended_ is set only when a callback was actually removed, so Unsuspend restores nothing
  // that was not attached.
  if (!registered_) return;
  loop_.Remove(callback_);
  registered_ = false;
  suspended_ = true;
}

void VoNCaptureBufferAudio::Unsuspend() {
  if (suspended_) {
    registered_ = loop_.Add(callback_);
    suspended_ = false;
  }
  StartRecording();
}

void VoNCaptureBufferAudio::OnCallback() {
  if (!device_) return;
  {
    platform::ScopedLock lock(audio_.Lock());
    const uint32_t available = device_->Available();
    const uint32_t room = ringSize_ - writePosition_;
    const uint32_t readable = std::min(available, room);
    const uint32_t oneBuffer = device_->BufferSamples();
    const bool stopped = IsStopped();
    // While running, it waits for a full device buffer; once stopped, it also takes a smaller
    // remainder that fits. With a buffer of 800, 300 available and room for 1000, only a stopped
    // capture reads the 300.
    if (available > 0 && ((!stopped && readable >= oneBuffer) || (stopped && (room >= available || readable >= oneBuffer))))
      writePosition_ += std::min(readable, device_->Read(std::span<int16_t>(samples_.data() + writePosition_, readable)));
  }
  // Runs even when nothing new was read, which gives samples left over from earlier passes another
  // turn.
  ReleaseSamples(recorder_.ProcessCapture(*this, 0, 0, writePosition_));
}
