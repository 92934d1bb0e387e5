#pragma once
// A radio stream's compressed Ogg data as it arrives: a ring of 128 KiB
// the radio thread pushes into and the audio side decodes from. The
// decoder opens itself once more than 16 KiB arrived. The lock guards the
// ring, the decoder and the format.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <vorbis/vorbisfile.h>

#include "core/ref_count.h"
#include "voice/streams/wave_format.h"

class RadioStreamOwner;

// What the audio side reads of a radio stream.
class IRadioStream {
 public:
  // Decoded PCM bytes; fewer (or none) when not enough arrived.
  virtual int32_t Read(void* buffer, int32_t length) = 0;
  // Compressed bytes; returns the bytes taken.
  virtual int32_t Push(const void* bytes, int32_t count) = 0;
  virtual WaveFormat GetFormat() = 0;
  virtual bool IsOpen() = 0;
  virtual bool HasOwner() const = 0;
  virtual RadioStreamOwner* GetOwner() const = 0;
  virtual const std::string& Name() const = 0;

 protected:
  ~IRadioStream() = default;
};

class OggStreamBuffer : public IRadioStream, public RefCount {
 public:
  static constexpr int32_t kRingSize = 0x20000;
  // Bytes buffered before the decoder opens.
  static constexpr int32_t kOpenThreshold = 16384;

  OggStreamBuffer(RadioStreamOwner* owner, std::string name);

  int32_t Read(void* buffer, int32_t length) override;
  int32_t Push(const void* bytes, int32_t count) override;
  WaveFormat GetFormat() override;
  bool IsOpen() override;
  bool HasOwner() const override { return owner_ != nullptr; }
  RadioStreamOwner* GetOwner() const override { return owner_; }
  const std::string& Name() const override { return name_; }

  // vorbisfile's reads from the ring; lock held.
  size_t TakeFromRing(void* out, size_t size);

 protected:
  ~OggStreamBuffer() override;

 private:
  void InitLocked();
  int32_t DecodeLocked(char* out, int32_t length);

  RadioStreamOwner* const owner_;
  const std::string name_;
  std::mutex lock_;
  std::vector<uint8_t> ring_;
  int32_t filled_ = 0;
  int32_t readIndex_ = 0;
  std::unique_ptr<OggVorbis_File> decoder_;
  bool open_ = false;
  WaveFormat format_;
  int32_t decoded_ = 0;
  int section_ = 0;
};
