#pragma once
// One sound file's PCM data for a wave: loaded whole and shared through the
// stream cache, or streamed as a ring of parts of 4096 frames.
//
// A stream holds at most one pending job and reads its results only once
// the job is done; parts move from the job to the ready list, from there to
// the voice (locked) and are released as they are played.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/strings/interned_string.h"
#include "sound/definitions/audio_buffer.h"
#include "sound/streams/abstract_audio_stream.h"
#include "sound/streams/audio_stream_jobs.h"
#include "voice/streams/wave_stream.h"

namespace Sound {

class AudioStream : public AbstractAudioStream {
 public:
  explicit AudioStream(InternedString name) : name_(std::move(name)) {}

  size_t GetMemoryUsed() const override;
  AudioLoadResult Load(bool headerOnly, bool loop, int32_t startPosition) override;
  AudioLoadResult LoadNext(bool loop) override;
  void Reset() override;
  const uint8_t* Lock(int32_t& size) override;
  void Unlock(int32_t parts) override;
  int32_t GetLoadPosition() const override { return loadPosition_; }
  int32_t GetPlayedPosition() const override { return playedPosition_; }
  bool GetHeader(AudioHeader& header) const override;
  int32_t GetDataSize() const override { return static_cast<int32_t>(header_.dataSize); }
  bool IsStreamed() const override;
  bool Duplicate(AbstractAudioStream& other) override;
  int32_t GetObjectSize() const override { return static_cast<int32_t>(sizeof(AudioStream)); }
  bool IsKindOf(AudioStreamType type) const override {
    return type == AudioStreamType::kStream || AbstractAudioStream::IsKindOf(type);
  }

  const InternedString& GetName() const { return name_; }
  int32_t GetRingSize() const { return ringSize_; }
  int32_t ReadyParts() const { return readyParts_.Size(); }
  int32_t LockedParts() const { return lockedParts_.Size(); }
  bool HasPendingJob() const { return !pendingJob_.IsNull(); }

 private:
  AudioLoadResult Answer(bool headerOnly) const { return headerOnly ? HeaderReady : LoadDone; }
  AudioLoadResult StartJob(Ref<Internal::AudioStreamJob> job);
  AudioLoadResult PollJob();
  void AdoptFileStream(const Ref<WaveStream>& fileStream);
  AudioLoadResult TakeContent(const Internal::LoadContentJob& job);
  AudioLoadResult TakeNextParts(const Internal::LoadStreamNextJob& job);
  AudioLoadResult Fail();

  InternedString name_;
  int32_t ringSize_ = 0;
  AutoArray<Ref<AudioBuffer>> readyParts_;
  AutoArray<Ref<AudioBuffer>> lockedParts_;
  // Played parts no one else holds, refilled by the next parts' job: a
  // streamed sound reads into the same few buffers instead of a new one a
  // part.
  AutoArray<Ref<AudioBuffer>> spareParts_;
  Ref<AudioBuffer> wholeBuffer_;
  int32_t loadPosition_ = 0;
  int32_t playedPosition_ = 0;
  AudioHeader header_;
  bool duplicated_ = false;
  Ref<WaveStream> fileStream_;
  Ref<Internal::AudioStreamJob> pendingJob_;
};

}  // namespace Sound
