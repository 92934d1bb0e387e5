#include "core/name_hash_crc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The register as defined, one byte at a time.
uint32_t ShiftInByByte(uint32_t r, const std::vector<unsigned char>& bytes) {
  for (const unsigned char b : bytes) {
    uint32_t top = r >> 24 << 24;
    for (int bit = 0; bit < 8; ++bit) top = (top & 0x80000000u) != 0 ? (top << 1) ^ 0x04C11DB7u : top << 1;
    r = top ^ ((r << 8) | b);
  }
  return r;
}

TEST(DatagramCrc32, KnownAnswers) {
  EXPECT_EQ(DatagramCrc32("", 0), 0u);
  EXPECT_EQ(DatagramCrc32(nullptr, 0), 0u);
  EXPECT_EQ(DatagramCrc32(nullptr, 10), 0u);
  EXPECT_EQ(DatagramCrc32("123456789", 9), 0xB995A485u);
  EXPECT_EQ(CalcNameHash("abc"), 0x48FAE09Cu);
  EXPECT_EQ(CalcNameHash(""), 0u);
  EXPECT_EQ(CalcNameHash(nullptr), 0u);
}

TEST(DatagramCrc32, LengthThatWouldWrapFeedsNoByte) {
  const char byte = 'x';
  EXPECT_EQ(NameHashUpdate(0x12345678u, &byte, SIZE_MAX), 0x12345678u);
  EXPECT_EQ(DatagramCrc32(&byte, SIZE_MAX), 0u);
}

// From any register value and split point, the running value fed in two
// pieces equals the definition fed byte by byte and the one-shot checksum.
TEST(NameHashUpdate, RunningValueAgreesWithTheDefinitionAtEverySplit) {
  std::mt19937 random(7);
  for (size_t size = 0; size < 70; ++size) {
    std::vector<unsigned char> data(size);
    for (auto& b : data) b = static_cast<unsigned char>(random());
    const uint32_t start = random();
    EXPECT_EQ(NameHashUpdate(start, data.data(), size), ShiftInByByte(start, data)) << size;
    for (size_t split = 0; split <= size; ++split) {
      uint32_t value;
      NameHashInit(value);
      value = NameHashUpdate(value, data.data(), split);
      value = NameHashUpdate(value, data.data() + split, size - split);
      ASSERT_EQ(~value, DatagramCrc32(data.data(), size)) << size << " split " << split;
    }
  }
}

TEST(NameHash64, FoldsOnlyTheLettersAToZ) {
  struct Case {
    const char* text;
    uint64_t hash;
  };
  const Case cases[] = {
      {"abc", 0x7147575CCA04D660ull},
      {"ABC", 0x7147575CCA04D660ull},
      {"123456789", 0x62EC59E3F1A4F00Aull},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(NameHash64(c.text), c.hash) << c.text;
  EXPECT_EQ(NameHash64(nullptr), 0u);
  // 0xE9 and 0xC9 differ by the bit the fold clears, yet stay apart.
  EXPECT_NE(NameHash64("\xE9"), NameHash64("\xC9"));
  // Characters next to the letters are not folded onto others.
  EXPECT_NE(NameHash64("{"), NameHash64("["));
  EXPECT_NE(NameHash64("`"), NameHash64("@"));
}

// The register a bit at a time over the folded bytes: every length around
// the eight-byte steps, every byte value, letters and their neighbours.
TEST(NameHash64, EqualsTheBitwiseRegisterAtEveryLength) {
  const auto bitwise = [](const std::string& text) {
    uint64_t r = ~0ull;
    for (const char ch : text) {
      auto byte = static_cast<unsigned char>(ch);
      if (byte >= 'a' && byte <= 'z') byte &= 0xDF;
      r ^= static_cast<uint64_t>(byte) << 56;
      for (int bit = 0; bit < 8; ++bit)
        r = (r >> 63) != 0 ? (r << 1) ^ 0x42F0E1EBA9EA3693ull : r << 1;
    }
    return ~r;
  };
  std::mt19937 random(64);
  std::uniform_int_distribution<int> byte(1, 255);
  const std::string edges = "@AZ[`az{\x7F\x80\xC1\xE1\xFA\xFF";
  for (size_t length = 0; length <= 40; ++length) {
    for (int round = 0; round < 20; ++round) {
      std::string text;
      for (size_t i = 0; i < length; ++i)
        text += round % 2 == 0 ? static_cast<char>(byte(random))
                               : edges[static_cast<size_t>(byte(random)) % edges.size()];
      EXPECT_EQ(NameHash64(text.c_str()), bitwise(text)) << length << " " << round;
    }
  }
}

}  // namespace
