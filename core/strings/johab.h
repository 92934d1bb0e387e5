#pragma once
// Korean text in the Johab code is drawn from composed glyphs: every
// syllable is an initial consonant, a vowel and an optional final consonant,
// and the shape each part takes depends on its neighbours. The fonts hold
// those shapes in sets of 20 initials from glyph 128, 22 vowels from glyph
// 288 and 28 finals from glyph 376; glyph 128 also stands for a missing part.

#include <cstdint>

struct JohabGlyphs {
  uint16_t initial = 0;
  uint16_t vowel = 0;
  uint16_t final = 0;
};

// The glyphs of the two-byte Johab code b0, b1. Always succeeds.
[[nodiscard]] bool DecodeJohabSyllable(uint8_t b0, uint8_t b1, JohabGlyphs& glyphs);
