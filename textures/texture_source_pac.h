#pragma once
// The source of a ".paa" or ".pac" texture file: the header scan reads the
// type tag, the "GGAT" sections, the palette and the level headers, and
// each level's pixels are loaded from the file when asked for. The source
// keeps no file open; every scan, load and preload opens it again.

#include <cstdint>
#include <memory>
#include <span>

#include "core/strings/rstring.h"
#include "textures/pac_level.h"
#include "textures/texture_source.h"

class QIStream;

class TextureSourcePacBase : public TextureSource {
 public:
  static constexpr int kMaxOffsets = 16;
  static constexpr int kMaxSections = 64;

  // Sets the name and the usage class it gives.
  void SetName(RString name);
  const RString& GetName() const { return name_; }

  // Fills up to maxLevels descriptors from the file and sets the mip
  // count; false (reported) when the file is missing or its header bad.
  bool Init(PacLevelMem* levels, int maxLevels);
  // One level in level.dstFormat into dst; false when the level fails.
  bool GetMipmapData(std::span<uint8_t> dst, const PacLevelMem& level, int levelIndex,
                     int unused = 0);
  // Asks the file's stream to have the bytes from the level's start on
  // ready; false when the file cannot be opened.
  bool RequestMipmapData(const PacLevelMem* levels, int levelIndex, int unused, int priority);

  int32_t GetMipmapCount() const { return mipCount_; }
  PacFormat GetFormat() const { return format_; }
  int32_t GetUsageClass() const { return usageClass_; }
  int32_t GetKindCode() const { return 7; }
  bool IsAlpha() const { return palette_.isAlpha != 0; }
  bool IsAlphaNonOpaque() const { return palette_.isAlphaNonOpaque != 0; }
  bool IsInitialized() const { return initialized_; }
  uint32_t GetAverageColor() const { return palette_.averagePacked; }
  uint32_t GetMaxColor() const { return palette_.maxColor; }
  float LimitByUsage(float limit) const;
  // Marks the texture as having alpha unless the file said anything of it.
  void ForceAlpha();
  int32_t GetFlags() const { return palette_.flags; }
  void SetFlags(int32_t flags) { palette_.flags = flags; }
  const PacPalette& Palette() const { return palette_; }
  bool IsPaa() const { return isPaa_; }

  // The older interface the texture bank asks.
  int32_t PixelFormat() const override { return static_cast<int32_t>(format_); }
  void PrepareAlternativeForm() override { ForceAlpha(); }
  int32_t MipLevels() const override { return mipCount_; }
  void MipSize(int32_t level, int32_t& width, int32_t& height) const override;
  uint32_t AverageColor32() const override { return GetAverageColor(); }
  uint32_t MaxColor32() const override { return GetMaxColor(); }
  bool HasAlpha() const override { return IsAlpha(); }
  bool IsTransparent() const override { return palette_.isTransparent != 0; }

  // A new stream on the file, null when it cannot be opened or is empty.
  virtual std::unique_ptr<QIStream> OpenStream() = 0;

 protected:
  // The header state a header cache entry restores.
  friend class TextureHeaderManager;
  PacPalette palette_;
  int32_t mipCount_ = 0;
  PacFormat format_ = PacFormat::P8;
  bool initialized_ = false;
  bool isPaa_ = false;
  RString name_;
  int32_t usageClass_ = 0;
  // The sizes the scan found, for MipSize.
  int16_t widths_[kMaxOffsets] = {};
  int16_t heights_[kMaxOffsets] = {};

 private:
  bool ReadTags(QIStream& stream, int32_t (&offsets)[kMaxOffsets]);
  bool ScanLevels(QIStream& stream, const int32_t (&offsets)[kMaxOffsets], PacLevelMem* levels,
                  int maxLevels);
};

// The source the factory makes: the file opened through the mounted banks,
// then the data root, and only for names that stay inside them.
class TextureSourcePac final : public TextureSourcePacBase {
 public:
  std::unique_ptr<QIStream> OpenStream() override;
};

// A source with the file's bytes in memory (tests, fuzzing, tools).
class TextureSourcePacMemory final : public TextureSourcePacBase {
 public:
  explicit TextureSourcePacMemory(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  std::unique_ptr<QIStream> OpenStream() override;

 private:
  std::span<const uint8_t> bytes_;
};
