#pragma once
// The project's own writer of widget fonts: IFF font files ("FNT2" or
// "FNT3" forms with HEAD, GLPS, TCRD and KERN chunks), their glyph atlases
// as EDDS textures and the face files that list a face's sizes. It makes
// the sample's face and the fonts the widget tests read.

#include <cstdint>
#include <string>
#include <vector>

namespace widget_font_writer {

struct Glyph {
  uint16_t x = 0, y = 0, width = 0, height = 0;
  int16_t bearing = 0, extra = 0;
};
struct Range {
  uint16_t first = 0, count = 0;
};
struct Kerning {
  uint16_t first = 0, second = 0;
  int32_t amount = 0;
};

struct FontDescription {
  std::string formType = "FNT3";  // version 2 writes no bearing or extra advance
  std::string name = "tiny";
  int32_t size = 0;
  int32_t offset = 0;
  std::vector<Range> ranges;
  std::vector<Glyph> glyphs;
  std::vector<Kerning> kerning;  // written in the given order
};

std::vector<uint8_t> WriteFont(const FontDescription& font);
// An uncompressed 32-bit atlas of the size.
std::vector<uint8_t> WriteAtlas(uint32_t width, uint32_t height);
// The printable ASCII codes 32 to 126, each glyph size / 2 wide and size
// high, in rows of an atlas of kTinyAtlasWidth x kTinyAtlasHeight.
FontDescription TinyFont(int32_t size);
inline constexpr uint32_t kTinyAtlasWidth = 256;
inline constexpr uint32_t kTinyAtlasHeight = 256;
std::string FaceXml(const std::vector<int32_t>& sizes);
// FACE.xml with the sizes 12 and 16, FACE12 and FACE16 as ".fnt" and
// ".edds", beside each other; face is a path without extension.
bool WriteTinyFace(const std::string& face, std::string& error);

}  // namespace widget_font_writer
