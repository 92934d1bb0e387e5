#pragma once
// The data source behind one wave: the PCM data of a sound, whole or in
// parts read ahead of playback, delivered without reading files on the
// calling thread.
//
// Loads start audio jobs and poll them on later calls: a caller asks again
// until the answer is not LoadPending. Failed stays until Reset.

#include <cstddef>
#include <cstdint>

#include "core/ref_count.h"
#include "sound/streams/audio_header.h"

namespace Sound {

enum AudioStreamState : int32_t { Unloaded = 8, Loading = 2, Ready = 1, Failed = 4 };
enum AudioLoadResult : int32_t { LoadDone = 0, HeaderReady = 1, LoadPending = 2, LoadFailed = 3 };

// The classes a wave reaches through IsKindOf.
enum class AudioStreamType : int32_t { kAbstract = 0, kStream = 1, kMulti = 2 };

class AbstractAudioStream : public RefCount {
 public:
  static constexpr uint32_t kLoadAtOnceFlag = 1u << 1;

  size_t GetMemoryUsed() const override { return static_cast<size_t>(GetObjectSize()); }
  virtual AudioLoadResult Load(bool headerOnly, bool loop, int32_t startPosition) = 0;
  virtual AudioLoadResult LoadNext(bool loop) = 0;
  virtual void Reset() = 0;
  // The next buffer to give the voice, or null.
  virtual const uint8_t* Lock(int32_t& size) = 0;
  // `parts` buffers given by Lock have been played.
  virtual void Unlock(int32_t parts) = 0;
  virtual int32_t GetLoadPosition() const = 0;
  virtual int32_t GetPlayedPosition() const = 0;
  virtual bool GetHeader(AudioHeader& header) const = 0;
  virtual int32_t GetDataSize() const = 0;
  virtual bool IsStreamed() const = 0;
  virtual bool Duplicate(AbstractAudioStream& other) = 0;
  virtual int32_t GetObjectSize() const {
    return static_cast<int32_t>(sizeof(AbstractAudioStream));
  }
  virtual bool IsKindOf(AudioStreamType type) const { return type == AudioStreamType::kAbstract; }

  AudioStreamState GetState() const { return state_; }
  void SetLoadAtOnce(bool on) {
    flags_ = on ? (flags_ | kLoadAtOnceFlag) : (flags_ & ~kLoadAtOnceFlag);
  }
  bool IsLoadAtOnce() const { return (flags_ & kLoadAtOnceFlag) != 0; }

 protected:
  AudioStreamState state_ = Unloaded;
  uint32_t flags_ = 0;
};

}  // namespace Sound
