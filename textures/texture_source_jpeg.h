#pragma once
// A texture served from a JPEG file in the banks or on disk: the whole
// compressed file is kept, and each level is decoded when asked for, at
// full, half, quarter or eighth scale (the decoder's own scaled output),
// into 16-bit RGB565 or ARGB1555 pixels.
//
// Outside input: files above kMaxFileBytes or sides above kMaxSide are
// refused before any pixel is decoded, and a corrupt file fails its level
// instead of ending the program. URL names are never fetched here (the
// main thread would wait on a host a mission or script named).

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/strings/rstring.h"
#include "textures/texture_source.h"

class TextureSourceJPEG final : public ITextureSource {
 public:
  static constexpr int32_t kMaxSide = 8192;
  static constexpr size_t kMaxFileBytes = size_t{32} << 20;

  explicit TextureSourceJPEG(RString name) : name_(std::move(name)) {}

  bool Init(PacLevelMem* levels, int maxLevels) override;
  // Init from bytes already read (the file's, or a test's).
  bool InitFromBytes(std::vector<uint8_t> bytes, PacLevelMem* levels, int maxLevels);
  int32_t GetMipmapCount() const override;
  PacFormat GetFormat() const override { return PacFormat::ARGB1555; }
  int32_t GetUsageClass() const override { return 0; }
  int32_t GetKindCode() const override { return 7; }
  bool IsAlpha() const override { return false; }
  bool IsAlphaNonOpaque() const override { return false; }
  bool IsTransparent() const override { return false; }
  bool GetMipmapData(std::span<uint8_t> dst, const PacLevelMem& level, int levelIndex,
                     int unused = 0) override;
  uint32_t GetAverageColor() const override { return 0xFF000000u; }
  uint32_t GetMaxColor() const override { return 0xFFFFFFFFu; }
  float LimitByUsage(float limit) const override { return limit; }
  uint32_t GetTimeStamp() const override { return timeStamp_; }

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t Channels() const { return channels_; }

 private:
  RString name_;
  std::vector<uint8_t> bytes_;
  uint32_t timeStamp_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t channels_ = 0;
};

class TextureSourceJPEGFactory final : public ITextureSourceFactory {
 public:
  bool Check(const char* name) override;
  bool PreloadHeader(const char* name, RequestableObject* request,
                     std::unique_ptr<RequestableObject::RequestContext> context) override;
  std::unique_ptr<ITextureSource> Create(const char* name, PacLevelMem* levels,
                                         int maxLevels) override;
  int32_t GetUsageClass(const char*) override { return 0; }
  int32_t GetKindCode(const char*) override { return 7; }
};

// Converts packed 8-bit red, green, blue triples into 16-bit pixels of the
// format (RGB565 or ARGB1555; any other format writes nothing).
void ConvertRgbPixels(std::span<const uint8_t> rgb, size_t pixels, PacFormat format,
                      std::span<uint8_t> dst);
