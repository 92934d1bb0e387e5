#pragma once
// Bitmap fonts of the older engine: a family (Font) configured in
// "CfgFontFamilies" holds its sizes (FontWithSize), each one glyph file
// ("%s.fxy") whose glyphs lie on page textures ("%s-%02d.paa").
//
// A glyph file is outside input (mods bring fonts): it is read only from
// inside the banks and the data root, at most 1 MiB of it, and its records
// index at most 512 pages of 128 codes, so a size holds at most 65,536
// glyphs; records beyond those ranges are skipped with one report line.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "textures/texture.h"

class AbstractTextBank;

// A number no font or size had before: a font's or a size's revision
// changes with every change of its content, so that what was computed from
// it can be told current.
uint64_t NextFontRevision();

// A glyph of a size. The table keeps empty records between the codes a
// file gives; those are not glyphs (present false), so a character the font
// lacks is measured and drawn as a space, not as nothing.
struct Glyph {
  Texture* texture = nullptr;
  bool present = false;
  uint16_t x = 0;
  uint16_t y = 0;
  uint8_t width = 0;
  uint8_t height = 0;
  uint8_t advance = 0;
};

class FontWithSize : public RefCount {
 public:
  static constexpr int32_t kPageCodes = 128;
  static constexpr int32_t kMaxPages = 512;
  static constexpr int32_t kMaxCode = kMaxPages * kPageCodes - 1;
  static constexpr size_t kMaxFileBytes = size_t{1} << 20;
  // The version from which records carry their own advance.
  static constexpr int32_t kAdvanceVersion = 0x101;

  // Reads "<path>.fxy" through the banks; on failure (a report line says
  // so) the size has no height and nothing else.
  void Load(const char* path, AbstractTextBank& bank);
  // The same from the file's bytes.
  void LoadData(const char* path, const uint8_t* data, size_t size, AbstractTextBank& bank);

  // The glyph of the code; null when the font has none for it.
  const Glyph* GetGlyph(int32_t code) const;
  // The record of a code within [0, kMaxCode], made empty when missing.
  Glyph& GetOrAddGlyph(int32_t code);

  // For each ASCII code its advance in the low 32 bits and 1 in the high
  // ones when it counts as a space (a space, or a code without a glyph):
  // measuring sums a text's entries at once. Null when the table changed
  // since the file was read.
  const uint64_t* AsciiMeasures() const { return asciiIndexed_ ? asciiMeasures_ : nullptr; }
  // The width the spacing and the space width are measured in: the "o"'s,
  // or the widest glyph's minus 1 without an "o" or for fixed-width text.
  int32_t StepBasis(bool fixedWidth) const;

  // 0 while nothing was loaded.
  int32_t MaxHeight() const { return maxHeight_; }
  int32_t MaxWidthMinus1() const { return maxWidthMinus1_; }
  int32_t Version() const { return version_; }
  const RString& Path() const { return path_; }
  uint64_t Revision() const { return revision_; }

 private:
  struct Page {
    int32_t firstCode = 0;
    std::vector<Glyph> glyphs;
  };

  void Clear();
  Texture* PageTexture(int32_t page, AbstractTextBank& bank);
  void SetSpaceGlyph();
  void IndexAscii();

  std::vector<Page> pages_;
  std::vector<Ref<Texture>> pageTextures_;
  int32_t maxHeight_ = 0;
  int32_t maxWidthMinus1_ = 0;
  RString path_;
  int32_t version_ = 0;
  uint64_t revision_ = NextFontRevision();
  bool asciiIndexed_ = false;
  uint64_t asciiMeasures_[128] = {};
};

class Font : public RefCount {
 public:
  // The family's sizes from "CfgFontFamilies" >> name: "fonts" (glyph
  // files without extension), "spaceWidth" and "spacing"; a size that does
  // not load is left out with "Fonts file %s not found".
  void Load(const char* name, AbstractTextBank& bank);

  // The size whose height is nearest p among those within 1.3 above and a
  // fifth below it; null when none is. The first wins a tie.
  FontWithSize* SelectSize(float p) const;
  // The size whose squared height is nearest p squared; null without sizes.
  FontWithSize* SelectSizeFallback(float p) const;

  const RString& Name() const { return name_; }
  const std::vector<Ref<FontWithSize>>& Sizes() const { return sizes_; }
  void AddSize(Ref<FontWithSize> size) {
    sizes_.push_back(std::move(size));
    revision_ = NextFontRevision();
  }
  uint64_t Revision() const { return revision_; }
  int32_t Language() const { return language_; }
  void SetLanguage(int32_t language) { language_ = language; }
  float SpaceWidth() const { return spaceWidth_; }
  float Spacing() const { return spacing_; }

 private:
  RString name_;
  std::vector<Ref<FontWithSize>> sizes_;
  int32_t language_ = 9;
  float spaceWidth_ = 1.0f;
  float spacing_ = 0.0f;
  uint64_t revision_ = NextFontRevision();
};

// How a text is drawn or measured: its height as a fraction of the UI
// area's, its font, colour (ARGB), whether every glyph takes the widest's
// place, and its shadow (2: the shadowed flags).
struct TextAttributes {
  float size = 0.02f;
  Font* font = nullptr;
  uint32_t color = 0xFFFFFFFFu;
  bool fixedWidth = false;
  const void* style = nullptr;
  int32_t shadow = 0;
};

// The language id of Korean fonts, measured and drawn by syllable.
inline constexpr int32_t kKoreanLanguage = 18;
// Texts longer than this many bytes are cut, as a formatted text is.
inline constexpr size_t kMaxTextBytes = 2047;
