#pragma once
// Writes the engine's bitmap glyph files (".fxy") from a small glyph list:
// the sample's fonts and the test fixtures are made with it.
//
// The list is text, one statement a line ('#' starts a comment):
//   magic no          the file without its "KvFo" magic and version
//   version 257       the version after the magic (from 257 (0x101) the
//                     records carry their own advance)
//   glyph C page x y width height [advance]
// where C is a decimal code or one character in single quotes ('A').

#include <cstdint>
#include <string>
#include <vector>

struct GlyphRecord {
  int32_t code = 0;
  int32_t page = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t advance = 0;
};

struct GlyphFile {
  bool magic = true;
  uint32_t version = 0x101;
  std::vector<GlyphRecord> glyphs;
};

// The glyphFile of the list; false with the line at fault in error.
bool ParseGlyphList(const std::string& text, GlyphFile& glyphFile, std::string& error);
// The file's bytes: the magic and version when asked, then 10-byte records
// (code minus 32, page, x, y as int16, width and height bytes), 12-byte
// ones with the advance byte and a padding byte from version 0x101 on.
std::vector<uint8_t> WriteFxy(const GlyphFile& glyphFile);
