#pragma once
// A sound's decoded PCM data as the audio side reads it: its size and
// format, reads at any offset, and requests that make a range available
// before it is read. The clipped and looped readers are shared by every
// kind of stream.

#include <cstdint>

#include "core/ref_count.h"
#include "voice/streams/wave_format.h"

class WaveStream : public RefCount {
 public:
  // Decoded bytes.
  virtual int32_t GetDataSize() const = 0;
  virtual WaveFormat GetFormat() const = 0;
  // Up to `length` bytes from `offset`; the bytes delivered.
  virtual int32_t GetData(void* buffer, int32_t offset, int32_t length) = 0;
  // True when the range can be read now; otherwise its loading starts.
  virtual bool RequestData(int32_t priority, int32_t offset, int32_t length) = 0;
  virtual bool SourceFlag() const { return false; }
  // Whether the sound counts as long (for `larger`, the larger limit).
  virtual bool IsLong(bool larger) const = 0;

  // `size` bytes from `offset`, zeros before the start and past the end;
  // returns the bytes that came from the stream or stand for the time
  // before it (the zeros past the end are not counted).
  int32_t GetDataClipped(void* buffer, int32_t offset, int32_t size);
  // As GetDataClipped, but an offset at or beyond the end wraps, and what
  // runs past the end is read once more from the start.
  int32_t GetDataLooped(void* buffer, int32_t offset, int32_t size);
  bool RequestDataClipped(int32_t priority, int32_t offset, int32_t size);
  bool RequestDataLooped(int32_t priority, int32_t offset, int32_t size);

 protected:
  ~WaveStream() override = default;
};
