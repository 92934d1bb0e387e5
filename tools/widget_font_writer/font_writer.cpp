/*
 * Builds a small widget font as a face XML plus a font file and a texture atlas for each size. The
 * font file is assembled from the inside out: payloads fill their own buffers, become chunks of a
 * body, and the body is wrapped last, so each length is known when it is written. Numbers inside
 * payloads are little-endian while chunk lengths are big-endian, so the helpers for the two are
 * not interchangeable. The disk is touched only by the last step, which writes what the others
 * return.
 */
#include "tools/widget_font_writer/font_writer.h"

#include <fstream>

#include "tools/texture_builder/texture_builder.h"

namespace widget_font_writer {
namespace {

void PutLE16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutLE32(std::vector<uint8_t>& out, uint32_t value) {
  PutLE16(out, value & 0xFFFF);
  PutLE16(out, value >> 16);
}

void PutBE32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The id must have at least four characters, of which exactly four are copied. The length counts
// the data alone, not the eight bytes of id and length before it.
void PutChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& data) {
  out.insert(out.end(), id, id + 4);
  PutBE32(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

}  // namespace

std::vector<uint8_t> WriteFont(const FontDescription& font) {
  const bool version3 = font.formType == "FNT3";
  std::vector<uint8_t> head;
  // The stored length includes the terminating zero: "tiny12" is written as 7.
  PutLE32(head, static_cast<uint32_t>(font.name.size() + 1));
  head.insert(head.end(), font.name.begin(), font.name.end());
  head.push_back(0);
  PutLE32(head, static_cast<uint32_t>(font.size));
  PutLE32(head, static_cast<uint32_t>(font.offset));
  // Eight zero bytes come first, so the glyph count sits at offset 8, the range count at 12 and
  // the ranges start at 16.
  std::vector<uint8_t> glyphs(8, 0);
  PutLE32(glyphs, static_cast<uint32_t>(font.glyphs.size()));
  PutLE32(glyphs, static_cast<uint32_t>(font.ranges.size()));
  for (const Range& range : font.ranges) {
    PutLE16(glyphs, range.first);
    PutLE16(glyphs, range.count);
  }
  std::vector<uint8_t> rects;
  for (const Glyph& glyph : font.glyphs) {
    for (uint32_t value : {glyph.x, glyph.y, glyph.width, glyph.height}) PutLE16(rects, value);
    // A glyph's record is 8 bytes, or 12 in version 3. The casts keep the two's complement bits,
    // so a bearing of -1 is stored as FF FF.
    if (version3) {
      PutLE16(rects, static_cast<uint16_t>(glyph.bearing));
      PutLE16(rects, static_cast<uint16_t>(glyph.extra));
    }
  }
  std::vector<uint8_t> kerning;
  for (const Kerning& pair : font.kerning) {
    PutLE16(kerning, pair.first);
    PutLE16(kerning, pair.second);
    PutLE32(kerning, static_cast<uint32_t>(pair.amount));
  }
  // The form type opens the body and so counts in the FORM length; it is padded or cut to four
  // characters to keep the chunks aligned behind it.
  std::vector<uint8_t> body(font.formType.begin(), font.formType.end());
  body.resize(4, ' ');
  PutChunk(body, "HEAD", head);
  PutChunk(body, "GLPS", glyphs);
  PutChunk(body, "TCRD", rects);
  if (!font.kerning.empty()) PutChunk(body, "KERN", kerning);
  std::vector<uint8_t> out{'F', 'O', 'R', 'M'};
  PutBE32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<uint8_t> WriteAtlas(uint32_t width, uint32_t height) {
  const texture_builder::SourceImage image =
      texture_builder::MakePatternImage(87, 32, width, height, 1, 1, false, 7);
  return texture_builder::WriteEdds(image, {"COPY"}, {});
}

FontDescription TinyFont(int32_t size) {
  FontDescription font;
  font.name = "tiny" + std::to_string(size);
  font.size = size;
  font.ranges.push_back({32, 95});
  const auto width = static_cast<uint16_t>(size / 2);
  const auto height = static_cast<uint16_t>(size);
  // The size must be at least 2, or the width is 0 and this divides by zero. For size 12 the cells
  // are 6 x 12 with 42 in a row, so index 43 lands at x 6, y 12, and the 95 glyphs take three
  // rows.
  const uint32_t perRow = kTinyAtlasWidth / width;
  for (uint32_t index = 0; index < 95; ++index) {
    font.glyphs.push_back({static_cast<uint16_t>(index % perRow * width),
                           static_cast<uint16_t>(index / perRow * height), width, height, 0, 0});
  }
  return font;
}

std::string FaceXml(const std::vector<int32_t>& sizes) {
  std::string xml = "<fontGenerator>\n";
  for (int32_t size : sizes) xml += "  <font size=\"" + std::to_string(size) + "\"/>\n";
  return xml + "</fontGenerator>\n";
}

// Stops at the first file that cannot be written and leaves the earlier ones in place. The folder
// must already exist, since opening a file does not create it.
bool WriteTinyFace(const std::string& face, std::string& error) {
  const std::vector<int32_t> sizes{12, 16};
  const std::string xml = FaceXml(sizes);
  if (!WriteFile(face + ".xml", std::vector<uint8_t>(xml.begin(), xml.end()))) {
    error = "cannot write " + face + ".xml";
    return false;
  }
  for (int32_t size : sizes) {
    const std::string sized = face + std::to_string(size);
    if (!WriteFile(sized + ".fnt", WriteFont(TinyFont(size))) ||
        !WriteFile(sized + ".edds", WriteAtlas(kTinyAtlasWidth, kTinyAtlasHeight))) {
      error = "cannot write " + sized;
      return false;
    }
  }
  return true;
}

}  // namespace widget_font_writer
