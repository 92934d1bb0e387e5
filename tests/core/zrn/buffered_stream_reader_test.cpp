/*
 * Checks how the buffered reader divides its work between its window and its source, mainly by
 * comparing the list of read sizes that reach the source. The tests wrap numbered bytes in a
 * recording stream, read through the reader, and compare both the bytes and the traffic. The
 * budget given at construction caps what the reader may take from the source in total.
 */
#include "core/zrn/buffered_stream_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/zrn/input_stream.h"

namespace {

// Records the size of every read the reader makes of its source.
class RecordingStream : public zrn::CBufferInputStream {
 public:
  explicit RecordingStream(const std::string& bytes)
      : zrn::CBufferInputStream(bytes.data(), bytes.size()) {}
  uint32_t Read(void* destination, uint64_t count) override {
    // Noted before the base call, so the list holds the sizes asked for, even when fewer bytes
    // come back.
    reads.push_back(count);
    return zrn::CBufferInputStream::Read(destination, count);
  }
  std::vector<uint64_t> reads;
};

std::string Numbered(size_t n) {
  std::string bytes;
  // Steps of 7 run through all 256 byte values before repeating, so neighbouring offsets hold
  // different bytes.
  for (size_t i = 0; i < n; ++i) bytes.push_back(static_cast<char>(i * 7));
  return bytes;
}

TEST(BufferedStreamRead, SmallReadsAreServedFromOneWindowFill) {
  const std::string bytes = Numbered(20000);
  RecordingStream source(bytes);
  auto reader = std::make_unique<BufferedStreamReader>(source, 10000);
  std::string got(30, '\0');
  for (size_t i = 0; i < 30; i += 3) ASSERT_EQ(BufferedStreamRead(*reader, &got[i], 3), 3u);
  EXPECT_EQ(got, bytes.substr(0, 30));
  EXPECT_EQ(source.reads, std::vector<uint64_t>{8192});
  // The budget falls when the window is filled, not when bytes are handed out: 1808 remain
  // although only 30 bytes were read.
  EXPECT_EQ(reader->budget, 10000 - 8192);
}

TEST(BufferedStreamRead, LargeReadsGoStraightToTheSourceWithinTheBudget) {
  const std::string bytes = Numbered(20000);
  RecordingStream source(bytes);
  auto reader = std::make_unique<BufferedStreamReader>(source, 100);
  std::string got(200, '\0');
  // An empty window and a large read: direct, and never past the budget.
  EXPECT_EQ(BufferedStreamRead(*reader, got.data(), 40), 40u);
  // The first read spent 40 of the 100, so this one is cut to the 60 that are left.
  EXPECT_EQ(BufferedStreamRead(*reader, got.data() + 40, 100), 60u);
  EXPECT_EQ(got.substr(0, 100), bytes.substr(0, 100));
  EXPECT_EQ(source.Position(), 100u);
  EXPECT_EQ(BufferedStreamRead(*reader, got.data(), 1), 0u);
}

TEST(BufferedStreamRead, AReadBeyondTheWindowTakesItsBytesThenTheSource) {
  const std::string bytes = Numbered(20000);
  RecordingStream source(bytes);
  auto reader = std::make_unique<BufferedStreamReader>(source, 20000);
  std::string got(9000, '\0');
  ASSERT_EQ(BufferedStreamRead(*reader, got.data(), 1), 1u);
  ASSERT_EQ(BufferedStreamRead(*reader, got.data() + 1, 8999), 8999u);
  EXPECT_EQ(got, bytes.substr(0, 9000));
  // The one-byte read fills the window with 8192. The next read takes the other 8191 from it and
  // the last 808 directly, with no second fill.
  EXPECT_EQ(source.reads, (std::vector<uint64_t>{8192, 9000 - 8192}));
}

TEST(BufferedStreamRead, ASmallReadWithFewBytesLeftGoesStraightToTheSource) {
  const std::string bytes = Numbered(5);
  RecordingStream source(bytes);
  auto reader = std::make_unique<BufferedStreamReader>(source, 5);
  std::string got(10, '\0');
  EXPECT_EQ(BufferedStreamRead(*reader, got.data(), 10), 5u);
  EXPECT_EQ(got.substr(0, 5), bytes);
  EXPECT_EQ(source.reads, std::vector<uint64_t>{5}) << "no window fill for the last bytes";
}

TEST(BufferedStreamReadByte, TakesBytesFromTheWindowAndRefillsIt) {
  const std::string bytes = Numbered(8200);
  RecordingStream source(bytes);
  auto reader = std::make_unique<BufferedStreamReader>(source, 8200);
  std::string got;
  unsigned char byte = 0;
  while (BufferedStreamReadByte(*reader, byte)) got.push_back(static_cast<char>(byte));
  EXPECT_EQ(got, bytes);
  // The second fill is cut to the 8 bytes that the budget still allows.
  EXPECT_EQ(source.reads, (std::vector<uint64_t>{8192, 8}));
  EXPECT_FALSE(BufferedStreamReadByte(*reader, byte));
}

}  // namespace
