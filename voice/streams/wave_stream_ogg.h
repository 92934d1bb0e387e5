#pragma once
// An Ogg Vorbis sound decoded by vorbisfile to 16-bit signed little-endian
// interleaved PCM, read from its file buffer, never beyond the file's size.

#include <cstdint>
#include <memory>

#include <vorbis/vorbisfile.h>

#include "banks/fileserver/file_request.h"
#include "banks/streams/file_buffer.h"
#include "core/ref_count.h"
#include "voice/streams/wave_format.h"
#include "voice/streams/wave_stream.h"

// A file buffer as vorbisfile reads it: a position within the file.
struct OggFileInput {
  Ref<IFileBuffer> file;
  uint64_t position = 0;
};

// What an Ogg stream reports before (or without) its decoder: mono 16-bit
// at 22000 Hz.
WaveFormat OggDefaultFormat();
// The format of an open vorbisfile decoder.
WaveFormat OggDecoderFormat(OggVorbis_File& file);

class WaveStreamOGG final : public WaveStream {
 public:
  explicit WaveStreamOGG(Ref<IFileBuffer> file);

  // Whether vorbisfile took the file.
  bool IsOpen() const { return open_; }
  int32_t GetDataSize() const override;
  WaveFormat GetFormat() const override;
  int32_t GetData(void* buffer, int32_t offset, int32_t length) override;
  bool RequestData(int32_t priority, int32_t offset, int32_t length) override;
  bool IsLong(bool larger) const override;

 private:
  ~WaveStreamOGG() override;
  void MoveTo(int32_t offset);
  int32_t BytesPerFrame() const { return format_.channels * 2; }

  OggFileInput input_;
  mutable FileReqRef request_;
  std::unique_ptr<OggVorbis_File> decoder_;
  bool open_ = false;
  WaveFormat format_;
  int32_t position_ = 0;
  int section_ = 0;
};
