/*
 * Reads bitmap fonts. A Font takes its list of files and its spacing from the configuration and
 * loads each file into a FontWithSize, which turns the glyph records into sparse pages of glyphs
 * with their textures. After the records comes the space glyph and last the ASCII table used for
 * measuring. Each change draws a new revision number, by which callers that cached a measure
 * notice that it is out of date. A size that fails to load stays empty with a height of 0, and
 * Font::Load then leaves it out.
 */
#include "engine/fonts/font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "banks/bank_registry.h"
#include "config/global_config.h"
#include "config/param_array.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "config/readers/float_readers.h"
#include "core/diagnostics.h"
#include "core/strings/text_match.h"

namespace {

constexpr char kMagic[4] = {'K', 'v', 'F', 'o'};
constexpr int32_t kTextureUsage = 3;

std::string LowerCased(const char* text) {
  std::string lowered = text != nullptr ? text : "";
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

int16_t Int16At(const uint8_t* data) {
  // Little-endian and signed: 0xE0 0xFF is -32, which ReadRecord turns into code 0.
  return static_cast<int16_t>(static_cast<uint16_t>(data[0] | (data[1] << 8)));
}

uint32_t UInt32At(const uint8_t* data) {
  // The bytes are widened before the shift; shifting a promoted int by 24 could run into its sign
  // bit.
  return static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
         (static_cast<uint32_t>(data[2]) << 16) | (static_cast<uint32_t>(data[3]) << 24);
}

// One glyph record of the file: int16 code minus 32, page, x and y, then
// the width and height bytes; from version 0x101 the advance byte and one
// byte of padding follow.
struct GlyphRecord {
  int32_t code = 0;
  int32_t page = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t advance = 0;
};

// Four int16 values and two bytes; the later layout has two bytes more.
constexpr size_t kRecordBytes = 10;
constexpr size_t kRecordWithAdvanceBytes = 12;

GlyphRecord ReadRecord(const uint8_t* data, bool withAdvance) {
  GlyphRecord record;
  record.code = Int16At(data) + 32;
  record.page = Int16At(data + 2);
  record.x = Int16At(data + 4);
  record.y = Int16At(data + 6);
  record.width = data[8];
  record.height = data[9];
  // Without its own advance a glyph moves the pen by its width.
  record.advance = withAdvance ? data[10] : record.width;
  return record;
}

}  // namespace

// One counter serves fonts and sizes alike, so no two states share a number, not even when a new
// object takes a freed one's address. The first number is 1.
uint64_t NextFontRevision() {
  // Fonts are loaded and measured on the main thread only.
  static uint64_t revision = 0;
  return ++revision;
}

void FontWithSize::Clear() {
  revision_ = NextFontRevision();
  asciiIndexed_ = false;
  pages_.clear();
  pageTextures_.clear();
  maxHeight_ = 0;
  maxWidthMinus1_ = 0;
  version_ = 0;
}

// Clears first, so each failure below leaves an empty size and not the glyphs of an earlier file.
void FontWithSize::Load(const char* path, AbstractTextBank& bank) {
  Clear();
  const std::string lowered = LowerCased(path);
  path_ = RString(lowered.c_str());
  // Font names come from the configuration, which mods supply.
  if (lowered.empty() || !IsDataRootName(lowered)) {
    LstF("Cannot load font %s", lowered.c_str());
    return;
  }
  const std::string file = lowered + ".fxy";
  QIFStreamB in;
  in.AutoOpen(file.c_str());
  const uint64_t size = in.IsFail() ? 0 : in.GetDataSize();
  if (size == 0 || size > kMaxFileBytes) {
    LstF("Cannot load font %s", lowered.c_str());
    return;
  }
  std::vector<uint8_t> data(static_cast<size_t>(size));
  if (in.Read(data.data(), size) != size || in.IsFail()) {
    LstF("Cannot load font %s", lowered.c_str());
    return;
  }
  LoadData(lowered.c_str(), data.data(), data.size(), bank);
}

// Takes two layouts: a file that starts with the magic has a version and its records from byte 8,
// any other file is version 0 with records from byte 0.
void FontWithSize::LoadData(const char* path, const uint8_t* data, size_t size,
                            AbstractTextBank& bank) {
  Clear();
  path_ = RString(LowerCased(path).c_str());
  if (size == 0 || size > kMaxFileBytes) {
    LstF("Cannot load font %s", path_.CStr());
    return;
  }
  size_t offset = 0;
  if (size >= sizeof kMagic && std::memcmp(data, kMagic, sizeof kMagic) == 0) {
    // A version cut short reads as all bits set, as a stream reads past its end.
    const uint32_t version = size >= 8 ? UInt32At(data + 4) : 0xFFFFFFFFu;
    // Compared unsigned, so that a version of all bits set is refused as too new and does not pass
    // as -1.
    if (version > static_cast<uint32_t>(kAdvanceVersion)) {
      ErrorMessageF("%s: Too new font (version %x)", path_.CStr(), version);
      return;
    }
    version_ = static_cast<int32_t>(version);
    offset = 8;
  }
  const bool withAdvance = version_ >= kAdvanceVersion;
  const size_t recordSize = withAdvance ? kRecordWithAdvanceBytes : kRecordBytes;
  int32_t skipped = 0;
  // An incomplete record at the end is ignored: 41 bytes of 12-byte records give three glyphs.
  for (; offset + recordSize <= size; offset += recordSize) {
    const GlyphRecord record = ReadRecord(data + offset, withAdvance);
    if (record.code < 0 || record.code > kMaxCode || record.page < 0 || record.page >= kMaxPages) {
      ++skipped;
      continue;
    }
    Glyph& glyph = GetOrAddGlyph(record.code);
    glyph.present = true;
    glyph.texture = PageTexture(record.page, bank);
    glyph.x = static_cast<uint16_t>(record.x);
    glyph.y = static_cast<uint16_t>(record.y);
    glyph.width = static_cast<uint8_t>(record.width);
    glyph.height = static_cast<uint8_t>(record.height);
    glyph.advance = static_cast<uint8_t>(record.advance);
    maxHeight_ = std::max(maxHeight_, record.height);
    maxWidthMinus1_ = std::max(maxWidthMinus1_, record.width - 1);
  }
  if (skipped > 0) {
    LstF("Font %s: %d glyph records with a code or page out of range skipped", path_.CStr(),
         skipped);
  }
  // Comes after all records, because it needs the letter 'o' or the greatest width. IndexAscii
  // must be last, since adding the space glyph marks the table as out of date.
  SetSpaceGlyph();
  IndexAscii();
}

void FontWithSize::IndexAscii() {
  for (int32_t code = 0; code < 128; ++code) {
    const Glyph* const glyph = GetGlyph(code);
    const bool space = glyph == nullptr || code == ' ';
    // A space-like code counts one in the high half and has no advance; another code has its
    // advance in the low half. The space is listed by name because it has a glyph by now.
    asciiMeasures_[code] = space ? uint64_t{1} << 32 : glyph->advance;
  }
  asciiIndexed_ = true;
}

// A page holds only the stretch from its firstCode on: if that is 40, offset 45 is at index 5.
// Codes in a gap of that stretch exist as blanks that are not present and give null like those
// outside it.
const Glyph* FontWithSize::GetGlyph(int32_t code) const {
  if (code < 0) return nullptr;
  const size_t page = static_cast<size_t>(code / kPageCodes);
  if (page >= pages_.size()) return nullptr;
  const Page& held = pages_[page];
  const int32_t offset = code % kPageCodes - held.firstCode;
  if (offset < 0 || offset >= static_cast<int32_t>(held.glyphs.size())) return nullptr;
  const Glyph& glyph = held.glyphs[static_cast<size_t>(offset)];
  return glyph.present ? &glyph : nullptr;
}

// The returned reference, like earlier glyph pointers, holds only until the next call, which may
// move the page's glyphs.
Glyph& FontWithSize::GetOrAddGlyph(int32_t code) {
  revision_ = NextFontRevision();
  asciiIndexed_ = false;
  code = std::clamp(code, 0, kMaxCode);
  const size_t page = static_cast<size_t>(code / kPageCodes);
  if (page >= pages_.size()) pages_.resize(page + 1);
  Page& held = pages_[page];
  const int32_t offset = code % kPageCodes;
  if (held.glyphs.empty()) {
    held.firstCode = offset;
  } else if (offset < held.firstCode) {
    // Blanks fill the way down to the new offset: a page holding 50 to 60 that gets 45 gains five
    // in front. Adding 70 then extends it to 26 glyphs.
    held.glyphs.insert(held.glyphs.begin(), static_cast<size_t>(held.firstCode - offset), Glyph{});
    held.firstCode = offset;
  }
  const size_t index = static_cast<size_t>(offset - held.firstCode);
  if (index >= held.glyphs.size()) held.glyphs.resize(index + 1);
  return held.glyphs[index];
}

// The width of the letter 'o', or the widest glyph less one for fixed width and for fonts without
// that letter.
int32_t FontWithSize::StepBasis(bool fixedWidth) const {
  const Glyph* const o = fixedWidth ? nullptr : GetGlyph('o');
  return o != nullptr ? o->width : maxWidthMinus1_;
}

// Each page is loaded when its first glyph asks for it; page 3 ends in "-03.paa". The slot holds
// the reference, while glyphs keep the bare pointer, so pages must not be released before the
// glyphs. A failed load leaves the slot null and is tried again for the next glyph.
Texture* FontWithSize::PageTexture(int32_t page, AbstractTextBank& bank) {
  const size_t index = static_cast<size_t>(page);
  if (index >= pageTextures_.size()) pageTextures_.resize(index + 1);
  Ref<Texture>& texture = pageTextures_[index];
  if (texture == nullptr) {
    char name[256];
    std::snprintf(name, sizeof name, "%s-%02d.paa", path_.CStr(), page);
    texture = bank.Load(name);
    if (texture != nullptr) texture->SetUsageClass(kTextureUsage);
  }
  return texture.Get();
}

void FontWithSize::SetSpaceGlyph() {
  const Glyph* const o = GetGlyph('o');
  // Both values are copied before GetOrAddGlyph, which may move the glyphs and leave the pointer
  // to 'o' dangling.
  const uint8_t width =
      o != nullptr ? o->width : static_cast<uint8_t>(std::max(maxWidthMinus1_, 0));
  const uint8_t advance = o != nullptr ? o->advance : width;
  Glyph& space = GetOrAddGlyph(' ');
  space.present = true;
  space.width = width;
  space.advance = advance;
}

void Font::Load(const char* name, AbstractTextBank& bank) {
  name_ = RString(name != nullptr ? name : "");
  sizes_.clear();
  // Already new here, as the sizes that a cached measure may point to are gone even if the
  // configuration has no such family.
  revision_ = NextFontRevision();
  const ParamEntryPtr families = GlobalConfig().FindEntry("CfgFontFamilies");
  if (families.IsNull() || !families->IsClass()) return;
  const ParamEntryPtr family = families->FindEntry(name_.CStr());
  if (family.IsNull() || !family->IsClass()) return;
  const ParamEntryPtr fonts = family->FindEntry("fonts");
  const int count = !fonts.IsNull() && fonts->IsArray() ? fonts->GetSize() : 0;
  sizes_.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const RString file = fonts->GetItem(i).GetValue();
    Ref<FontWithSize> size(new FontWithSize);
    size->Load(file.CStr(), bank);
    if (size->MaxHeight() < 1) {
      LstF("Fonts file %s not found", file.CStr());
      continue;
    }
    sizes_.push_back(std::move(size));
  }
  // A family without this value leaves the present one.
  spaceWidth_ = FloatOr(*family, "spaceWidth", spaceWidth_);
  spacing_ = FloatOr(*family, "spacing", spacing_);
  revision_ = NextFontRevision();
}

// The size nearest to p among those at most 1.3 above and a fifth below it, or null: for 20,
// heights of 17 and 21 qualify, 15 and 22 do not. On a tie the first listed wins.
FontWithSize* Font::SelectSize(float p) const {
  FontWithSize* best = nullptr;
  float bestDistance = 0.0f;
  for (const Ref<FontWithSize>& size : sizes_) {
    const float h = static_cast<float>(size->MaxHeight());
    if (h > p + 1.3f || p - h > 0.2f * p) continue;
    const float distance = std::fabs(p - h);
    if (best == nullptr || distance < bestDistance) {
      best = size.Get();
      bestDistance = distance;
    }
  }
  return best;
}

// Null only when the font has no sizes. Comparing squares favours the smaller of two equally
// distant heights: for 20, a height of 16 is 144 away and 24 is 176.
FontWithSize* Font::SelectSizeFallback(float p) const {
  FontWithSize* best = nullptr;
  float bestDistance = 0.0f;
  for (const Ref<FontWithSize>& size : sizes_) {
    const float h = static_cast<float>(size->MaxHeight());
    const float distance = std::fabs(p * p - h * h);
    if (best == nullptr || distance < bestDistance) {
      best = size.Get();
      bestDistance = distance;
    }
  }
  return best;
}
