#pragma once
// Several sounds mixed into one buffer for one wave, each at its own gain,
// the mix done on an audio worker.
//
// All sub-streams share one frequency; the mix is stereo when any of them
// is. Sub-streams at or below -50 dB take no part. At most 16 sub-streams.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/strings/interned_string.h"
#include "sound/definitions/audio_buffer.h"
#include "sound/jobs/audio_job.h"
#include "sound/streams/abstract_audio_stream.h"
#include "sound/streams/audio_stream.h"

namespace Sound {

struct MultiAudioSubStream {
  float volume = 1.0f;
  InternedString name;
  Ref<AudioStream> stream;

  // -50 dB as a linear gain: quieter sub-streams are skipped.
  static constexpr float kSilentGain = 0.0031622776f;
  bool IsActive() const { return !stream.IsNull() && volume > kSilentGain; }
};

namespace Internal {

class StreamMixerJob : public Threading::AudioJob {
 public:
  StreamMixerJob(int32_t outputChannels, AutoArray<MultiAudioSubStream> subStreams,
                 int32_t dataSize)
      : outputChannels_(outputChannels), subStreams_(std::move(subStreams)), dataSize_(dataSize) {}
  bool Process() override;
  const char* GetName() const override { return "StreamMixerJob"; }

  const Ref<AudioBuffer>& GetMixed() const { return mixed_; }
  const AutoArray<MultiAudioSubStream>& GetSubStreams() const { return subStreams_; }

  // Mixes `input` samples of `inputChannels` into `output` (copying in copy
  // mode, adding otherwise), saturated. False for a channel pairing other
  // than equal or mono into stereo.
  static bool MixSamples(const int16_t* input, int32_t inputSamples, int32_t inputChannels,
                         int16_t* output, int32_t outputSamples, int32_t outputChannels, float gain,
                         bool copy);

 private:
  bool Mix(MultiAudioSubStream& subStream, bool copy);

  int32_t outputChannels_;
  AutoArray<MultiAudioSubStream> subStreams_;
  int32_t dataSize_;
  Ref<AudioBuffer> mixed_;
};

}  // namespace Internal

class MultiAudioStream : public AbstractAudioStream {
 public:
  static constexpr int32_t kMaxSubStreams = 16;

  size_t GetMemoryUsed() const override;
  AudioLoadResult Load(bool headerOnly, bool loop, int32_t startPosition) override;
  AudioLoadResult LoadNext(bool loop) override;
  void Reset() override;
  const uint8_t* Lock(int32_t& size) override;
  void Unlock(int32_t) override {}
  int32_t GetLoadPosition() const override { return 0; }
  int32_t GetPlayedPosition() const override { return 0; }
  bool GetHeader(AudioHeader& header) const override;
  int32_t GetDataSize() const override { return static_cast<int32_t>(header_.dataSize); }
  bool IsStreamed() const override { return false; }
  bool Duplicate(AbstractAudioStream& other) override;
  int32_t GetObjectSize() const override { return static_cast<int32_t>(sizeof(MultiAudioStream)); }
  bool IsKindOf(AudioStreamType type) const override {
    return type == AudioStreamType::kMulti || AbstractAudioStream::IsKindOf(type);
  }

  // False once kMaxSubStreams are there.
  bool AddSubStream(const InternedString& name, float volume);
  void SetRebuilding(bool on) { rebuilding_ = on ? 1 : 0; }
  bool CanRebuild() const { return rebuilding_ == 0; }
  int32_t SubStreamCount() const { return subStreams_.Size(); }

 private:
  AudioLoadResult PollMixer();
  AudioLoadResult LoadSubStreams(bool headerOnly);
  bool CheckHeaders(AudioHeader& mixed) const;

  AutoArray<MultiAudioSubStream> subStreams_;
  AudioHeader header_;
  Ref<AudioBuffer> mixed_;
  int32_t rebuilding_ = 0;
  Ref<Internal::StreamMixerJob> mixerJob_;
};

}  // namespace Sound
