// The engine's text: the font cache, the choice of a font size for the
// screen, and drawing and measuring texts glyph by glyph.

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "config/global_config.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "config/readers/float_readers.h"
#include "engine/engine.h"

namespace {

constexpr uint16_t kSpace = 32;
constexpr uint16_t kNoBreakSpace = 160;
constexpr uint16_t kReplacement = 0xFFFD;
// Differs from kPlainFlags in the bit 0x10000000 alone.
constexpr uint32_t kShadowFlags = 0x1108C108u;
constexpr uint32_t kPlainFlags = 0x0108C108u;
constexpr size_t kFontNameBytes = 263;

// Calls unit(u) for each UTF-16 unit of the UTF-8 text; a byte that does
// not begin a valid sequence reads as the replacement character.
template <class Unit>
void ForEachUnit(const char* text, size_t length, Unit&& unit) {
  // Plain char may be signed, and bytes from 0x80 up would then compare as negative.
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  size_t i = 0;
  while (i < length) {
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
      unit(static_cast<uint16_t>(lead));
      ++i;
      continue;
    }
    // The number of continuation bytes the lead asks for; -1 marks a lead of 0x80 to 0xBF, which
    // is itself a continuation byte.
    const int extra = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    uint32_t code = extra == 3 ? lead & 0x07u : extra == 2 ? lead & 0x0Fu : lead & 0x1Fu;
    bool valid = extra > 0;
    // Each continuation byte adds six bits: 0xC3 0xA9 starts with 3 and ends as 0xE9. A sequence
    // cut off by the end of the text is invalid, and nothing past the end is read.
    for (int k = 1; valid && k <= extra; ++k) {
      if (i + static_cast<size_t>(k) >= length ||
          (bytes[i + static_cast<size_t>(k)] & 0xC0) != 0x80) {
        valid = false;
      } else {
        code = (code << 6) | (bytes[i + static_cast<size_t>(k)] & 0x3Fu);
      }
    }
    // Only the lead is consumed, so the bytes after it are read afresh: 0xC3 0x41 gives a
    // replacement character and then 'A'.
    if (!valid) {
      unit(kReplacement);
      ++i;
      continue;
    }
    i += static_cast<size_t>(extra) + 1;
    // Codes beyond 16 bits become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which gives
    // 0xD83D and 0xDE00.
    if (code >= 0x10000 && code <= 0x10FFFF) {
      code -= 0x10000;
      unit(static_cast<uint16_t>(0xD800 + (code >> 10)));
      unit(static_cast<uint16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      unit(code > 0xFFFF ? kReplacement : static_cast<uint16_t>(code));
    }
  }
}

// The text's bytes [first, end) (end <= 0: to its end), cut to the longest
// text the engine handles.
size_t TextSpan(const char* text, int32_t first, int32_t end, const char*& begin) {
  // Offsets count bytes, not characters. In a text of 10 bytes, 3 and 7 give four bytes from the
  // fourth on; 3 and 2 give none. A cut inside a UTF-8 sequence makes ForEachUnit report
  // replacement characters there.
  const size_t length = std::strlen(text);
  const size_t from = std::min(static_cast<size_t>(std::max(first, 0)), length);
  const size_t to = end <= 0 ? length : std::min(static_cast<size_t>(end), length);
  begin = text + from;
  return std::min(to > from ? to - from : 0, kMaxTextBytes);
}

// The two steps of a text in pixels: between letters and for a space.
struct TextSteps {
  float letter = 0.0f;
  float space = 0.0f;
};

// Spacing and space width are fractions of the size's step basis: a basis of 10 and a spacing of
// 0.1 give one pixel between letters. Pixel-aligned text rounds both steps, so that the pen does
// not drift off whole pixels by them.
TextSteps StepsOf(const Font& font, const FontWithSize& size, bool fixedWidth, float scaleX,
                  bool pixelAligned) {
  const float c = static_cast<float>(size.StepBasis(fixedWidth));
  TextSteps steps{c * font.Spacing() * scaleX, c * font.SpaceWidth() * scaleX};
  if (pixelAligned) {
    steps.letter = std::nearbyint(steps.letter);
    steps.space = std::nearbyint(steps.space);
  }
  return steps;
}

bool IsSpace(uint16_t unit) {
  return unit == kSpace || unit == kNoBreakSpace;
}

// A byte of the ASCII table that does not end the text (1 to 127): one
// compare.
bool IsPlainAscii(unsigned char byte) {
  // Zero wraps to 255 and fails the compare together with 128 and above; 127 becomes 126 and
  // passes.
  return static_cast<unsigned char>(byte - 1) < 0x7F;
}

}  // namespace

// Fonts are shared by lower-cased, length-limited name, and Load receives that same form, so later
// lookups match. The language is set only when a font is first loaded. A font that found no sizes
// is cached as well, so its configuration is not searched again.
Ref<Font> Engine::GetFont(const FontDescription& description) {
  std::string name(description.name.CStr(), 0, kFontNameBytes);
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const Ref<Font>& font : fonts_) {
    if (name == font->Name().CStr()) return font;
  }
  Ref<Font> font(new Font);
  font->Load(name.c_str(), TextBank());
  font->SetLanguage(description.languageId);
  fonts_.push_back(font);
  return font;
}

void Engine::InitDebugFont() {
  const ParamEntryPtr ui = GlobalConfig().FindEntry("CfgInGameUI");
  const ParamEntryPtr debug =
      !ui.IsNull() && ui->IsClass() ? ui->FindEntry("DebugFont") : ParamEntryPtr();
  if (!debug.IsNull() && debug->IsClass()) {
    const ParamEntryPtr font = debug->FindEntry("font");
    if (!font.IsNull() && !font->IsClass() && !font->IsArray()) {
      debugFont_ = GetFont(LoadFontConfig(font->GetValueString().CStr()));
      secondDebugFont_ = debugFont_;
    }
    // Without a size in the entry the present one stays.
    debugFontSize_ = FloatOr(*debug, "size", debugFontSize_);
  }
  TextBank().InitSurfaces();
}

// Picks the font size for a text and tells how to stretch it. Null means there is no font or it
// has no sizes. A pixel-aligned result keeps both scales at 1, so glyphs are drawn at their stored
// size.
FontWithSize* Engine::SelectFontSize(const TextAttributes& attributes, bool& pixelAligned,
                                     float& scaleY, float& scaleX) const {
  pixelAligned = false;
  scaleY = 1.0f;
  scaleX = 1.0f;
  const Font* const font = attributes.font;
  if (font == nullptr || font->Sizes().empty()) return nullptr;
  const float uiHeight = static_cast<float>(UIHeight());
  // The horizontal stretch relative to the vertical one. At 1600 by 900 with baseAspect 0.75 it is
  // 1 for an aspectFactor of 1.333, and 1.333 for an aspectFactor of 1.
  const float f = static_cast<float>(Width()) * uiArea_.baseAspect /
                  (static_cast<float>(Height()) * uiArea_.aspectFactor);
  const float l = uiHeight * attributes.size;
  const float m = l * f;
  const float small = std::min(l, m);
  const float large = std::max(l, m);
  // With nearly square proportions an unscaled size is tried first, as it avoids resampling the
  // glyphs.
  if (f >= 0.93f && f <= 1.07f) {
    FontWithSize* candidate = font->SelectSize(small);
    // The fallback always finds something here, because the font has sizes.
    if (candidate == nullptr) candidate = font->SelectSizeFallback(large);
    const float d = small - static_cast<float>(candidate->MaxHeight());
    // A font may be up to a tenth too small but hardly too large: for 30 wanted pixels a height of
    // 28 passes, while 32 is refused and goes on to the scaled path.
    if (std::fabs(d) < 1.3f || (d > 0.0f && d < 0.1f * small)) {
      pixelAligned = true;
      return candidate;
    }
  }
  FontWithSize* const size = font->SelectSizeFallback(large);
  // Font::Load keeps only sizes at least one pixel high, so the divisor is not zero. A text 30
  // pixels high in a 24 pixel font gets 1.25, and with f = 1.333 a scaleX of about 1.67.
  scaleY = uiHeight * attributes.size / static_cast<float>(size->MaxHeight());
  scaleX = scaleY * f;
  return size;
}

// Most texts are measured in the font, size and screen of the one before:
// that test is part of the measuring, the rest is not.
[[gnu::always_inline]] inline const Engine::TextMeasure* Engine::MeasureOf(
    const TextAttributes& attributes) const {
  // Must not be null, as its revision is read; GetTextWidth checks that before calling.
  const Font* const font = attributes.font;
  const ScreenSizes screen = GetScreenSizes();
  // One entry only: texts that alternate between two fonts or sizes are remeasured each time.
  const TextMeasure& last = lastMeasure_;
  // The font's revision is checked before its chosen size is read: a font
  // that changed may have let that size go.
  if (last.font == font && last.fontRevision == font->Revision() && last.size == attributes.size &&
      last.fixedWidth == attributes.fixedWidth && screen == last.screen &&
      last.uiRevision == uiRevision_ && last.chosen != nullptr &&
      last.chosenRevision == last.chosen->Revision()) {
    return &last;
  }
  return Remeasure(attributes, screen);
}

const Engine::TextMeasure* Engine::Remeasure(const TextAttributes& attributes,
                                             const ScreenSizes& screen) const {
  const Font* const font = attributes.font;
  TextMeasure& last = lastMeasure_;
  // Emptied before anything can fail, so an early return leaves an entry with no chosen size,
  // which MeasureOf does not accept.
  last = TextMeasure{};
  bool pixelAligned = false;
  float scaleY = 1.0f;
  float scaleX = 1.0f;
  const FontWithSize* const size = SelectFontSize(attributes, pixelAligned, scaleY, scaleX);
  const int32_t uiWidth = UIWidth();
  // GetTextWidth divides by the UI width, so a width of zero counts as not measurable.
  if (size == nullptr || uiWidth <= 0) return nullptr;
  const TextSteps steps = StepsOf(*font, *size, attributes.fixedWidth, scaleX, pixelAligned);
  last.font = font;
  last.fontRevision = font->Revision();
  last.size = attributes.size;
  last.fixedWidth = attributes.fixedWidth;
  last.screen = screen;
  last.uiRevision = uiRevision_;
  // The pointer does not keep the size alive; the font's revision stored above guards its use.
  last.chosen = size;
  last.chosenRevision = size->Revision();
  last.scaleX = scaleX;
  last.letter = steps.letter;
  last.space = steps.space;
  last.fixedAdvance = static_cast<float>(size->MaxWidthMinus1()) * scaleX;
  last.uiWidth = uiWidth;
  return &last;
}

// Returns the width as a fraction of the UI area's width: 102 pixels in an area of 1020 give 0.1.
// The range is in bytes, as in TextSpan. Without a text, a font or a usable measure the result is
// 0.
float Engine::GetTextWidth(const TextAttributes& attributes, const char* text, int32_t first,
                           int32_t end) const {
  if (text == nullptr || attributes.font == nullptr) return 0.0f;
  const TextMeasure* const measure = MeasureOf(attributes);
  if (measure == nullptr) return 0.0f;
  const Font& font = *attributes.font;
  const FontWithSize* const size = measure->chosen;
  const TextSteps steps{measure->letter, measure->space};
  const float scaleX = measure->scaleX;
  const float fixedAdvance = measure->fixedAdvance;
  const int32_t uiWidth = measure->uiWidth;
  const bool korean = font.Language() == kKoreanLanguage;
  if (korean) ErrF("Korean support needs to be reworked");
  const char* begin = nullptr;
  size_t length = 0;
  // The ASCII head of the text by the size's table: every unit takes a
  // letter step, a space-like one a space step, a glyph its advance. A
  // whole text is walked once, to its end or its first other byte.
  size_t ascii = 0;
  float width = 0.0f;
  // Without a table the whole text goes through ForEachUnit below, as does Korean text.
  const uint64_t* const measures = korean ? nullptr : size->AsciiMeasures();
  if (measures != nullptr) {
    // Two sums in one number, as IndexAscii packs them: advances in the low half, space-like units
    // in the high half. Glyphs of 10 and 8 with a space between give 18 and 1, so the width is
    // three letter steps, one space step and 18 * scaleX. An advance is at most 255, so a carry
    // into the high half would take over sixteen million bytes.
    uint64_t sum = 0;
    if (first == 0 && end <= 0) {
      begin = text;
      const auto* const bytes = reinterpret_cast<const unsigned char*>(text);
      // Four bytes a step while all four are plain; each is read only once
      // the one before it is known not to end the text.
      while (ascii + 4 <= kMaxTextBytes && IsPlainAscii(bytes[ascii]) &&
             IsPlainAscii(bytes[ascii + 1]) && IsPlainAscii(bytes[ascii + 2]) &&
             IsPlainAscii(bytes[ascii + 3])) {
        sum += measures[bytes[ascii]] + measures[bytes[ascii + 1]] + measures[bytes[ascii + 2]] +
               measures[bytes[ascii + 3]];
        ascii += 4;
      }
      for (; ascii < kMaxTextBytes && IsPlainAscii(bytes[ascii]); ++ascii) {
        sum += measures[bytes[ascii]];
      }
      // The loop stopped at the limit, at the end or at a byte from 0x80 up. Only the last case
      // needs the text's full length, so plain ASCII texts are spared a second walk.
      length = ascii == kMaxTextBytes || bytes[ascii] == 0 ? ascii : TextSpan(text, 0, 0, begin);
    } else {
      length = TextSpan(text, first, end, begin);
      const auto* const bytes = reinterpret_cast<const unsigned char*>(begin);
      for (; ascii < length && bytes[ascii] < 0x80; ++ascii) sum += measures[bytes[ascii]];
    }
    const auto advanceSum = static_cast<int32_t>(sum & 0xFFFFFFFFu);
    const auto spaceCount = static_cast<int32_t>(sum >> 32);
    // In fixed width each real glyph counts the same, so their number replaces the sum of
    // advances.
    const float glyphs = static_cast<float>(static_cast<int32_t>(ascii) - spaceCount);
    width =
        static_cast<float>(ascii) * steps.letter + static_cast<float>(spaceCount) * steps.space +
        (attributes.fixedWidth ? glyphs * fixedAdvance : static_cast<float>(advanceSum) * scaleX);
    if (ascii == length) return width / static_cast<float>(uiWidth);
  } else {
    length = TextSpan(text, first, end, begin);
  }
  const float syllable =
      std::nearbyint(static_cast<float>(UIHeight()) * attributes.size) + steps.letter;
  // The rest begins at a byte from 0x80 up or is the whole span, so skipping the head splits no
  // sequence.
  ForEachUnit(begin + ascii, length - ascii, [&](uint16_t unit) {
    if (korean && unit >= 128) {
      width += syllable;
      return;
    }
    const Glyph* const glyph = size->GetGlyph(unit);
    // A unit without a glyph is as wide as a space; IndexAscii follows the same rule, so both
    // halves of a text agree.
    if (IsSpace(unit) || glyph == nullptr) {
      width += steps.letter + steps.space;
    } else {
      width += (attributes.fixedWidth ? fixedAdvance : glyph->advance * scaleX) + steps.letter;
    }
  });
  return width / static_cast<float>(uiWidth);
}

// Position and clip are in pixels. The size, steps and advances are found as in GetTextWidth; a
// change to one must be made in the other too, or texts no longer fit their measured width.
void Engine::DrawTextScaled(const PixelPoint& position, const Rect2D& clip,
                            const TextAttributes& attributes, const char* text) {
  if (text == nullptr || text[0] == '\0' || attributes.font == nullptr ||
      attributes.font->Sizes().empty())
    return;
  bool pixelAligned = false;
  float scaleY = 1.0f;
  float scaleX = 1.0f;
  const FontWithSize* const size = SelectFontSize(attributes, pixelAligned, scaleY, scaleX);
  if (size == nullptr) return;
  const Font& font = *attributes.font;
  PixelPoint pen = position;
  Rect2D clipped = clip;
  // Unscaled glyphs of these versions are drawn with one more texel at the left and top.
  const bool widened = pixelAligned && size->Version() > 255;
  if (pixelAligned) {
    pen = {std::nearbyint(pen.x + 0.5f), std::nearbyint(pen.y + 0.5f)};
    // The far edges are taken before the corner moves, so they stay put: x = 10.3 with a width of
    // 100 becomes x = 11 with 99.3.
    const float right = clipped.x + clipped.w;
    const float bottom = clipped.y + clipped.h;
    clipped.x = std::nearbyint(clipped.x + 0.5f);
    clipped.y = std::nearbyint(clipped.y + 0.5f);
    clipped.w = right - clipped.x;
    clipped.h = bottom - clipped.y;
    // Room for the added texel; the width grows by two because the left edge moved out by one.
    if (widened) clipped = {clipped.x - 1.0f, clipped.y - 1.0f, clipped.w + 2.0f, clipped.h + 2.0f};
  }
  const TextSteps steps = StepsOf(font, *size, attributes.fixedWidth, scaleX, pixelAligned);
  const float fixedAdvance = static_cast<float>(size->MaxWidthMinus1()) * scaleX;
  Draw2DParams params;
  std::fill(std::begin(params.colors), std::end(params.colors), attributes.color);
  params.flags = attributes.shadow == 2 ? kShadowFlags : kPlainFlags;
  const char* begin = nullptr;
  const size_t length = TextSpan(text, 0, 0, begin);
  const bool korean = font.Language() == kKoreanLanguage;
  const float syllable =
      std::nearbyint(static_cast<float>(UIHeight()) * attributes.size) + steps.letter;
  ForEachUnit(begin, length, [&](uint16_t unit) {
    // The syllables are composed of their jamo by a drawing engine; here
    // they keep their place.
    if (korean && unit >= 128) {
      pen.x += syllable;
      return;
    }
    const Glyph* const glyph = size->GetGlyph(unit);
    if (IsSpace(unit) || glyph == nullptr) {
      pen.x += steps.letter + steps.space;
      return;
    }
    if (glyph->texture != nullptr && TextBank().UsableMipLevel(*glyph->texture, 0) < 0) return;
    // At least 1, as the texture's size divides the glyph's coordinates below.
    const float textureWidth =
        glyph->texture != nullptr ? std::max(glyph->texture->Width(), 1) : 1.0f;
    const float textureHeight =
        glyph->texture != nullptr ? std::max(glyph->texture->Height(), 1) : 1.0f;
    Rect2D rect{pen.x, pen.y, glyph->width * scaleX, glyph->height * scaleY};
    float u0 = glyph->x / textureWidth;
    float v0 = glyph->y / textureHeight;
    if (widened) {
      // Quad and texture coordinates grow together, so one texel still covers one pixel: a glyph
      // 10 wide is drawn 11 wide, from texel x - 1 to x + 10.
      rect = {rect.x - 1.0f, rect.y - 1.0f, rect.w + 1.0f, rect.h + 1.0f};
      u0 = (glyph->x - 1.0f) / textureWidth;
      v0 = (glyph->y - 1.0f) / textureHeight;
    }
    params.texture = glyph->texture;
    params.uMin = u0;
    params.vMin = v0;
    params.uMax = (glyph->x + glyph->width) / textureWidth;
    params.vMax = (glyph->y + glyph->height) / textureHeight;
    Draw2D(params, rect, clipped);
    // The added texel is not part of the step, so widened glyphs may overlap by it without the
    // text getting longer.
    pen.x += (attributes.fixedWidth ? fixedAdvance : glyph->advance * scaleX) + steps.letter;
  });
}

void Engine::DrawText(const PixelPoint& position, const TextAttributes& attributes,
                      const char* text) {
  DrawTextScaled(position, kUnclippedRect, attributes, text);
}

// Position and clip are fractions of the UI area, converted to pixels here; DrawText takes pixels
// directly.
void Engine::DrawTextUI(const PixelPoint& position, const Rect2D& clip,
                        const TextAttributes& attributes, const char* text) {
  if (text == nullptr || text[0] == '\0') return;
  DrawTextScaled(UIPointScaled(position), UIRectScaled(clip), attributes, text);
}

void Engine::DrawTextUIUnclipped(const PixelPoint& position, const TextAttributes& attributes,
                                 const char* text) {
  // The clip is in fractions of the UI area too, so it reaches about a thousand areas out to each
  // side.
  DrawTextUI(position, {-1000.0f, -1000.0f, 2000.0f, 2000.0f}, attributes, text);
}

void Engine::DrawTextF(const PixelPoint& position, float size, Font* font, uint32_t color,
                       int32_t shadow, const char* format, ...) {
  char buffer[kMaxTextBytes + 1];
  va_list args;
  va_start(args, format);
  // Longer output is cut to kMaxTextBytes bytes, the same limit TextSpan applies, and is still
  // terminated.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  TextAttributes attributes;
  attributes.size = size;
  attributes.font = font;
  attributes.color = color;
  attributes.shadow = shadow;
  DrawText(position, attributes, buffer);
}

float Engine::GetTextWidthF(float size, Font* font, const char* format, ...) const {
  char buffer[kMaxTextBytes + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  TextAttributes attributes;
  attributes.size = size;
  attributes.font = font;
  // The colour has no influence on the width.
  attributes.color = 0xFF000000u;
  return GetTextWidth(attributes, buffer);
}
