#pragma once
// A radio stream read as a wave stream: endless while it has a stream,
// reading the next decoded bytes whatever the offset.

#include <cstdint>

#include "core/ref_count.h"
#include "voice/streams/ogg_stream_buffer.h"
#include "voice/streams/wave_stream.h"

class WaveRadioStream final : public WaveStream {
 public:
  // Null `radio` makes none.
  static Ref<WaveStream> Create(IRadioStream* radio);

  int32_t GetDataSize() const override { return radio_ != nullptr ? 0x7FFFFFFF : 0; }
  WaveFormat GetFormat() const override;
  int32_t GetData(void* buffer, int32_t offset, int32_t length) override;
  bool RequestData(int32_t priority, int32_t offset, int32_t length) override;
  bool IsLong(bool larger) const override { return true; }

 private:
  explicit WaveRadioStream(IRadioStream* radio) : radio_(radio) {}
  ~WaveRadioStream() override = default;
  // Not counted: the radio system keeps its streams.
  IRadioStream* const radio_;
};
