#pragma once
// Widget fonts: sized bitmap fonts, each an IFF font file with a glyph atlas
// texture, and font faces that list the sizes of one design.
//
// Font files come from mods, so the reader checks every chunk against the
// file: at most 65,535 glyphs (0xFFFF marks a code without glyph), glyph
// indices past the glyph table stay unmapped, and kerning pairs are sorted
// before they are searched. Text is drawn only inside a text batch, of which
// one is open at a time on the drawing thread.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/zrn/module.h"
#include "resources/counted_ref.h"
#include "resources/textures/zrn_texture.h"
#include "widgets/widget.h"

namespace zrn {

class IWidgetRenderInterface;
class WidgetManager;

inline constexpr uint16_t kFontNoGlyph = 0xFFFF;
inline constexpr uint32_t kFontMaxGlyphs = 0xFFFF;
// Larger font files are refused before they are read.
inline constexpr uint64_t kFontMaxFileBytes = 16ull << 20;
// Glyphs per vertex request of a text batch (six vertices each).
inline constexpr int32_t kFontGlyphsPerBlock = 1024;
// Codes below this have their glyph's spacing in a dense table.
inline constexpr uint32_t kFontDenseCodes = 256;

// Text batch flags.
enum FontTextFlags : uint32_t {
  kTextOpaque = 1,
  kTextClip = 2,
  kTextPointSample = 4,
  kTextTransform = 8,
  kTextShadow = 16,
  kTextBackground = 32,
};

// What a font file holds before its atlas is known.
struct FontFileData {
  struct GlyphRect {
    uint16_t x, y, width, height;
    int16_t bearing, extra;
  };
  struct Kerning {
    uint32_t key;  // first code << 16 | second code
    int32_t amount;
  };
  int32_t version = 0;
  int32_t size = 0;
  int32_t offset = 0;
  std::vector<GlyphRect> glyphs;
  std::vector<uint16_t> codeMap;
  std::vector<Kerning> kerning;  // sorted by key
};

// Reads a font or face file whole through the engine's file system (from
// the disk where none runs: tools and tests). False when it does not open
// (missing set) or is larger than maxBytes.
bool ReadFontSource(const std::string& path, uint64_t maxBytes, std::string& out, bool& missing);

// Reads a font file; false with the reason when it is not a font form
// ("FNT2" or "FNT3") or is damaged.
bool ReadFontFile(std::span<const uint8_t> bytes, FontFileData& out, std::string& error);

class RenderFont : public Item {
 public:
  static const TypeInfo kTypeInfo;
  using Item::Item;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Item::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "RenderFont"; }

  virtual IWidgetRenderInterface* GetRenderInterface() const = 0;
  // False when a batch is already open or nothing can be drawn.
  virtual bool BeginText(int32_t context, uint32_t flags, const WidgetRect* clip,
                         uint32_t color) = 0;
  virtual bool RenderText8(int32_t context, float x, float y, const char* text, int32_t count,
                           uint32_t color, int32_t unused, float scaleX, float scaleY) = 0;
  virtual bool RenderText(int32_t context, float x, float y, const char16_t* text, int32_t count,
                          uint32_t color, int32_t unused, float scaleX, float scaleY) = 0;
  virtual void EndText(int32_t context) = 0;
  // A negative max measures up to the terminating zero.
  virtual bool GetTextSize8(const char* text, int32_t max, int32_t* out, float scale) const = 0;
  virtual bool GetTextSize(const char16_t* text, int32_t max, int32_t* out, float scale) const = 0;
};

class IRenderFont final : public RenderFont {
 public:
  static const TypeInfo kTypeInfo;
  struct Glyph {
    uint16_t uMin, vMin, uMax, vMax;
    float advance, bearing, extra;
  };
  // What measuring does with a code below kFontDenseCodes, in one record
  // found without the code map: the spacing of the glyph drawn for it
  // (FindGlyph's, the space's for an unmapped code).
  enum class DenseKind : uint32_t { kGlyph, kSkip, kLineFeed, kEnd };
  struct DenseGlyph {
    float advance = 0.0f;
    float extra = 0.0f;
    float bearing = 0.0f;
    DenseKind kind = DenseKind::kSkip;
  };

  // The atlas must be at least 1 x 1 and at most 65,535 on each side.
  IRenderFont(std::string_view name, WidgetManager* owner, TextureRef atlas, uint32_t atlasWidth,
              uint32_t atlasHeight, const FontFileData& data, float scale);

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || RenderFont::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "IRenderFont"; }

  IWidgetRenderInterface* GetRenderInterface() const override;
  bool BeginText(int32_t context, uint32_t flags, const WidgetRect* clip, uint32_t color) override;
  bool RenderText8(int32_t context, float x, float y, const char* text, int32_t count,
                   uint32_t color, int32_t unused, float scaleX, float scaleY) override;
  bool RenderText(int32_t context, float x, float y, const char16_t* text, int32_t count,
                  uint32_t color, int32_t unused, float scaleX, float scaleY) override;
  void EndText(int32_t context) override;
  bool GetTextSize8(const char* text, int32_t max, int32_t* out, float scale) const override;
  bool GetTextSize(const char16_t* text, int32_t max, int32_t* out, float scale) const override;

  // Inline: text measuring asks for both at every character.
  float GetKerning(uint32_t first, uint32_t second) const {
    return kerning_.empty() ? 0.0f : FindKerning(first, second);
  }
  // The glyph of the code, else of the space; null when neither has one.
  const Glyph* FindGlyph(uint32_t code) const {
    uint16_t index = GlyphIndex(code);
    if (index == kFontNoGlyph) index = GlyphIndex(32);
    return index < glyphs_.size() ? &glyphs_[index] : nullptr;
  }
  int32_t LineHeight() const { return lineHeight_; }
  float LineHeightF() const { return lineHeightF_; }
  int32_t VerticalOffset() const { return verticalOffset_; }
  int32_t Size() const { return size_; }
  float Scale() const { return scale_; }
  Texture* Atlas() const { return atlas_.Get(); }
  uint16_t AtlasWidth() const { return atlasWidth_; }
  uint16_t AtlasHeight() const { return atlasHeight_; }
  size_t GlyphCount() const { return glyphs_.size(); }
  std::span<const Glyph> Glyphs() const { return glyphs_; }
  std::span<const uint16_t> CodeMap() const { return codeMap_; }
  bool HasKerning() const { return !kerning_.empty(); }
  std::span<const DenseGlyph> DenseGlyphs() const { return dense_; }
  // Whether every dense glyph has a bearing of 0.
  bool DenseWithoutBearings() const { return denseWithoutBearings_; }
  // Whether no dense glyph moves the pen back (advance, extra and bearing
  // all at least 0), so that at a positive scale the pen only grows
  // along a line.
  bool DenseForwardOnly() const { return denseForwardOnly_; }
  uint16_t GlyphIndex(uint32_t code) const {
    return code < codeMap_.size() ? codeMap_[code] : kFontNoGlyph;
  }
  WidgetManager* Owner() const { return owner_; }

  // Whether a text batch is open (one at a time, on the drawing thread).
  static bool BatchOpen();

 private:
  float FindKerning(uint32_t first, uint32_t second) const;
  void FillDenseGlyphs();
  template <typename Char>
  bool Render(float x, float y, const Char* text, int32_t count, uint32_t color, float sx,
              float sy);
  template <typename Char>
  bool Measure(const Char* text, int32_t max, int32_t* out, float scale) const;

  WidgetManager* owner_;
  TextureRef atlas_;
  uint16_t atlasWidth_;
  uint16_t atlasHeight_;
  int32_t lineHeight_ = 0;
  float lineHeightF_ = 0.0f;
  int32_t verticalOffset_ = 0;
  int32_t size_ = 0;
  float scale_ = 1.0f;
  std::vector<Glyph> glyphs_;
  std::vector<uint16_t> codeMap_;
  std::vector<std::pair<uint32_t, float>> kerning_;
  std::vector<DenseGlyph> dense_;
  bool denseWithoutBearings_ = true;
  bool denseForwardOnly_ = true;
};

using RenderFontRef = CountedRef<IRenderFont>;

// The width GetTextSize gives the first n characters of a text, for a run
// that grows from one start: each call measures only the characters added
// since the last. A character's spacing depends on how many follow it in
// the measured range (the last two take no kerning, a lone first character
// no overhang correction), so the run keeps the pen up to two characters
// short of the end and finishes those two afresh on every call. Without
// kerning only a lone first character differs, and the pen is kept to the
// end.
class TextRunWidth {
 public:
  TextRunWidth(const IRenderFont& font, const char16_t* text, size_t length, float scale);
  // A count smaller than the run already measured starts it over.
  int32_t Width(size_t count);

 private:
  struct Pen {
    float pen = 0.0f;
    float width = 0.0f;
    bool ended = false;  // a terminating zero was reached
  };
  // Steps the pen over characters [from, to) of a range of count characters.
  void Advance(Pen& pen, size_t from, size_t to, size_t count) const;
  // Advance's steps for a font without kerning, from the dense table.
  template <bool kWithBearings, bool kForwardOnly>
  void AdvanceUnkerned(Pen& pen, size_t from, size_t to) const;
  // One character's steps, whatever the font.
  void Step(float& pen, float& width, bool& ended, size_t at, size_t count) const;

  const IRenderFont* font_;
  const char16_t* text_;
  size_t length_;
  float scale_;
  Pen kept_;
  size_t keptCount_ = 0;  // characters the kept pen has passed
};

class FontGenerator : public Item {
 public:
  static const TypeInfo kTypeInfo;
  using Item::Item;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Item::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "FontGenerator"; }

  virtual const std::string& GetName() const = 0;
  // The size for the pixel height into current; true when it changed.
  virtual bool SelectFont(int32_t height, RenderFontRef& current) const = 0;
};

class IFontGenerator final : public FontGenerator {
 public:
  static const TypeInfo kTypeInfo;
  explicit IFontGenerator(WidgetManager& owner) : owner_(&owner) {}
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || FontGenerator::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "IFontGenerator"; }

  // Reads the face "NAME.xml" and its sizes; a face file that does not open
  // makes the name itself the one size; a face without sizes holds the
  // manager's default font.
  void Load(std::string_view name);
  const std::string& GetName() const override { return face_; }
  bool SelectFont(int32_t height, RenderFontRef& current) const override;
  const std::vector<RenderFontRef>& Fonts() const { return fonts_; }

 private:
  WidgetManager* owner_;
  std::string face_;
  std::vector<RenderFontRef> fonts_;
};

using FontGeneratorRef = CountedRef<IFontGenerator>;

}  // namespace zrn
