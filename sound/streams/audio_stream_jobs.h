#pragma once
// The jobs that open sound files and read them into shared PCM buffers on
// the audio workers: the header, the whole sound or its first parts, and
// the next parts of a streamed sound.
//
// Each job owns its file stream and part references while it runs; the
// stream that polls it takes them over only once the job is done.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/interned_string.h"
#include "sound/definitions/audio_buffer.h"
#include "sound/jobs/audio_job.h"
#include "voice/streams/wave_stream.h"

namespace Sound::Internal {

class AudioStreamJob : public Threading::AudioJob {
 public:
  enum Kind : int32_t { kHeader = 1, kContent = 2, kNextParts = 3 };

  Kind GetKind() const { return kind_; }
  const Ref<WaveStream>& GetFileStream() const { return fileStream_; }
  const AutoArray<Ref<AudioBuffer>>& GetParts() const { return parts_; }
  // Up to `most` buffers nobody else holds, filled before any new one is
  // made; given before the job is queued.
  void GiveSpareParts(AutoArray<Ref<AudioBuffer>>& spares, int32_t most) {
    for (; !spares.Empty() && spareParts_.Size() < most;) {
      spareParts_.Add(std::move(spares[spares.Size() - 1]));
      spares.Delete(spares.Size() - 1);
    }
  }

 protected:
  explicit AudioStreamJob(Kind kind, Ref<WaveStream> fileStream = {})
      : fileStream_(std::move(fileStream)), kind_(kind) {}

  // `length` bytes from `position` into the buffer, which keeps only what
  // came from the file.
  void GetData(AudioBuffer& buffer, int32_t position, int32_t length, bool looping);
  // Up to `count` parts of `partBytes` from `position`; the position after
  // them (wrapped when looping).
  int32_t GetDataParts(int32_t position, int32_t count, int32_t partBytes, bool loop);
  // A spare buffer of at least `bytes`, holding `bytes`, else a new one.
  Ref<AudioBuffer> TakeSparePart(size_t bytes);

  Ref<WaveStream> fileStream_;
  AutoArray<Ref<AudioBuffer>> parts_;
  AutoArray<Ref<AudioBuffer>> spareParts_;

 private:
  Kind kind_;
};

class LoadHeaderJob : public AudioStreamJob {
 public:
  explicit LoadHeaderJob(InternedString name) : LoadHeaderJob(kHeader, std::move(name), {}) {}
  bool Process() override { return LoadHeader(); }
  const char* GetName() const override { return "LoadHeaderJob"; }

 protected:
  LoadHeaderJob(Kind kind, InternedString name, Ref<WaveStream> fileStream)
      : AudioStreamJob(kind, std::move(fileStream)), name_(std::move(name)) {}
  // Opens the file, asking again while its stream still connects.
  bool LoadHeader();

  InternedString name_;
};

class LoadContentJob : public LoadHeaderJob {
 public:
  LoadContentJob(InternedString name, Ref<WaveStream> fileStream, int32_t startPosition,
                 bool loadAtOnce, bool loop)
      : LoadHeaderJob(kContent, std::move(name), std::move(fileStream)),
        loadAtOnce_(loadAtOnce),
        loop_(loop),
        startPosition_(startPosition),
        position_(startPosition) {}
  bool Process() override;
  const char* GetName() const override { return "LoadContentJob"; }

  const Ref<AudioBuffer>& GetWholeBuffer() const { return wholeBuffer_; }
  int32_t GetStartPosition() const { return startPosition_; }
  int32_t GetPosition() const { return position_; }
  int32_t GetRingSize() const { return ringSize_; }

 private:
  void LoadAtOnce();
  void LoadStream();

  bool loadAtOnce_;
  bool loop_;
  Ref<AudioBuffer> wholeBuffer_;
  int32_t startPosition_;
  int32_t position_;
  int32_t ringSize_ = 0;
};

class LoadStreamNextJob : public AudioStreamJob {
 public:
  LoadStreamNextJob(Ref<WaveStream> fileStream, int32_t position, int32_t count, bool loop)
      : AudioStreamJob(kNextParts, std::move(fileStream)),
        position_(position),
        loop_(loop),
        count_(count) {}
  bool Process() override;
  const char* GetName() const override { return "LoadStreamNextJob"; }
  int32_t GetPosition() const { return position_; }

 private:
  int32_t position_;
  bool loop_;
  int32_t count_;
};

}  // namespace Sound::Internal
