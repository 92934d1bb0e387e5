/*
 * Checks that CompressTo and DecompressTo undo each other and that damaged frames are refused. A
 * frame is an LZ4 block followed by the uncompressed size in four bytes. The helpers turn byte
 * vectors into buffers and back, so that a test can take a good frame apart, alter its block or
 * its size and feed it in again.
 */
#include "persistence/lz4_frame.h"

#include <gtest/gtest.h>
#include <lz4.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

ValuePackBuffer Holding(const std::vector<uint8_t>& bytes) {
  ValuePackBuffer buffer;
  buffer.Init(static_cast<int32_t>(bytes.size()));
  EXPECT_TRUE(buffer.Put(bytes.data(), bytes.size()));
  return buffer;
}

std::vector<uint8_t> BytesOf(const ValuePackBuffer& buffer) {
  return std::vector<uint8_t>(buffer.Data(), buffer.Data() + buffer.Size());
}

// A stream of character-like records up to 1 MiB: ids, positions, names,
// orientations and statistics, as a save queue holds them.
ValuePackBuffer RecordStream() {
  // The fixed seed makes a failing run repeatable.
  std::mt19937 random(1201);
  std::uniform_real_distribution<float> coordinate(0.0f, 15000.0f);
  std::uniform_int_distribution<int32_t> id(0, 1 << 30);
  ValuePackBuffer stream;
  // The buffer may not grow, so the writer fails once the 1 MiB is full; that failure is what ends
  // the loop below.
  stream.Init(1 << 20, ValuePackGrowth::kFixed);
  ValuePackWriter writer(stream);
  for (int record = 0; !writer.Failed(); ++record) {
    writer.WriteInt(id(random));
    writer.WriteFloat(coordinate(random));
    writer.WriteFloat(coordinate(random));
    writer.WriteString("Survivor" + std::to_string(record % 500));
    writer.WritePackedVector({0.6f, 0.0f, -0.8f});
    writer.WriteBool(record % 3 == 0);
  }
  // The last record seldom fits exactly, so the size is set to the full capacity to give the tests
  // a known length.
  stream.SetSize(1 << 20);
  return stream;
}

TEST(Lz4FrameTest, ARecordStreamComesBackByteForByte) {
  const ValuePackBuffer stream = RecordStream();
  ASSERT_EQ(stream.Size(), 1 << 20);
  ValuePackBuffer frame;
  ASSERT_TRUE(lz4_frame::CompressTo(stream, frame));
  EXPECT_LT(frame.Size(), stream.Size());
  EXPECT_EQ(frame.Position(), frame.Size());

  // The frame is a plain LZ4 block followed by the size: liblz4 alone reads it.
  int32_t trailer;
  // Copied with memcpy because the trailer can sit at an unaligned address.
  std::memcpy(&trailer, frame.Data() + frame.Size() - 4, 4);
  EXPECT_EQ(trailer, stream.Size());
  std::vector<char> direct(static_cast<size_t>(stream.Size()));
  EXPECT_EQ(LZ4_decompress_safe(reinterpret_cast<const char*>(frame.Data()), direct.data(),
                                frame.Size() - 4, stream.Size()),
            stream.Size());
  EXPECT_EQ(std::memcmp(direct.data(), stream.Data(), direct.size()), 0);

  ValuePackBuffer back;
  ASSERT_TRUE(lz4_frame::DecompressTo(frame, back));
  EXPECT_TRUE(back.Owns());
  EXPECT_EQ(back.Position(), 0);
  EXPECT_EQ(BytesOf(back), BytesOf(stream));
}

TEST(Lz4FrameTest, AnEmptyRecordMakesAFrameThatGivesItBack) {
  ValuePackBuffer empty;
  empty.InitEmpty();
  ValuePackBuffer frame;
  ASSERT_TRUE(lz4_frame::CompressTo(empty, frame));
  ValuePackBuffer back;
  ASSERT_TRUE(lz4_frame::DecompressTo(frame, back));
  EXPECT_EQ(back.Size(), 0);
}

// Takes the block by value, so appending a size leaves the caller's block as it was for the next
// case.
std::vector<uint8_t> WithTrailer(std::vector<uint8_t> block, int32_t claimed) {
  uint8_t size[4];
  std::memcpy(size, &claimed, 4);
  block.insert(block.end(), size, size + 4);
  return block;
}

TEST(Lz4FrameTest, DamagedFramesAreRefusedAndLeaveTheTargetAsItWas) {
  std::vector<uint8_t> record(5000);
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i % 7);
  ValuePackBuffer frame;
  ASSERT_TRUE(lz4_frame::CompressTo(Holding(record), frame));
  std::vector<uint8_t> block = BytesOf(frame);
  // Drops the real trailer, leaving the bare block to be paired with false sizes. The true size is
  // 5000, so 5001 and 4999 each miss it by one.
  block.resize(block.size() - 4);
  std::vector<uint8_t> cutBlock(block.begin(), block.end() - 3);

  struct Case {
    const char* what;
    std::vector<uint8_t> frame;
  };
  const std::vector<Case> cases = {
      {"no bytes", {}},
      {"shorter than the size", {1, 2, 3}},
      {"only a size", WithTrailer({}, 0)},
      {"negative size", WithTrailer(block, -1)},
      {"size above the cap", WithTrailer(block, lz4_frame::kMaxUncompressedSize + 1)},
      {"size larger than the block gives", WithTrailer(block, 5001)},
      {"size smaller than the block gives", WithTrailer(block, 4999)},
      {"cut block", WithTrailer(cutBlock, 5000)},
      {"garbage block", WithTrailer({0xF0, 0xFF, 0xFF, 0xFF, 0x01}, 5000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ValuePackBuffer target;
    target.Init(8);
    // Four bytes without the terminating zero; they must survive the refused call.
    ASSERT_TRUE(target.Put("kept", 4));
    EXPECT_FALSE(lz4_frame::DecompressTo(Holding(c.frame), target));
    // Fatal, so that the comparison below does not read past a shortened buffer.
    ASSERT_EQ(target.Size(), 4);
    EXPECT_EQ(std::memcmp(target.Data(), "kept", 4), 0);
  }
}

}  // namespace
