/*
 * Turns the bytes of an IFF font form into glyph, kerning and code tables, builds from them a font
 * that draws and measures text, and picks among a face's sizes by line height. The reader fills a
 * plain data record, which the font's constructor converts once into atlas corners and scaled
 * spacings. Drawing goes through one batch shared by the fonts: BeginText opens it, Render adds
 * quads, and EndText flushes what is left. Measuring needs no batch, and TextRunWidth repeats its
 * steps incrementally, so a growing run need not be measured again from its start.
 */
#include "widgets/widget_fonts.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "banks/outside_xml.h"
#include "core/memory/global_allocator.h"
#include "core/zrn/input_stream.h"
#include "platform/file.h"
#include "src/system/engine_log.h"
#include "src/system/file_access.h"
#include "src/system/iff_input.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_render_interface.h"
#include "widgets/widget_xml.h"

namespace zrn {

const TypeInfo RenderFont::kTypeInfo{"RenderFont"};
const TypeInfo IRenderFont::kTypeInfo{"IRenderFont"};
const TypeInfo FontGenerator::kTypeInfo{"FontGenerator"};
const TypeInfo IFontGenerator::kTypeInfo{"IFontGenerator"};

namespace {

// ---- Reading font files -------------------------------------------------------

struct ChunkBytes {
  std::span<const uint8_t> bytes;
  size_t at = 0;
  // Must pass before U16 or I32, which index without a check of their own. While readers keep to
  // that, at never passes the end and the subtraction cannot wrap, whereas at + n could for a huge
  // n.
  bool Has(size_t n) const { return bytes.size() - at >= n; }
  // Little-endian on any host: the bytes 0x34 0x12 give 0x1234.
  uint16_t U16() {
    const uint16_t value = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
    at += 2;
    return value;
  }
  int32_t I32() {
    const uint32_t value =
        static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
        static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
    at += 4;
    return static_cast<int32_t>(value);
  }
};

struct FreeBlock {
  void operator()(void* block) const { MemFree(block); }
};

// A run of consecutive character codes. Ranges take glyph indices one after another, so their
// order in the file decides which glyph a code gets.
struct Range {
  uint16_t first;
  uint16_t count;
};

bool ReadHead(ChunkBytes chunk, FontFileData& out, std::string& error) {
  if (!chunk.Has(4)) return error = "HEAD is cut", false;
  const int32_t nameLength = chunk.I32();
  // Covers the name and the two integers behind it in one check: a name of 5 bytes needs 13 more.
  if (nameLength < 0 || !chunk.Has(static_cast<size_t>(nameLength) + 8)) {
    return error = "HEAD is cut", false;
  }
  chunk.at += static_cast<size_t>(nameLength);
  out.size = chunk.I32();
  out.offset = chunk.I32();
  return true;
}

bool ReadGlyphRanges(ChunkBytes chunk, uint32_t& glyphCount, std::vector<Range>& ranges,
                     std::string& error) {
  if (!chunk.Has(16)) return error = "GLPS is cut", false;
  chunk.at += 8;
  const int32_t glyphs = chunk.I32();
  const int32_t count = chunk.I32();
  if (glyphs < 0 || static_cast<uint32_t>(glyphs) > kFontMaxGlyphs) {
    return error = "GLPS holds more than 65,535 glyphs", false;
  }
  // A range takes two 16-bit values, 4 bytes. Checking before the resize keeps a false count from
  // asking for more memory than the chunk has data for.
  if (count < 0 || !chunk.Has(static_cast<size_t>(count) * 4)) {
    return error = "GLPS ranges are cut", false;
  }
  glyphCount = static_cast<uint32_t>(glyphs);
  ranges.resize(static_cast<size_t>(count));
  for (Range& range : ranges) {
    range.first = chunk.U16();
    range.count = chunk.U16();
  }
  return true;
}

bool ReadGlyphRects(ChunkBytes chunk, int32_t version, uint32_t glyphCount, FontFileData& out,
                    std::string& error) {
  // Version 3 follows the four unsigned values with two signed ones, so a record grows from 8 to
  // 12 bytes.
  const size_t record = version == 3 ? 12 : 8;
  if (!chunk.Has(record * glyphCount)) return error = "TCRD is shorter than its glyphs", false;
  out.glyphs.resize(glyphCount);
  for (FontFileData::GlyphRect& glyph : out.glyphs) {
    // A braced list is evaluated left to right, so the four reads follow the file's order; as
    // plain function arguments they could run in any order.
    glyph = {chunk.U16(), chunk.U16(), chunk.U16(), chunk.U16(), 0, 0};
    if (version == 3) {
      glyph.bearing = static_cast<int16_t>(chunk.U16());
      glyph.extra = static_cast<int16_t>(chunk.U16());
    }
  }
  return true;
}

// Bytes after the last whole 8-byte pair are ignored, so 20 bytes give 2 pairs. The key holds the
// first code above the second, as FindKerning builds it: 65 and 86 become 0x00410056.
void ReadKerning(ChunkBytes chunk, FontFileData& out) {
  out.kerning.resize(chunk.bytes.size() / 8);
  for (FontFileData::Kerning& pair : out.kerning) {
    const uint32_t first = chunk.U16();
    const uint32_t second = chunk.U16();
    pair = {first << 16 | second, chunk.I32()};
  }
  // The file promises the order; a search by bisection needs it kept.
  std::stable_sort(out.kerning.begin(), out.kerning.end(),
                   [](const auto& a, const auto& b) { return a.key < b.key; });
}

// Glyph indices in range order, for the codes of 32 and above.
void FillCodeMap(const std::vector<Range>& ranges, uint32_t glyphCount, FontFileData& out) {
  uint32_t highest = 0;
  for (const Range& range : ranges) {
    // An empty range must not count: for first 0 and count 0 the last code would wrap below zero,
    // be capped to 0xFFFF and stretch the map to 65,536 entries.
    if (range.count > 0) {
      highest = std::max(highest, std::min<uint32_t>(0xFFFFu, range.first + range.count - 1u));
    }
  }
  out.codeMap.assign(ranges.empty() ? 0 : highest + 1, kFontNoGlyph);
  uint32_t next = 0;
  for (const Range& range : ranges) {
    for (uint32_t code = range.first; code < range.first + uint32_t{range.count}; ++code) {
      // A range may claim codes past 16 bits: first 0xFFFE with a count of 5 maps two codes and
      // stops.
      if (code > 0xFFFFu) break;
      // Control codes use up no glyph index: a range of 4 codes from 30 gives index 0 to code 32
      // and index 1 to code 33.
      if (code < 32) continue;
      // Codes left over when the glyphs run out keep kFontNoGlyph. A code listed in two ranges
      // ends up with the later index.
      if (next < glyphCount) out.codeMap[code] = static_cast<uint16_t>(next);
      ++next;
    }
  }
}

}  // namespace

// Reads through the engine's file system when there is one, otherwise from the disk. On false,
// missing tells a file that did not open from one that is too large or was read short;
// IFontGenerator::Load takes a different path for each. After a short read, out is not empty.
bool ReadFontSource(const std::string& path, uint64_t maxBytes, std::string& out, bool& missing) {
  out.clear();
  missing = false;
  if (FileOpener* const files = GetFileSystem()) {
    VFile* const file = files->OpenFile(path.c_str(), kFileOpenRead);
    if (file == nullptr) return !(missing = true);
    const uint32_t size = file->GetSize();
    // The size is tested before the buffer is made, so an oversized file costs no memory.
    bool read = size <= maxBytes;
    if (read) {
      out.resize(size);
      read = file->ReadAt(out.data(), 0, size) == size;
    }
    file->Close();
    return read;
  }
  const platform::ReadOnlyFile file = platform::ReadOnlyFile::Open(path);
  if (!file.IsOpen()) return !(missing = true);
  if (file.Size() > maxBytes) return false;
  out.resize(static_cast<size_t>(file.Size()));
  return file.ReadAt(out.data(), 0, out.size()) == out.size();
}

// Accepts the chunks in any order and passes over ids it does not use; glyph rectangles and the
// code map are built only after the last chunk. On failure error says why, and out may be partly
// filled.
bool ReadFontFile(std::span<const uint8_t> bytes, FontFileData& out, std::string& error) {
  out = {};
  CBufferInputStream stream(bytes.data(), bytes.size());
  IFFInput iff;
  char type[4];
  if (bytes.empty() || !iff.Open(&stream, type)) return error = "not an IFF form", false;
  if (std::memcmp(type, "FNT2", 4) == 0) {
    out.version = 2;
  } else if (std::memcmp(type, "FNT3", 4) == 0) {
    out.version = 3;
  } else {
    return error = "not a font form", false;
  }
  // The form size includes the 4-byte type that lies before the current position, hence the minus
  // 4. Testing for less than 4 first keeps that subtraction from going below zero.
  if (iff.FormSize() < 4 || iff.FormSize() - 4 > bytes.size() - stream.Tell()) {
    return error = "the form is cut", false;
  }
  const uint64_t formEnd = stream.Tell() + iff.FormSize() - 4;
  bool head = false;
  bool glyphs = false;
  bool rects = false;
  uint32_t glyphCount = 0;
  std::vector<Range> ranges;
  std::vector<uint8_t> rectBytes;
  uint32_t id = 0;
  while (stream.Tell() < formEnd) {
    const int64_t size = iff.BeginChunk(id);
    if (size < 0 || stream.Tell() + static_cast<uint64_t>(size) > formEnd) {
      return error = "a chunk runs past the form", false;
    }
    void* data = nullptr;
    uint32_t got = 0;
    const uint32_t read = size > 0 ? iff.ReadChunkData(data, got) : 0;
    // Owns the block from here on, so the early returns below free it as well. chunk is only a
    // view into it and must not outlive this pass.
    const std::unique_ptr<void, FreeBlock> block(data);
    if (read != static_cast<uint64_t>(size)) return error = "a chunk is cut", false;
    const ChunkBytes chunk{{static_cast<const uint8_t*>(data), read}};
    bool good = true;
    if (id == FourCC("HEAD")) {
      good = ReadHead(chunk, out, error);
      head = true;
    } else if (id == FourCC("GLPS")) {
      good = ReadGlyphRanges(chunk, glyphCount, ranges, error);
      glyphs = true;
    } else if (id == FourCC("TCRD")) {
      // Copied because the block goes away with this pass, while the records can be split only
      // once GLPS has given the glyph count, and GLPS may come later.
      rectBytes.assign(chunk.bytes.begin(), chunk.bytes.end());
      rects = true;
    } else if (id == FourCC("KERN")) {
      ReadKerning(chunk, out);
    }
    if (!good) return false;
    iff.EndChunk(true);
  }
  // KERN is the one optional chunk; a font without it simply has no pairs.
  if (!head || !glyphs || !rects) return error = "HEAD, GLPS or TCRD is missing", false;
  if (glyphCount == 0) return error = "the font has no glyphs", false;
  if (!ReadGlyphRects(ChunkBytes{rectBytes}, out.version, glyphCount, out, error)) return false;
  FillCodeMap(ranges, glyphCount, out);
  return true;
}

// ---- The sized font -------------------------------------------------------------

namespace {

// Sizes from outside files can leave the range of an int.
int32_t ClampToInt(float value) {
  // The comparison is negated so that NaN comes here too, where value != value singles it out and
  // gives 0. Floats just below 2^31 lie 128 apart, so 2147483520 is the last one an int can hold;
  // 3e9 becomes INT32_MAX.
  if (!(value > -2147483520.0f)) return value != value ? 0 : INT32_MIN;
  return value < 2147483520.0f ? static_cast<int32_t>(value) : INT32_MAX;
}

// A pixel position as a fraction of the atlas side, with 32767 for the far edge: pixel 64 of 256
// gives 8191. Positions beyond the atlas stop at 32767. The extent must not be 0, which the
// constructor's clamp ensures.
uint16_t Corner(uint32_t pixels, uint32_t extent) {
  return static_cast<uint16_t>(std::min<uint64_t>(uint64_t{pixels} * 32767u / extent, 32767u));
}

// The one text batch: glyphs counted since the last flush, -1 outside a batch.
struct TextBatch {
  int32_t glyphs = -1;
  IWidgetRenderInterface* renderInterface = nullptr;
  bool clipSaved = false;
  WidgetRect previousClip;
};

// Shared by all fonts, so a batch begun on one font keeps every other from beginning until
// EndText.
TextBatch& Batch() {
  static TextBatch batch;
  return batch;
}

}  // namespace

IRenderFont::IRenderFont(std::string_view name, WidgetManager* owner, TextureRef atlas,
                         uint32_t atlasWidth, uint32_t atlasHeight, const FontFileData& data,
                         float scale)
    : RenderFont(name),
      owner_(owner),
      atlas_(std::move(atlas)),
      atlasWidth_(static_cast<uint16_t>(std::clamp<uint32_t>(atlasWidth, 1, 0xFFFF))),
      atlasHeight_(static_cast<uint16_t>(std::clamp<uint32_t>(atlasHeight, 1, 0xFFFF))),
      scale_(scale == 0.0f ? 1.0f : scale) {
  if (!data.glyphs.empty()) {
    // The first glyph's height sets the line for the whole font, rounded up: height 17 at scale
    // 0.5 gives 8.5, so 9.
    lineHeightF_ = std::ceil(static_cast<float>(data.glyphs.front().height) * scale_);
    lineHeight_ = ClampToInt(lineHeightF_);
  }
  verticalOffset_ = ClampToInt(static_cast<float>(data.offset) * scale_);
  size_ = data.size;
  glyphs_.reserve(data.glyphs.size());
  for (const FontFileData::GlyphRect& rect : data.glyphs) {
    glyphs_.push_back({Corner(rect.x, atlasWidth_), Corner(rect.y, atlasHeight_),
                       Corner(uint32_t{rect.x} + rect.width, atlasWidth_),
                       Corner(uint32_t{rect.y} + rect.height, atlasHeight_),
                       static_cast<float>(rect.width) * scale_,
                       static_cast<float>(rect.bearing) * scale_,
                       static_cast<float>(rect.extra) * scale_});
  }
  codeMap_ = data.codeMap;
  kerning_.reserve(data.kerning.size());
  for (const FontFileData::Kerning& pair : data.kerning) {
    kerning_.emplace_back(pair.key, static_cast<float>(pair.amount) * scale_);
  }
  // Comes last because it looks codes up in the tables filled above.
  FillDenseGlyphs();
}

// A flat table of the low codes, so that AdvanceUnkerned can read spacing without a glyph lookup.
// Codes without a glyph keep the default entry. The two summary flags describe these codes only,
// which is why codes beyond the table are handled apart.
void IRenderFont::FillDenseGlyphs() {
  dense_.assign(kFontDenseCodes, DenseGlyph{});
  dense_[0].kind = DenseKind::kEnd;
  dense_[10].kind = DenseKind::kLineFeed;
  for (uint32_t code = 32; code < kFontDenseCodes; ++code) {
    const Glyph* const glyph = FindGlyph(code);
    if (glyph == nullptr) continue;
    dense_[code] = {glyph->advance, glyph->extra, glyph->bearing, DenseKind::kGlyph};
    denseWithoutBearings_ = denseWithoutBearings_ && glyph->bearing == 0.0f;
    denseForwardOnly_ = denseForwardOnly_ && glyph->advance >= 0.0f && glyph->extra >= 0.0f &&
                        glyph->bearing >= 0.0f;
  }
}

IWidgetRenderInterface* IRenderFont::GetRenderInterface() const {
  return owner_ != nullptr ? owner_->GetRenderInterface() : nullptr;
}

bool IRenderFont::BatchOpen() {
  return Batch().glyphs >= 0;
}

float IRenderFont::FindKerning(uint32_t first, uint32_t second) const {
  const uint32_t key = (first & 0xFFFFu) << 16 | (second & 0xFFFFu);
  // Relies on the order ReadKerning sorts into. For a repeated pair this finds the first, which
  // the stable sort keeps as the file's first.
  const auto at = std::lower_bound(kerning_.begin(), kerning_.end(), key,
                                   [](const auto& pair, uint32_t k) { return pair.first < k; });
  return at != kerning_.end() && at->first == key ? at->second : 0.0f;
}

bool IRenderFont::BeginText(int32_t /*context*/, uint32_t flags, const WidgetRect* clip,
                            uint32_t color) {
  TextBatch& batch = Batch();
  // Fails whichever font opened the batch. Without a render interface the batch still opens, so
  // Render and EndText pair up as usual and merely draw nothing.
  if (batch.glyphs >= 0) return false;
  batch.glyphs = 0;
  batch.renderInterface = GetRenderInterface();
  batch.clipSaved = false;
  const WidgetRect area = clip != nullptr ? *clip : WidgetRect{};
  if (batch.renderInterface != nullptr) {
    batch.renderInterface->BeginTextBatch(atlas_.Get(), flags, area, color);
    // Only this flag changes the clip rectangle; the old one is saved for EndText to put back.
    // With the flag set and a null clip, a default WidgetRect is applied.
    if ((flags & kTextClip) != 0) {
      batch.previousClip = batch.renderInterface->SetClipRect(area);
      batch.clipSaved = true;
    }
  }
  return true;
}

void IRenderFont::EndText(int32_t /*context*/) {
  TextBatch& batch = Batch();
  if (batch.renderInterface != nullptr) {
    // Flushed before the old clip returns, so the last glyphs go out while the batch's own clip is
    // set.
    if (batch.glyphs > 0) batch.renderInterface->FlushText(batch.glyphs);
    if (batch.clipSaved) batch.renderInterface->SetClipRect(batch.previousClip);
  }
  // Puts the count back to -1, which BeginText and BatchOpen test; without this no font could
  // begin another batch.
  batch = TextBatch{};
}

template <typename Char>
bool IRenderFont::Render(float x, float y, const Char* text, int32_t count, uint32_t color,
                         float sx, float sy) {
  if (count == 0) return true;
  TextBatch& batch = Batch();
  if (batch.glyphs < 0 || text == nullptr || count < 0) return false;
  int32_t visible = 0;
  // An upper limit on the quads this call can need, used below to size vertex blocks. Text of
  // control characters alone returns without touching the batch.
  for (int32_t i = 0; i < count; ++i) visible += static_cast<uint32_t>(text[i]) > 31 ? 1 : 0;
  if (visible == 0) return true;
  if (sx == 0.0f) sx = scale_;
  if (sy == 0.0f) sy = scale_;
  IWidgetRenderInterface* const renderInterface = batch.renderInterface;
  const float g = sy * lineHeightF_;
  float px = x;
  const float ox = x;
  float py = static_cast<float>(verticalOffset_) + y;
  // Past the end this yields 0, so the last character has a successor and the text needs no
  // terminator.
  const auto code = [text, count](int32_t i) -> uint32_t {
    return i < count ? static_cast<uint32_t>(text[i]) : 0u;
  };
  WidgetTextVertex* out = nullptr;
  int32_t room = 0;
  int32_t left = visible;
  int32_t r = count;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t c = code(i);
    if (c == 10) {
      px = ox;
      py += lineHeightF_;
      continue;
    }
    if (c < 32) continue;
    const uint32_t next = code(i + 1);
    float k = r >= 2 ? GetKerning(c, next) * sx : 0.0f;
    const Glyph* const glyph = FindGlyph(c);
    // Counted off even when the font lacks the glyph, so left stays the number of visible
    // characters still to come.
    --left;
    if (glyph == nullptr) continue;
    const float w = sx * glyph->advance;
    k += sx * glyph->extra;
    // r drops only when a glyph is placed, so it equals count until the first one is. That glyph
    // takes no bearing, but moves right if it would end left of the start: with px and ox at 10
    // and reach at 7, px becomes 13.
    if (r < count) {
      px += sx * glyph->bearing;
    } else if (r > 1) {
      const Glyph* const following = FindGlyph(next);
      const float b = following != nullptr ? following->bearing : 0.0f;
      const float reach = px + w + k + b;
      if (reach < ox) px += ox - reach;
    }
    // room is local, so this also holds at a call's first glyph, and glyphs pending from an
    // earlier call are flushed before new vertices are requested. left + 1 counts the current
    // glyph, already taken off above.
    if (room == 0 && renderInterface != nullptr) {
      if (batch.glyphs > 0) renderInterface->FlushText(batch.glyphs);
      batch.glyphs = 0;
      room = std::min(left + 1, kFontGlyphsPerBlock);
      out = renderInterface->AllocTextVertices(room * 6);
      if (out == nullptr) room = 0;
    }
    // Two triangles per glyph, sharing the edge from top left to bottom right.
    if (out != nullptr) {
      // v fills the upper 16 bits and u the lower: v 0x2000 with u 0x1000 packs to 0x20001000.
      const uint32_t topLeft = uint32_t{glyph->vMin} << 16 | glyph->uMin;
      const uint32_t bottomLeft = uint32_t{glyph->vMax} << 16 | glyph->uMin;
      const uint32_t topRight = uint32_t{glyph->vMin} << 16 | glyph->uMax;
      const uint32_t bottomRight = uint32_t{glyph->vMax} << 16 | glyph->uMax;
      *out++ = {px, py + g, color, bottomLeft};
      *out++ = {px, py, color, topLeft};
      *out++ = {px + w, py + g, color, bottomRight};
      *out++ = {px + w, py, color, topRight};
      *out++ = {px + w, py + g, color, bottomRight};
      *out++ = {px, py, color, topLeft};
      --room;
      if (room == 0) out = nullptr;
    }
    ++batch.glyphs;
    px += w + k;
    --r;
  }
  return true;
}

bool IRenderFont::RenderText(int32_t /*context*/, float x, float y, const char16_t* text,
                             int32_t count, uint32_t color, int32_t /*unused*/, float scaleX,
                             float scaleY) {
  return Render(x, y, text, count, color, scaleX, scaleY);
}

bool IRenderFont::RenderText8(int32_t /*context*/, float x, float y, const char* text,
                              int32_t count, uint32_t color, int32_t /*unused*/, float scaleX,
                              float scaleY) {
  // Read as unsigned so that bytes from 0x80 up become codes 128 to 255; a signed char 0xE9 would
  // widen to 0xFFFFFFE9.
  return Render(x, y, reinterpret_cast<const unsigned char*>(text), count, color, scaleX, scaleY);
}

template <typename Char>
bool IRenderFont::Measure(const Char* text, int32_t max, int32_t* out, float scale) const {
  if (text == nullptr || out == nullptr) return false;
  const float s = scale != 0.0f ? scale : scale_;
  const float line = s * lineHeightF_;
  // A negative max turns into a huge limit, leaving the terminator alone to end the text. With max
  // 0 the result is width 0 and the height of one line.
  const auto limit = static_cast<uint32_t>(max);
  uint32_t i = limit;
  float pen = 0.0f;
  float width = 0.0f;
  float height = line;
  for (size_t at = 0; i != 0 && text[at] != 0; ++at, --i) {
    const uint32_t c = static_cast<uint32_t>(text[at]);
    if (c == 10) {
      pen = 0.0f;
      height += line + 1.0f;
      continue;
    }
    if (c < 32) continue;
    const Glyph* const glyph = FindGlyph(c);
    if (glyph == nullptr) continue;
    // Read even when max ends at this character, so unterminated text must be readable one place
    // past max.
    const uint32_t next = static_cast<uint32_t>(text[at + 1]);
    // i counts the characters left, this one included, so the last two places get no kerning: with
    // max 5 only the first three look up a pair. TextRunWidth::Step must keep the same threshold
    // for its widths to agree.
    float k = i >= 3 ? GetKerning(c, next) * s : 0.0f;
    const float w = s * glyph->advance;
    k += s * glyph->extra;
    // Only the text's first character goes without its bearing. If it would end left of the start,
    // the pen moves right by the overhang: a reach of -3 adds 3.
    if (i < limit) {
      pen += s * glyph->bearing;
    } else if (i != 1) {
      const Glyph* const following = next != 0 ? FindGlyph(next) : nullptr;
      const float reach = pen + w + k + (following != nullptr ? following->bearing : 0.0f);
      if (reach < 0.0f) pen -= reach;
    }
    pen += w + k;
    // The widest point over all lines, so spacing that pulls the pen back does not shrink the
    // result.
    width = std::max(width, pen);
  }
  out[0] = ClampToInt(width);
  out[1] = ClampToInt(height);
  return true;
}

bool IRenderFont::GetTextSize(const char16_t* text, int32_t max, int32_t* out, float scale) const {
  return Measure(text, max, out, scale);
}

bool IRenderFont::GetTextSize8(const char* text, int32_t max, int32_t* out, float scale) const {
  return Measure(reinterpret_cast<const unsigned char*>(text), max, out, scale);
}

// ---- Growing runs ---------------------------------------------------------------

TextRunWidth::TextRunWidth(const IRenderFont& font, const char16_t* text, size_t length,
                           float scale)
    : font_(&font), text_(text), length_(length), scale_(scale != 0.0f ? scale : font.Scale()) {}

// One character of Measure's steps, in its order of operations, so that a
// run's width is the very float Measure arrives at.
inline void TextRunWidth::Step(float& pen, float& width, bool& ended, size_t at,
                               size_t count) const {
  const IRenderFont& font = *font_;
  const uint32_t c = text_[at];
  if (c == 0) {
    ended = true;
    return;
  }
  if (c == 10) {
    pen = 0.0f;
    return;
  }
  if (c < 32) return;
  const IRenderFont::Glyph* const glyph = font.FindGlyph(c);
  if (glyph == nullptr) return;
  const float s = scale_;
  // count is the length of the run being measured, not the place where the caller stops; SIZE_MAX
  // stands for a run without end, in which no character is near the last.
  const size_t left = count - at;
  // Bounded by the whole text, not by the run, because Measure also looks at the character just
  // past its limit.
  const uint32_t next = at + 1 < length_ ? static_cast<uint32_t>(text_[at + 1]) : 0u;
  float k = left >= 3 ? font.GetKerning(c, next) * s : 0.0f;
  const float w = s * glyph->advance;
  k += s * glyph->extra;
  if (at > 0) {
    pen += s * glyph->bearing;
  } else if (left != 1) {
    const IRenderFont::Glyph* const following = next != 0 ? font.FindGlyph(next) : nullptr;
    const float reach = pen + w + k + (following != nullptr ? following->bearing : 0.0f);
    if (reach < 0.0f) pen -= reach;
  }
  pen += w + k;
  if (width < pen) width = pen;
}

// Without kerning a character's spacing is its glyph's alone, read from the
// dense table. Adding a zero bearing would change nothing but the time the
// sum waits; where the pen never moves back, the widest point of a line is
// where it ends, so the width is taken only there.
template <bool kWithBearings, bool kForwardOnly>
void TextRunWidth::AdvanceUnkerned(Pen& state, size_t from, size_t to) const {
  const IRenderFont::DenseGlyph* const dense = font_->DenseGlyphs().data();
  const char16_t* const text = text_;
  const float s = scale_;
  float pen = state.pen;
  float width = state.width;
  bool ended = false;
  for (size_t at = from; at < to; ++at) {
    const uint32_t c = text[at];
    if (c >= kFontDenseCodes) [[unlikely]] {
      // Forward-only holds for the table's codes alone, and this glyph may move the pen back.
      // Recording the pen first keeps the widest point: pen 40 followed by a step of -5 must still
      // leave width 40.
      if (kForwardOnly && width < pen) width = pen;
      Step(pen, width, ended, at, SIZE_MAX);
      continue;
    }
    const IRenderFont::DenseGlyph& glyph = dense[c];
    if (glyph.kind == IRenderFont::DenseKind::kGlyph) [[likely]] {
      // Advance and extra are summed before they reach the pen, as in Step; another grouping could
      // round to a different float.
      const float step = s * glyph.advance + s * glyph.extra;
      if (kWithBearings) pen += s * glyph.bearing;
      pen += step;
      if (!kForwardOnly && width < pen) width = pen;
      continue;
    }
    if (glyph.kind == IRenderFont::DenseKind::kSkip) continue;
    // A line ends here, by line feed or terminator, so its width is taken before the pen is reset.
    if (kForwardOnly && width < pen) width = pen;
    if (glyph.kind == IRenderFont::DenseKind::kEnd) {
      ended = true;
      break;
    }
    pen = 0.0f;
  }
  if (kForwardOnly && width < pen) width = pen;
  state.pen = pen;
  state.width = width;
  state.ended = ended;
}

void TextRunWidth::Advance(Pen& state, size_t from, size_t to, size_t count) const {
  if (state.ended || from >= to) return;
  if (from == 0) {
    // The first character's overhang correction needs what follows it.
    Step(state.pen, state.width, state.ended, 0, count);
    if (state.ended) return;
    from = 1;
  }
  // Past the first character only kerning depends on count, so this path can drop it.
  if (!font_->HasKerning()) {
    // A negative scale would turn forward spacing into backward, so the glyphs' flag alone is not
    // enough.
    const bool forward = font_->DenseForwardOnly() && scale_ >= 0.0f;
    const bool bearings = !font_->DenseWithoutBearings();
    if (forward && !bearings) return AdvanceUnkerned<false, true>(state, from, to);
    if (forward) return AdvanceUnkerned<true, true>(state, from, to);
    if (!bearings) return AdvanceUnkerned<false, false>(state, from, to);
    return AdvanceUnkerned<true, false>(state, from, to);
  }
  float pen = state.pen;
  float width = state.width;
  bool ended = false;
  for (size_t at = from; at < to && !ended; ++at) Step(pen, width, ended, at, count);
  state = {pen, width, ended};
}

// Keeps the pen of a settled prefix between calls, so a run that grows costs only its new
// characters. With kerning, Width(10) keeps 8 characters and measures the last 2 on top.
int32_t TextRunWidth::Width(size_t count) {
  count = std::min(count, length_);
  // Characters whose steps no longer change as the run grows: all but the
  // last two with kerning, all but a lone first one without.
  const size_t settled =
      font_->HasKerning() ? (count > 2 ? count - 2 : 0) : (count > 1 ? count : 0);
  // Steps cannot be taken back out of the kept pen, so a shorter run starts over: with kerning and
  // 8 characters kept, Width(5) settles only 3.
  if (settled < keptCount_) {
    kept_ = {};
    keptCount_ = 0;
  }
  // Measured as in a range that never ends.
  Advance(kept_, keptCount_, settled, SIZE_MAX);
  keptCount_ = std::max(keptCount_, settled);
  if (settled == count) return ClampToInt(kept_.width);
  // A copy, because the tail's steps hold for this count only and would spoil the kept pen for a
  // longer run.
  Pen tail = kept_;
  Advance(tail, settled, count, count);
  return ClampToInt(tail.width);
}

// ---- The font face ----------------------------------------------------------------

void IFontGenerator::Load(std::string_view name) {
  face_.assign(name);
  SetName(name);
  fonts_.clear();
  TiXmlDocument document;
  std::string text;
  bool missing = false;
  const bool read = ReadFontSource(face_ + ".xml", outside_xml::kMaxBytes, text, missing);
  // Only an absent XML file makes the face name itself a font's name. One that is too large,
  // unreadable or malformed goes on to the default font instead.
  if (missing) {
    if (RenderFontRef font = owner_->LoadFont(face_.c_str(), 0.0f)) {
      fonts_.push_back(std::move(font));
    }
  } else if (read && !outside_xml::Parse(document, text)) {
    const TiXmlElement* const root = document.FirstChildElement("fontGenerator");
    for (const TiXmlElement* font = root != nullptr ? root->FirstChildElement("font") : nullptr;
         font != nullptr; font = font->NextSiblingElement("font")) {
      const char* const size = NonEmptyAttribute(*font, "size");
      if (size == nullptr) continue;
      // The size's text is joined to the face name, so face "body" with size "14" asks for
      // "body14"; LoadFont sets the extension.
      const std::string path = (face_ + size).substr(0, 255);
      if (RenderFontRef sized = owner_->LoadFont(path.c_str(), 0.0f)) {
        fonts_.push_back(std::move(sized));
      }
    }
  }
  if (fonts_.empty()) {
    EngineLog(kLogWarning, kWidgetLogChannel, "Font '%s' not found", face_.c_str());
    // With no default font either, the list stays empty and SelectFont answers false.
    if (RenderFontRef fallback = owner_->GetDefaultFont()) fonts_.push_back(std::move(fallback));
  }
}

// Takes the last font whose line height is strictly below height, and the first font when none is,
// so the list should run from small to large. With 12, 16 and 24, a height of 20 picks 16, while
// 16 and 10 both pick 12. True means that current was changed.
bool IFontGenerator::SelectFont(int32_t height, RenderFontRef& current) const {
  if (fonts_.empty()) return false;
  size_t chosen = 0;
  for (size_t index = fonts_.size() - 1; index > 0; --index) {
    if (fonts_[index]->LineHeight() < height) {
      chosen = index;
      break;
    }
  }
  IRenderFont* const font = fonts_[chosen].Get();
  if (font == current.Get()) return false;
  current = RenderFontRef::Share(font);
  return true;
}

}  // namespace zrn
