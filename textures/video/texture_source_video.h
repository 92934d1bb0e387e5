#pragma once
// A texture whose pixels are a playing video: the decoder's current frame,
// 32-bit ARGB, copied out each time the level is asked for. The source
// holds its decoder (and its thread) from Init until it is destroyed.

#include <memory>

#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "textures/texture_source.h"
#include "textures/video/ogg_decoder.h"

class TextureSourceVideo final : public ITextureSource {
 public:
  explicit TextureSourceVideo(RString name) : name_(std::move(name)), decoder_(new OggDecoder()) {}

  bool IsDynamic() const override { return framesDelivered_; }
  OggDecoder* GetVideoDecoder() const override { return decoder_.Get(); }
  // False when the video does not open (no video source, no picture).
  bool Init(PacLevelMem* levels, int maxLevels) override;
  int32_t GetMipmapCount() const override { return mipmaps_; }
  PacFormat GetFormat() const override { return PacFormat::ARGB8888; }
  int32_t GetUsageClass() const override { return 0; }
  int32_t GetKindCode() const override { return 7; }
  bool IsAlpha() const override { return true; }
  bool IsAlphaNonOpaque() const override { return true; }
  bool IsTransparent() const override { return false; }
  bool GetMipmapData(std::span<uint8_t> dst, const PacLevelMem& level, int levelIndex,
                     int unused = 0) override;
  uint32_t GetAverageColor() const override { return 0xFFFFFFFFu; }

 private:
  RString name_;
  Ref<OggDecoder> decoder_;
  int32_t mipmaps_ = 1;
  int32_t width_ = 0;
  int32_t height_ = 0;
  bool framesDelivered_ = false;
};

class TextureSourceVideoFactory final : public ITextureSourceFactory {
 public:
  bool Check(const char* name) override { return name != nullptr && name[0] != '\0'; }
  bool PreloadHeader(const char*, RequestableObject*,
                     std::unique_ptr<RequestableObject::RequestContext>) override {
    return true;
  }
  std::unique_ptr<ITextureSource> Create(const char* name, PacLevelMem* levels,
                                         int maxLevels) override;
  int32_t GetUsageClass(const char*) override { return 0; }
  int32_t GetKindCode(const char*) override { return 7; }
};
