/*
 * Checks how a bit-packed grid of cells is kept in 32-bit words, read from serialized bytes and
 * looked up by world position. Most cases feed a little-endian byte stream to the map through a
 * reader; the others size the map directly and set cells by hand. Refused, empty and freed maps
 * must answer 0, so a lookup needs no test for data first.
 */
#include "economy/area_flags/area_flag_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/value_pack.h"

namespace {

// Shifting the unsigned copy, low byte first, keeps the bit pattern of negative values: -7 becomes
// F9 FF FF FF.
std::vector<uint8_t> Int32Bytes(const std::vector<int32_t>& values) {
  std::vector<uint8_t> bytes;
  for (const int32_t value : values) {
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(bits >> shift));
  }
  return bytes;
}

TEST(AreaFlagMap, FourBitCellsOfATenCellRowPackEightIntoOneWordAndDropTheRest) {
  WRLoot_AreaFlagMap map(10, 2);
  map.SetBits(4);
  // 32 / 4 gives 8 cells per word and 10 / 8 rounds down to one word per row, so cells 8 and 9
  // have no storage.
  EXPECT_EQ(map.CellsPerWord(), 8);
  EXPECT_EQ(map.WordsPerRow(), 1);
  ASSERT_EQ(map.Words().size(), 2u);
  map.SetCell(7, 1, 0xB);
  map.SetCell(8, 1, 0xF);  // past the row's only word: not stored
  EXPECT_EQ(map.CellValue(7, 1), 0xB);
  EXPECT_EQ(map.Words()[1], 0xB);
  EXPECT_EQ(map.CellValue(8, 1), 0);
  EXPECT_EQ(map.CellValue(9, 0), 0);
}

TEST(AreaFlagMap, CellZeroOfAnEightBitWordIsItsTopByteAndTheMaskKeepsItPositive) {
  const std::vector<uint8_t> bytes = Int32Bytes({8, static_cast<int32_t>(0xF1020304u)});
  ValuePackReader reader(bytes.data(), bytes.size());
  WRLoot_AreaFlagMap map(4, 1);
  ASSERT_TRUE(map.ReadLayer(reader, AreaFlagLayerForm::kUsageValue));
  EXPECT_EQ(map.CellValue(0, 0), 0xF1);
  EXPECT_EQ(map.CellValue(1, 0), 0x02);
  EXPECT_EQ(map.CellValue(3, 0), 0x04);
}

TEST(AreaFlagMap, PositionsOutsideTheWorldReadTheNearestEdgeCell) {
  // Area-flag form: 16 bits, 4 x 2 cells over 400 x 200 m.
  const std::vector<uint8_t> bytes =
      Int32Bytes({16, 4, 2, 400, 200, 0x00010002, 0x00030004, 0x00050006, 0x00070008});
  ValuePackReader reader(bytes.data(), bytes.size());
  WRLoot_AreaFlagMap map;
  ASSERT_TRUE(map.ReadLayer(reader, AreaFlagLayerForm::kAreaFlags));
  struct Case {
    float x, z;
    int32_t value;
  };
  // Cells are 100 m wide and a word's first cell is its high half, so row 0 holds 1 to 4 and row 1
  // holds 5 to 8. Position (250, 150) is column 2 of row 1: value 7.
  const Case cases[] = {
      {-5.0f, -1.0f, 1},    // below the world: cell 0
      {0.0f, 0.0f, 1},      {150.0f, 50.0f, 2},  {250.0f, 150.0f, 7},
      {400.0f, 200.0f, 8},  // the far edge: the last cell, not one past it
      {1e9f, 1e9f, 8},      {99.9f, 100.0f, 5},
  };
  for (const Case& c : cases) EXPECT_EQ(map.ValueAt(c.x, c.z), c.value) << c.x << "," << c.z;
}

TEST(AreaFlagMap, ThirtyTwoBitCellsHoldTheWholeWord) {
  const std::vector<uint8_t> bytes = Int32Bytes({32, 1, 1, 10, 10, -7});
  ValuePackReader reader(bytes.data(), bytes.size());
  WRLoot_AreaFlagMap map;
  ASSERT_TRUE(map.ReadLayer(reader, AreaFlagLayerForm::kAreaFlags));
  EXPECT_EQ(map.ValueAt(5.0f, 5.0f), -7);
}

TEST(AreaFlagMap, AMapWithoutBitsAnswersZeroEverywhere) {
  const std::vector<uint8_t> bytes = Int32Bytes({0, 99});
  ValuePackReader reader(bytes.data(), bytes.size());
  WRLoot_AreaFlagMap map(4, 4);
  ASSERT_TRUE(map.ReadLayer(reader, AreaFlagLayerForm::kUsageValue));
  EXPECT_FALSE(map.HasData());
  EXPECT_EQ(reader.Remaining(), 4u);  // no words read
  EXPECT_EQ(map.ValueAt(1.0f, 1.0f), 0);
  EXPECT_EQ(map.CellValue(0, 0), 0);
}

TEST(AreaFlagMap, MalformedLayersAreRefusedAndLeaveNothing) {
  struct Case {
    const char* what;
    std::vector<int32_t> words;
  };
  // Eight 8-bit cells need 2 words in each of 2 rows, and the fourth case supplies 3 of those 4.
  // In the fifth the word count exceeds 32 bits, so it must not wrap to a size that seems to fit.
  const Case cases[] = {
      {"bits above 32", {33, 1, 1, 10, 10, 0}},
      {"negative bits", {-1, 1, 1, 10, 10, 0}},
      {"negative width", {8, -4, 1, 10, 10, 0}},
      {"words past the data", {8, 8, 2, 10, 10, 0, 0, 0}},
      {"size larger than any data", {1, 0x7FFFFFFF, 0x7FFFFFFF, 10, 10}},
      {"cut header", {8, 4}},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = Int32Bytes(c.words);
    ValuePackReader reader(bytes.data(), bytes.size());
    WRLoot_AreaFlagMap map;
    EXPECT_FALSE(map.ReadLayer(reader, AreaFlagLayerForm::kAreaFlags)) << c.what;
    EXPECT_FALSE(map.HasData()) << c.what;
    EXPECT_EQ(map.ValueAt(1.0f, 1.0f), 0) << c.what;
  }
}

TEST(AreaFlagMap, FreedDataReadsZero) {
  WRLoot_AreaFlagMap map(8, 1);
  map.SetBits(4);
  map.SetWorldSize(8.0f, 1.0f);
  map.SetCell(3, 0, 9);
  EXPECT_EQ(map.ValueAt(3.5f, 0.5f), 9);
  map.FreeData();
  EXPECT_FALSE(map.HasData());
  EXPECT_EQ(map.ValueAt(3.5f, 0.5f), 0);
}

}  // namespace
