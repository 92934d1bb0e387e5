#include "platform/ascii_case.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Every byte value at every place of a word, beside neighbours that would
// carry or borrow into it if the eight-byte forms let one cross a byte.
TEST(AsciiCaseTest, EightBytesAtOnceFoldAsEachByteAlone) {
  for (int place = 0; place < 8; ++place) {
    for (int value = 0; value < 256; ++value) {
      for (const uint8_t neighbour : {uint8_t{0x00}, uint8_t{0x7F}, uint8_t{0x80}, uint8_t{0xFF}}) {
        uint8_t bytes[8];
        for (uint8_t& b : bytes) b = neighbour;
        bytes[place] = static_cast<uint8_t>(value);
        uint64_t word = 0;
        for (int i = 0; i < 8; ++i) word |= uint64_t{bytes[i]} << (8 * i);
        const uint64_t lowered = platform::LowerAscii8(word);
        const uint64_t raised = platform::UpperAscii8(word);
        for (int i = 0; i < 8; ++i) {
          const char c = static_cast<char>(bytes[i]);
          ASSERT_EQ(static_cast<char>(lowered >> (8 * i)), platform::LowerAscii(c))
              << "byte " << value << " at " << place;
          ASSERT_EQ(static_cast<char>(raised >> (8 * i)), UpperAscii(c))
              << "byte " << value << " at " << place;
        }
      }
    }
  }
}

}  // namespace
