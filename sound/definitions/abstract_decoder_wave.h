#pragma once
// Sound that another component decodes itself and pushes in blocks (a
// video's sound track), played through one voice of the sound system.
// Counted; the sound system's factory makes it. Without an audio device it
// never opens, and the pushing side must cope with a wave that never plays.
//
// The slot order is fixed: implementations override in place.

#include <cstddef>
#include <cstdint>

#include "core/links/llink.h"

class AbstractDecoderWave : public RemoveLLinks {
 public:
  virtual size_t MemoryInUse() const { return 0; }
  // False without a device or when already open.
  virtual bool Open(int32_t channels, int32_t sampleRate, int32_t bitsPerSample,
                    int32_t formatTag) = 0;
  virtual bool HasFreeBuffer() const = 0;
  // Copies the block; false when it cannot take it now.
  virtual bool SubmitBuffer(const void* data, size_t size, bool endOfStream) = 0;
  // Sample frames played; never decreases.
  virtual uint64_t GetSamplesPlayed() = 0;
  // True without a voice, or once a block marked as the end has played.
  virtual bool IsFinished() const = 0;
  virtual void SetPaused(bool paused) = 0;
  virtual void Resume() = 0;
  virtual void Pause() = 0;
  // The sound system goes: the wave lets go of its voice.
  virtual void ForgetSoundSystem() {}
};
