#pragma once
// A sound stored as plain 16-bit PCM or as deltas (four-bit or eight-bit),
// read from its file buffer. Delta data decodes by summing the deltas from
// the start: the stream remembers where its last read ended and the sum
// there, so that reads in order never sum from the start again.

#include <cstdint>

#include "banks/fileserver/file_request.h"
#include "banks/streams/file_buffer.h"
#include "core/ref_count.h"
#include "voice/streams/wave_format.h"
#include "voice/streams/wave_stream.h"

class WaveStreamPlain final : public WaveStream {
 public:
  enum DeltaPack : int32_t { kPlain = 0, kFourBit = 4, kEightBit = 8 };

  // `dataSize` bytes of the file from `dataOffset`, which must lie in it.
  WaveStreamPlain(Ref<IFileBuffer> file, uint32_t dataOffset, uint32_t dataSize, int32_t deltaPack,
                  const WaveFormat& format);

  int32_t GetDataSize() const override;
  WaveFormat GetFormat() const override { return format_; }
  int32_t GetData(void* buffer, int32_t offset, int32_t length) override;
  bool RequestData(int32_t priority, int32_t offset, int32_t length) override;
  bool IsLong(bool larger) const override;

 private:
  ~WaveStreamPlain() override = default;
  bool ValidDeltaPack() const;
  // File bytes from `position` (relative to the data); 0xFF past its end.
  void ReadCodes(uint8_t* out, uint64_t position, uint32_t count) const;
  // The sum of the deltas of the first `codes` data bytes.
  int32_t SumDeltas(uint64_t codes) const;

  const Ref<IFileBuffer> file_;
  const uint32_t dataOffset_;
  const uint32_t dataSize_;
  const int32_t deltaPack_;
  const WaveFormat format_;
  mutable FileReqRef request_;
  // Where the last delta read ended, and the sum of the deltas there.
  int32_t cachedPosition_ = 0;
  int32_t cachedSum_ = 0;
};
