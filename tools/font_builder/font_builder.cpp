#include "tools/font_builder/font_builder.h"

#include <sstream>

namespace {

void PutInt16(std::vector<uint8_t>& out, int32_t value) {
  const auto bits = static_cast<uint16_t>(static_cast<int16_t>(value));
  out.push_back(static_cast<uint8_t>(bits & 0xFF));
  out.push_back(static_cast<uint8_t>(bits >> 8));
}

bool ParseCode(const std::string& word, int32_t& code) {
  if (word.size() == 3 && word.front() == '\'' && word.back() == '\'') {
    code = static_cast<unsigned char>(word[1]);
    return true;
  }
  std::istringstream in(word);
  return static_cast<bool>(in >> code) && in.eof();
}

}  // namespace

bool ParseGlyphList(const std::string& text, GlyphFile& glyphFile, std::string& error) {
  glyphFile = GlyphFile{};
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string keyword;
    if (!(words >> keyword)) continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (keyword == "magic") {
      std::string value;
      if (!(words >> value) || (value != "yes" && value != "no")) {
        error = where + "magic takes yes or no";
        return false;
      }
      glyphFile.magic = value == "yes";
    } else if (keyword == "version") {
      int64_t version = 0;
      if (!(words >> version) || version < 0 || version > 0xFFFFFFFFll) {
        error = where + "version takes a number";
        return false;
      }
      glyphFile.version = static_cast<uint32_t>(version);
    } else if (keyword == "glyph") {
      std::string code;
      GlyphRecord glyph;
      if (!(words >> code) || !ParseCode(code, glyph.code) ||
          !(words >> glyph.page >> glyph.x >> glyph.y >> glyph.width >> glyph.height)) {
        error = where + "glyph takes a code, page, x, y, width and height";
        return false;
      }
      glyph.advance = glyph.width;
      if (!(words >> glyph.advance)) glyph.advance = glyph.width;
      glyphFile.glyphs.push_back(glyph);
    } else {
      error = where + "unknown statement " + keyword;
      return false;
    }
  }
  return true;
}

std::vector<uint8_t> WriteFxy(const GlyphFile& glyphFile) {
  std::vector<uint8_t> out;
  const bool withAdvance = glyphFile.magic && glyphFile.version >= 0x101;
  if (glyphFile.magic) {
    for (const char magic : {'K', 'v', 'F', 'o'}) out.push_back(static_cast<uint8_t>(magic));
    for (int shift = 0; shift < 32; shift += 8)
      out.push_back(static_cast<uint8_t>(glyphFile.version >> shift));
  }
  for (const GlyphRecord& glyph : glyphFile.glyphs) {
    PutInt16(out, glyph.code - 32);
    PutInt16(out, glyph.page);
    PutInt16(out, glyph.x);
    PutInt16(out, glyph.y);
    out.push_back(static_cast<uint8_t>(glyph.width));
    out.push_back(static_cast<uint8_t>(glyph.height));
    if (withAdvance) {
      out.push_back(static_cast<uint8_t>(glyph.advance));
      out.push_back(0);
    }
  }
  return out;
}
