#include "tests/sound/support/recording_output_device.h"

#include <cstdio>

#include "tests/sound/support/test_capture_device.h"

namespace sound_test {

void CallLog::Add(std::string call) {
  std::lock_guard lock(lock_);
  calls_.push_back(std::move(call));
}

std::vector<std::string> CallLog::Calls() const {
  std::lock_guard lock(lock_);
  return calls_;
}

bool RecordingOutputVoice::SetVolume(float volume, uint32_t operationSet) {
  char text[96];
  std::snprintf(text, sizeof(text), "%s.SetVolume %.3f %u", name_.c_str(), volume, operationSet);
  log_->Add(text);
  return true;
}

bool RecordingOutputVoice::SetEffectChain(const Sound::EffectChain* chain) {
  log_->Add(name_ + (chain == nullptr ? ".SetEffectChain none" : ".SetEffectChain"));
  return true;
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
  std::string text = name_ + ".SetOutputMatrix " + (destination != nullptr ? "to" : "none") + " " +
                     std::to_string(sourceChannels) + "x" + std::to_string(destinationChannels);
  for (uint32_t i = 0; i < sourceChannels * destinationChannels; ++i) {
    char value[24];
    std::snprintf(value, sizeof(value), " %.3f", matrix[i]);
    text += value;
  }
  log_->Add(text + " " + std::to_string(operationSet));
  return matrixError;
}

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
  const auto* named = dynamic_cast<const RecordingOutputVoice*>(destination);
  log_->Add(name_ + ".SetOutputVoices " + (named != nullptr ? named->Name() : "none") + " " +
            std::to_string(sendFlags));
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
  if (refuse) {
    error = 0x88960001u;
    return nullptr;
  }
  return std::make_unique<RecordingOutputVoice>("source" + std::to_string(++sourceVoices_), log_);
}

std::unique_ptr<Sound::CaptureDevice> RecordingOutputDevice::CreateCaptureDevice() {
  log_->Add("device.CreateCaptureDevice");
  return std::make_unique<TestCaptureDevice>(captureValue_, capture_);
}

}  // namespace sound_test
