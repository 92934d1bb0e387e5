// Block streams: sizes patched innermost first, blocks left at their end
// whatever was read of them, and every read past the data or the open
// block refused, leaving the reader failed.

#include "animation/anim_block_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace zrn {
namespace {

TEST(AnimBlockStreamTest, NestedBlocksPatchTheirSizesAndAnEmptyOneIsZero) {
  AnimBlockWriter writer;
  writer.BeginBlock();
  writer.WriteValue(uint32_t{7});
  writer.BeginBlock();
  writer.EndBlock();
  writer.BeginBlock();
  writer.WriteValue(uint16_t{3});
  writer.EndBlock();
  writer.EndBlock();
  ASSERT_EQ(writer.OpenBlocks(), 0u);

  // outer(4) = u32 7, inner empty (4 + 0), inner (4 + 2)
  const std::vector<uint8_t> expected = {14, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 3, 0};
  // A size leaves out its own four bytes but counts everything inside, including the size fields
  // of inner blocks. The outer 14 is 4 for the number 7, 4 for the empty block's size, and 4 + 2
  // for the last block. Numbers are stored low byte first.
  EXPECT_EQ(std::vector<uint8_t>(writer.Data(), writer.Data() + writer.Size()), expected);
}

TEST(AnimBlockStreamTest, AnEmptyStringIsItsLengthAlone) {
  AnimBlockWriter writer;
  writer.WriteString("");
  writer.WriteString("ab");
  // Each string is a four-byte length followed by its characters, with no terminator: 4 + 0 for
  // the first and 4 + 2 for the second.
  ASSERT_EQ(writer.Size(), 4u + 4u + 2u);
  AnimBlockReader reader(writer.Data(), writer.Size());
  // Starts non-empty so that the first read has to overwrite it to pass.
  std::string_view text = "x";
  ASSERT_TRUE(reader.ReadString(text));
  EXPECT_EQ(text, "");
  ASSERT_TRUE(reader.ReadString(text));
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(reader.Remaining(), 0u);
}

TEST(AnimBlockStreamTest, EndBlockSkipsWhatWasNotRead) {
  AnimBlockWriter writer;
  writer.BeginBlock();
  writer.WriteValue(uint32_t{1});
  writer.WriteValue(uint32_t{2});
  writer.WriteValue(uint32_t{3});
  writer.EndBlock();
  writer.WriteValue(uint32_t{99});

  AnimBlockReader reader(writer.Data(), writer.Size());
  ASSERT_TRUE(reader.BeginBlock());
  uint32_t value = 0;
  ASSERT_TRUE(reader.ReadValue(value));
  EXPECT_EQ(value, 1u);
  // Four of the block's twelve bytes were read; ending it moves over the other eight, so the next
  // read finds 99 and not 2.
  ASSERT_TRUE(reader.EndBlock());
  ASSERT_TRUE(reader.ReadValue(value));
  EXPECT_EQ(value, 99u) << "the next read starts after the block";
}

TEST(AnimBlockStreamTest, ReadsPastTheBlockOrTheDataFailTheReader) {
  AnimBlockWriter writer;
  writer.BeginBlock();
  writer.WriteValue(uint16_t{5});
  writer.EndBlock();
  writer.WriteValue(uint32_t{42});

  AnimBlockReader reader(writer.Data(), writer.Size());
  ASSERT_TRUE(reader.BeginBlock());
  uint32_t wide = 0;
  // Six bytes of data are left here, enough for the read, but only two belong to the open block.
  // The block's end is the limit, not the data's.
  EXPECT_FALSE(reader.ReadValue(wide)) << "four bytes do not fit in a two-byte block";
  EXPECT_TRUE(reader.Failed());
  EXPECT_FALSE(reader.EndBlock()) << "a failed reader stays failed";

  // Five bytes are the size field, which says 2, and a single byte of content.
  AnimBlockReader cut(writer.Data(), 5);
  EXPECT_FALSE(cut.BeginBlock()) << "the block's size promises more than is left";
  EXPECT_TRUE(cut.Failed());
}

TEST(AnimBlockStreamTest, IntArraysAreCheckedAgainstTheBytesLeftBeforeGrowing) {
  AnimBlockWriter writer;
  // The layout of an array is its count, one extra number, then the elements. The first array is
  // 2, 17, -1, 5; the second is 0, 3 with no elements.
  writer.WriteValue(uint32_t{2});
  writer.WriteValue(uint32_t{17});
  writer.WriteValue(int32_t{-1});
  writer.WriteValue(int32_t{5});
  writer.WriteValue(uint32_t{0});
  writer.WriteValue(uint32_t{3});

  AnimBlockReader reader(writer.Data(), writer.Size());
  uint32_t extra = 0;
  // Filled beforehand to show that reading replaces the old elements and does not append to them.
  std::vector<int32_t> array = {9, 9, 9};
  ASSERT_TRUE(reader.ReadIntArray(extra, array));
  EXPECT_EQ(extra, 17u);
  EXPECT_EQ(array, (std::vector<int32_t>{-1, 5}));
  ASSERT_TRUE(reader.ReadIntArray(extra, array));
  EXPECT_TRUE(array.empty());
  EXPECT_EQ(array.capacity(), 0u) << "an empty array is freed";

  // A count of 2^30 with no elements behind it.
  AnimBlockWriter huge;
  // At four bytes each, 2^30 elements need 2^32 bytes, which wraps to 0 in 32-bit arithmetic. The
  // check must therefore not multiply in 32 bits, or this count would seem to fit in the zero
  // bytes left.
  huge.WriteValue(uint32_t{1u << 30});
  huge.WriteValue(uint32_t{0});
  AnimBlockReader hugeReader(huge.Data(), huge.Size());
  EXPECT_FALSE(hugeReader.ReadIntArray(extra, array));
  EXPECT_TRUE(hugeReader.Failed());
  EXPECT_TRUE(array.empty());
}

TEST(AnimBlockStreamTest, ABlockStringLongerThanTheDataIsRefused) {
  const uint8_t bytes[] = {10, 0, 0, 0, 'a', 'b'};
  AnimBlockReader reader(bytes, sizeof bytes);
  const uint8_t* data = nullptr;
  uint32_t length = 0;
  // The length says 10 and two bytes follow, so the call fails and leaves the output pointer null.
  EXPECT_FALSE(reader.ReadBlock(data, length));
  EXPECT_EQ(data, nullptr);
  EXPECT_TRUE(reader.Failed());
}

}  // namespace
}  // namespace zrn
