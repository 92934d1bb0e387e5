/*
 * Turns calls on a fake output device and its voices into lines of text in a shared log, which a
 * test compares with the calls it expects. The device passes its log to the voices it makes, so
 * calls on different voices stand in one list in the order they came. A voice also keeps some
 * state: its effect chain, the count of queued buffers and the last buffer submitted.
 * ProcessEffects and PlayBuffers add no line of their own; with them a test plays the audio
 * engine, on a second thread that has ended before they return.
 */
#include "tests/sound/support/recording_output_device.h"

#include <cstdio>
#include <thread>

#include "tests/sound/support/test_capture_device.h"

namespace sound_test {

// The lock is needed because a callback run by PlayBuffers may call a voice from the processing
// thread.
void CallLog::Add(std::string call) {
  std::lock_guard lock(lock_);
  calls_.push_back(std::move(call));
}

// Returns a copy taken under the lock, so the caller can walk it while others append; later calls
// do not show up in it.
std::vector<std::string> CallLog::Calls() const {
  std::lock_guard lock(lock_);
  return calls_;
}

// Volume 0.5 on "submix1" with operation set 0 logs "submix1.SetVolume 0.500 0". Three decimals
// keep the text stable for exact comparison.
bool RecordingOutputVoice::SetVolume(float volume, uint32_t operationSet) {
  char text[96];
  std::snprintf(text, sizeof(text), "%s.SetVolume %.3f %u", name_.c_str(), volume, operationSet);
  log_->Add(text);
  return true;
}

// Replaces the whole chain. An enabled stereo effect followed by a disabled mono one logs " 2+
// 1-"; an empty span logs " none" and leaves no effects.
bool RecordingOutputVoice::SetEffectChain(std::span<const Sound::EffectDescriptor> effects) {
  std::string text = name_ + ".SetEffectChain";
  if (effects.empty()) text += " none";
  effects_.clear();
  for (const Sound::EffectDescriptor& effect : effects) {
    text += " " + std::to_string(effect.outputChannels) + (effect.initiallyEnabled ? "+" : "-");
    // Locks with the voice's rate and channels as they are now, so both must be set before the
    // chain is.
    if (effect.processor != nullptr) effect.processor->LockForProcess(sampleRate, inputChannels);
    // An entry without a processor is kept too, so indexes match the descriptors passed in.
    effects_.push_back({effect.processor, effect.initiallyEnabled});
  }
  log_->Add(text);
  return true;
}

bool RecordingOutputVoice::SetEffectParameters(uint32_t index, const void* block, uint32_t size,
                                               uint32_t operationSet) {
  // Logged before the index check, so a refused call is recorded as well. The block's contents are
  // not logged, just its size.
  log_->Add(name_ + ".SetEffectParameters " + std::to_string(index) + " " + std::to_string(size) +
            " " + std::to_string(operationSet));
  if (index >= effects_.size() || effects_[index].processor == nullptr) return false;
  return effects_[index].processor->SetParameters(block, size);
}

// Takes effect at once; the operation set is merely logged. The flag reaches the processor through
// ProcessEffects, which calls disabled effects too.
bool RecordingOutputVoice::EnableEffect(uint32_t index, uint32_t operationSet) {
  log_->Add(name_ + ".EnableEffect " + std::to_string(index) + " " + std::to_string(operationSet));
  if (index >= effects_.size()) return false;
  effects_[index].enabled = true;
  return true;
}

bool RecordingOutputVoice::DisableEffect(uint32_t index, uint32_t operationSet) {
  log_->Add(name_ + ".DisableEffect " + std::to_string(index) + " " + std::to_string(operationSet));
  if (index >= effects_.size()) return false;
  effects_[index].enabled = false;
  return true;
}

void RecordingOutputVoice::ProcessEffects(std::vector<float>& samples,
                                          Sound::EffectBufferFlags flags) {
  // 1024 interleaved floats on a stereo voice are 512 frames; zero channels give zero frames
  // instead of a division by zero.
  const uint32_t frames =
      inputChannels == 0 ? 0 : static_cast<uint32_t>(samples.size()) / inputChannels;
  // The copy shares ownership of the processors, so they outlive a change of chain during
  // processing.
  std::vector<HeldEffect> effects = effects_;
  std::thread processing([&] {
    for (const HeldEffect& effect : effects)
      if (effect.processor != nullptr)
        effect.processor->Process(samples.data(), frames, effect.enabled, flags);
  });
  // The thread uses locals and the caller's samples by reference, so it must end before this
  // returns.
  processing.join();
}

void RecordingOutputVoice::PlayBuffers(uint32_t count, bool streamEnd) {
  std::thread processing([&] {
    for (uint32_t i = 0; i < count; ++i) {
      // The count drops before the callback, which therefore sees the finished buffer as gone.
      // With one buffer queued and a count of three, the queue stops at zero and OnBufferEnd still
      // runs three times.
      if (queued_.load() > 0) queued_.fetch_sub(1);
      if (callback != nullptr) callback->OnBufferEnd();
    }
    if (streamEnd && callback != nullptr) callback->OnStreamEnd();
  });
  processing.join();
}

bool RecordingOutputVoice::SetFilterParameters(const Sound::OutputFilter& filter,
                                               uint32_t operationSet) {
  char text[128];
  std::snprintf(text, sizeof(text), "%s.SetFilterParameters %d %.4f %.3f %u", name_.c_str(),
                static_cast<int>(filter.type), filter.frequency, filter.oneOverQ, operationSet);
  log_->Add(text);
  return true;
}

uint32_t RecordingOutputVoice::SetOutputMatrix(Sound::OutputVoice* destination,
                                               uint32_t sourceChannels,
                                               uint32_t destinationChannels, const float* matrix,
                                               uint32_t operationSet) {
  // The destination is logged as present or absent, not by name.
  std::string text = name_ + ".SetOutputMatrix " + (destination != nullptr ? "to" : "none") + " " +
                     std::to_string(sourceChannels) + "x" + std::to_string(destinationChannels);
  // The matrix must hold sourceChannels * destinationChannels floats: 1x2 with {1, 0.5} logs "1x2
  // 1.000 0.500".
  for (uint32_t i = 0; i < sourceChannels * destinationChannels; ++i) {
    char value[24];
    std::snprintf(value, sizeof(value), " %.3f", matrix[i]);
    text += value;
  }
  log_->Add(text + " " + std::to_string(operationSet));
  return matrixError;
}

// The object lives on until its owner drops it, so the log can show whether this call was made.
void RecordingOutputVoice::DestroyVoice() {
  log_->Add(name_ + ".DestroyVoice");
}

uint32_t RecordingOutputVoice::SubmitSourceBuffer(const Sound::OutputBuffer& buffer) {
  char text[160];
  std::snprintf(text, sizeof(text), "%s.SubmitSourceBuffer %u %u %u %u %u", name_.c_str(),
                buffer.flags, buffer.audioBytes, buffer.playBegin, buffer.playLength,
                buffer.loopCount);
  log_->Add(text);
  lastBuffer = buffer;
  // From here the count falls through PlayBuffers, FlushSourceBuffers or SetQueued; Start and Stop
  // leave it alone.
  queued_.fetch_add(1);
  return 0;
}

uint32_t RecordingOutputVoice::Start(uint32_t operationSet) {
  log_->Add(name_ + ".Start " + std::to_string(operationSet));
  return 0;
}

uint32_t RecordingOutputVoice::Stop(uint32_t operationSet) {
  log_->Add(name_ + ".Stop " + std::to_string(operationSet));
  return 0;
}

// Empties the queue without calling OnBufferEnd for the dropped buffers.
uint32_t RecordingOutputVoice::FlushSourceBuffers() {
  log_->Add(name_ + ".FlushSourceBuffers");
  queued_.store(0);
  return 0;
}

bool RecordingOutputVoice::SetFrequencyRatio(float ratio, uint32_t operationSet) {
  char text[96];
  std::snprintf(text, sizeof(text), "%s.SetFrequencyRatio %.3f %u", name_.c_str(), ratio,
                operationSet);
  log_->Add(text);
  return true;
}

bool RecordingOutputVoice::SetOutputVoices(Sound::OutputVoice* destination, uint32_t sendFlags) {
  // The cast gives null for a null destination and for a voice of another type, so both log
  // "none".
  const auto* named = dynamic_cast<const RecordingOutputVoice*>(destination);
  log_->Add(name_ + ".SetOutputVoices " + (named != nullptr ? named->Name() : "none") + " " +
            std::to_string(sendFlags));
  return true;
}

bool RecordingOutputVoice::SetOutputVoiceList(std::span<Sound::OutputVoice* const> destinations,
                                              uint32_t sendFlags) {
  std::string text = name_ + ".SetOutputVoiceList";
  for (Sound::OutputVoice* const destination : destinations) {
    const auto* named = dynamic_cast<const RecordingOutputVoice*>(destination);
    text += " " + (named != nullptr ? named->Name() : std::string("none"));
  }
  log_->Add(text + " " + std::to_string(sendFlags));
  return true;
}

void RecordingOutputVoice::ExitLoop(uint32_t operationSet) {
  log_->Add(name_ + ".ExitLoop " + std::to_string(operationSet));
}

void RecordingOutputDevice::Release() {
  log_->Add("device.Release");
}

std::unique_ptr<Sound::OutputVoice> RecordingOutputDevice::CreateSourceVoice(
    const Sound::SourceVoiceRequest& request, uint32_t& error) {
  char text[160];
  std::snprintf(text, sizeof(text), "device.CreateSourceVoice %u %u %u %u %u %.1f %u %s",
                request.format.formatTag, request.format.channels, request.format.samplesPerSec,
                request.format.blockAlign, request.format.bitsPerSample, request.maxFrequencyRatio,
                request.sendFlags, request.send != nullptr ? "send" : "none");
  log_->Add(text);
  // Refusal comes after logging but before numbering: the attempt is recorded, the next voice gets
  // the next unused number, and lastSource stays as it was.
  if (refuse) {
    error = 0x88960001u;
    return nullptr;
  }
  auto voice =
      std::make_unique<RecordingOutputVoice>("source" + std::to_string(++sourceVoices_), log_);
  // Set before the voice is handed out, because SetEffectChain and ProcessEffects work from these
  // values.
  voice->inputChannels = request.format.channels;
  voice->sampleRate = request.format.samplesPerSec;
  voice->callback = request.callback;
  // The caller owns the voice, so this pointer is good just as long as the caller keeps it.
  lastSource = voice.get();
  return voice;
}

std::unique_ptr<Sound::OutputVoice> RecordingOutputDevice::CreateSubmixVoice(
    const Sound::SubmixVoiceRequest& request, uint32_t& error) {
  const auto* named = dynamic_cast<const RecordingOutputVoice*>(request.send);
  char text[160];
  std::snprintf(text, sizeof(text), "device.CreateSubmixVoice %u %u %u %u %s %u", request.channels,
                request.sampleRate, request.flags, request.processingStage,
                named != nullptr ? named->Name().c_str() : "none", request.sendFlags);
  log_->Add(text);
  if (refuseSubmix) {
    error = 0x88960001u;
    return nullptr;
  }
  // Submixes have their own numbering, get no callback and do not change lastSource.
  auto voice =
      std::make_unique<RecordingOutputVoice>("submix" + std::to_string(++submixVoices_), log_);
  voice->inputChannels = request.channels;
  voice->sampleRate = request.sampleRate;
  return voice;
}

std::unique_ptr<Sound::CaptureDevice> RecordingOutputDevice::CreateCaptureDevice() {
  log_->Add("device.CreateCaptureDevice");
  // Microphones made here share one progress object, so Capture() counts the buffers of them all
  // together.
  return std::make_unique<TestCaptureDevice>(captureValue_, capture_);
}

}  // namespace sound_test
