/*
 * Plays sound that arrives in decoded blocks: Open creates the source voice for a given format,
 * and SubmitBuffer copies each block into the next slot of the ring and queues it there. The count
 * of free slots drops with each submission and rises again when the device calls OnBufferEnd, so a
 * caller can ask HasFreeBuffer before pushing more. The methods that use the voice take
 * voiceLock_, and once ForgetSoundSystem has run Open refuses, so the wave stays without a voice.
 */
#include "sound/waves/output_decoder_wave.h"

#include <algorithm>
#include <cstring>

#include "core/profiler/profiler.h"
#include "sound/system/output_sound_system.h"

namespace Sound {

OutputDecoderWave::OutputDecoderWave(OutputSoundSystem& system) : system_(&system) {
  for (Ref<AudioBuffer>& buffer : buffers_) buffer = new AudioBuffer(0);
}

OutputDecoderWave::~OutputDecoderWave() {
  DestroyVoice();
}

void OutputDecoderWave::DestroyVoice() {
  const std::lock_guard guard(voiceLock_);
  if (voice_ == nullptr) return;
  voice_->DestroyVoice();
  voice_.reset();
}

void OutputDecoderWave::ForgetSoundSystem() {
  // DestroyVoice takes voiceLock_ itself and the mutex is not recursive, so it has to finish
  // before the guard below is taken.
  DestroyVoice();
  const std::lock_guard guard(voiceLock_);
  system_ = nullptr;
}

bool OutputDecoderWave::IsFinished() const {
  const std::lock_guard guard(voiceLock_);
  return voice_ == nullptr || streamEnds_.load() > 0;
}

bool OutputDecoderWave::Open(int32_t channels, int32_t sampleRate, int32_t bitsPerSample,
                             int32_t formatTag) {
  const std::lock_guard guard(voiceLock_);
  if (system_ == nullptr || system_->GetOutputDevice() == nullptr || voice_ != nullptr)
    return false;
  if (channels <= 0 || sampleRate <= 0 || bitsPerSample <= 0) return false;
  SourceVoiceRequest request;
  request.format.formatTag = static_cast<uint16_t>(formatTag);
  request.format.channels = static_cast<uint16_t>(channels);
  request.format.samplesPerSec = static_cast<uint32_t>(sampleRate);
  // Bytes per frame: 16 bits on 2 channels give 16 * 2 / 8 = 4, and at 44100 Hz the byte rate is
  // 176400.
  request.format.blockAlign = static_cast<uint16_t>(bitsPerSample * channels / 8);
  request.format.avgBytesPerSec = request.format.samplesPerSec * request.format.blockAlign;
  request.format.bitsPerSample = static_cast<uint16_t>(bitsPerSample);
  request.flags = 2;
  request.maxFrequencyRatio = 1.0f;
  request.callback = this;
  freeBuffers_.store(kBuffers);
  streamEnds_.store(0);
  next_ = 0;
  uint32_t error = 0;
  voice_ = system_->GetOutputDevice()->CreateSourceVoice(request, error);
  return voice_ != nullptr;
}

bool OutputDecoderWave::SubmitBuffer(const void* data, size_t size, bool endOfStream) {
  ProfilerScope scope("fbOggOgg", "Sound::OutputDecoderWave::SubmitBuffer");
  const std::lock_guard guard(voiceLock_);
  if (voice_ == nullptr || data == nullptr || size == 0 || size > kMaxBlockBytes) return false;
  if (!HasFreeBuffer()) return false;
  Ref<AudioBuffer>& buffer = buffers_[next_];
  if (buffer->Capacity() < size) buffer = new AudioBuffer(size);
  buffer->Refill(size);
  std::memcpy(buffer->Data(), data, size);
  OutputBuffer submitted;
  submitted.flags = endOfStream ? OutputBuffer::kEndOfStream : 0;
  submitted.audioBytes = static_cast<uint32_t>(size);
  submitted.data = buffer->Data();
  // The slot is taken before the block is queued. In the other order OnBufferEnd could arrive
  // first on the device's thread and lift the count above 32.
  freeBuffers_.fetch_sub(1);
  next_ = (next_ + 1) % kBuffers;
  voice_->SubmitSourceBuffer(submitted);
  return true;
}

uint64_t OutputDecoderWave::GetSamplesPlayed() {
  const std::lock_guard guard(voiceLock_);
  if (voice_ == nullptr) return 0;
  // The highest count seen is kept, so the reported progress does not step back if the voice
  // reports a smaller number.
  mostPlayed_ = std::max(mostPlayed_, voice_->SamplesPlayed());
  return mostPlayed_;
}

void OutputDecoderWave::SetPaused(bool paused) {
  if (paused)
    Pause();
  else
    Resume();
}

void OutputDecoderWave::Resume() {
  const std::lock_guard guard(voiceLock_);
  if (voice_ != nullptr) voice_->Start(system_ != nullptr ? system_->OperationSet() : 0);
}

void OutputDecoderWave::Pause() {
  const std::lock_guard guard(voiceLock_);
  if (voice_ != nullptr) voice_->Stop(system_ != nullptr ? system_->OperationSet() : 0);
}

}  // namespace Sound
