#include "core/strings/johab.h"

namespace {

// Index of each part within its alphabet, by the 5-bit field of the code;
// 0 marks a fill code or an unused field.
constexpr uint8_t kInitialIndex[32] = {0,  0,  1,  2,  3,  4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                                       15, 16, 17, 18, 19, 0, 0, 0, 0, 0, 0, 0,  0,  0,  0,  0};
constexpr uint8_t kVowelIndex[32] = {0, 0, 0,  1,  2,  3,  4,  5,  0, 0, 6,  7,  8,  9,  10, 11,
                                     0, 0, 12, 13, 14, 15, 16, 17, 0, 0, 18, 19, 20, 21, 0,  0};
constexpr uint8_t kFinalIndex[32] = {0,  0,  1, 2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                     15, 16, 0, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 0,  0};

// The shape set of the vowel, by initial index.
constexpr uint8_t kVowelSetNoFinal[20] = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1,
                                          1, 1, 1, 1, 1, 1, 0, 1, 1, 1};
constexpr uint8_t kVowelSetWithFinal[20] = {0, 2, 3, 3, 3, 3, 3, 3, 3, 3,
                                            3, 3, 3, 3, 3, 3, 2, 3, 3, 3};
// The shape sets of the final and of the initial, by vowel index.
constexpr uint8_t kFinalSet[22] = {0, 0, 2, 0, 2, 1, 2, 1, 2, 3, 0,
                                   2, 1, 3, 3, 1, 2, 1, 3, 3, 1, 1};
constexpr uint8_t kInitialSetNoFinal[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3,
                                            3, 3, 1, 2, 4, 4, 4, 2, 1, 3, 0};
constexpr uint8_t kInitialSetWithFinal[22] = {0, 5, 5, 5, 5, 5, 5, 5, 5, 6, 7,
                                              7, 7, 6, 6, 7, 7, 7, 6, 6, 7, 5};

constexpr uint16_t kMissingPart = 128;
constexpr uint16_t kFirstInitial = 128;
constexpr uint16_t kFirstVowel = 288;
constexpr uint16_t kFirstFinal = 376;

}  // namespace

bool DecodeJohabSyllable(uint8_t b0, uint8_t b1, JohabGlyphs& glyphs) {
  const unsigned code = static_cast<unsigned>(b0) * 256u + b1;
  const unsigned i = kInitialIndex[(code >> 10) & 31];
  const unsigned v = kVowelIndex[(code >> 5) & 31];
  const unsigned f = kFinalIndex[code & 31];

  const bool hasFinal = f != 0;
  const unsigned initialSet = hasFinal ? kInitialSetWithFinal[v] : kInitialSetNoFinal[v];
  const unsigned vowelSet = hasFinal ? kVowelSetWithFinal[i] : kVowelSetNoFinal[i];
  const unsigned finalSet = kFinalSet[v];

  glyphs.initial =
      i == 0 ? kMissingPart : static_cast<uint16_t>(kFirstInitial + 20 * initialSet + i);
  glyphs.vowel = v == 0 ? kMissingPart : static_cast<uint16_t>(kFirstVowel + 22 * vowelSet + v);
  glyphs.final = f == 0 ? kMissingPart : static_cast<uint16_t>(kFirstFinal + 28 * finalSet + f);
  return true;
}
