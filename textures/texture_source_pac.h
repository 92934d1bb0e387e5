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

class QIFStreamB;
class QIStream;
struct TextureHeader;

class TextureSourcePacBase : public ITextureSource {
 public:
  static constexpr int kMaxOffsets = 16;
  static constexpr int kMaxSections = 64;

  // Sets the name and the usage class it gives.
  void SetName(RString name);
  const RString& GetName() const { return name_; }

  // The header scan: false (reported) when the file is missing or its
  // header bad.
  bool Init(PacLevelMem* levels, int maxLevels) override;
  bool GetMipmapData(std::span<uint8_t> dst, const PacLevelMem& level, int levelIndex,
                     int unused = 0) override;
  // Asks the file's stream to have the bytes from the level's start on
  // ready; false when the file cannot be opened.
  bool RequestMipmapData(const PacLevelMem* levels, int levelIndex, int unused,
                         int priority) override;

  int32_t GetMipmapCount() const override { return mipCount_; }
  PacFormat GetFormat() const override { return format_; }
  int32_t GetUsageClass() const override { return usageClass_; }
  int32_t GetKindCode() const override { return 7; }
  bool IsAlpha() const override { return palette_.isAlpha != 0; }
  bool IsAlphaNonOpaque() const override { return palette_.isAlphaNonOpaque != 0; }
  bool IsTransparent() const override { return palette_.isTransparent != 0; }
  bool IsInitialized() const override { return initialized_; }
  uint32_t GetAverageColor() const override { return palette_.averagePacked; }
  uint32_t GetMaxColor() const override { return palette_.maxColor; }
  float LimitByUsage(float limit) const override;
  // Marks the texture as having alpha unless the file said anything of it.
  void ForceAlpha() override;
  int32_t GetFlags() const override { return palette_.flags; }
  void SetFlags(int32_t flags) override { palette_.flags = flags; }
  // The palette, colours, flags, format and name in the layout of a
  // header cache entry; reading restores them (the stream's error set when
  // they are out of range).
  void SerializeHeader(SerializeBinStream& stream) override;
  const PacPalette& Palette() const { return palette_; }
  bool IsPaa() const { return isPaa_; }

  // The header from the header cache instead of the file: false when the
  // cache is off, lacks the name, or its entry may not be used.
  bool InitFromHeader(PacLevelMem* levels, int maxLevels);

  // A new stream on the file, null when it cannot be opened or is empty.
  virtual std::unique_ptr<QIStream> OpenStream() = 0;

 protected:
  // The scan of a file opened at its start.
  bool ScanHeader(QIStream& stream, PacLevelMem* levels, int maxLevels);
  // The header state a header cache entry restores.
  friend class TextureHeaderManager;
  // Takes the header state of a header cache entry (not its levels);
  // sameName when the source's name is known to be the entry's text.
  void RestoreHeader(const TextureHeader& header, bool sameName = false);
  // The palette's entries, which most textures lack, come last.
  RString name_;
  int32_t mipCount_ = 0;
  PacFormat format_ = PacFormat::P8;
  bool initialized_ = false;
  bool isPaa_ = false;
  int32_t usageClass_ = 0;
  PacPalette palette_;

 private:
  bool ReadTags(QIStream& stream, int32_t (&offsets)[kMaxOffsets]);
  bool ScanLevels(QIStream& stream, const int32_t (&offsets)[kMaxOffsets], PacLevelMem* levels,
                  int maxLevels);
};

// The source the factory makes: the file opened through the mounted banks,
// then the data root, and only for names that stay inside them.
class TextureSourcePac final : public TextureSourcePacBase {
 public:
  bool Init(PacLevelMem* levels, int maxLevels) override;
  std::unique_ptr<QIStream> OpenStream() override;

 private:
  bool OpenFile(QIFStreamB& stream) const;
};

// A source with the file's bytes in memory (tests, fuzzing, tools).
class TextureSourcePacMemory final : public TextureSourcePacBase {
 public:
  explicit TextureSourcePacMemory(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  std::unique_ptr<QIStream> OpenStream() override;

 private:
  std::span<const uint8_t> bytes_;
};
