/*
 * Checks the frame reader against blocks made by the LZ4 library and framed by hand. A frame is a
 * four-byte total followed by blocks, each a four-byte header and its data. CompressBlocks and
 * Frame build the bytes, and Read runs the reader and reports its result, the output and how far
 * the stream moved. The failure cases reuse one compressed sample and alter its total, headers or
 * data, so each differs from a good frame in a known way.
 */
#include "banks/lz4_frame_reader.h"

#include <gtest/gtest.h>
#include <lz4.h>

#include <memory>
#include <string>
#include <vector>

#include "core/zrn/input_stream.h"
#include "tests/banks/sample_bytes.h"

namespace {

using vorn::test::SampleBytes;
using vorn::test::SampleKind;

// The header is stored apart from the data, so that a test can make the two disagree or change the
// end bit alone.
struct Block {
  uint32_t header;
  std::string data;
};

// Compresses the input in blocks of 65,536 bytes, each able to refer back
// into the ones before it; the last block's header has bit 31 set.
std::vector<Block> CompressBlocks(const std::string& input) {
  // One stream serves all the blocks, which is what lets a later block refer to earlier ones. The
  // input has to stay in place meanwhile, since the library looks back into it.
  std::unique_ptr<LZ4_stream_t, int (*)(LZ4_stream_t*)> stream(LZ4_createStream(), LZ4_freeStream);
  std::vector<Block> blocks;
  size_t offset = 0;
  // Runs at least once, so even an empty input yields a block and blocks.back() below is valid.
  do {
    const int n = static_cast<int>(std::min<size_t>(65536, input.size() - offset));
    // Noise can grow when compressed; this bound is the library's worst case for n bytes.
    std::string packed(LZ4_compressBound(n), '\0');
    const int packedSize = LZ4_compress_fast_continue(stream.get(), input.data() + offset,
                                                      packed.data(), n, packed.size(), 1);
    EXPECT_GT(packedSize, 0);
    packed.resize(packedSize);
    blocks.push_back({static_cast<uint32_t>(packedSize), packed});
    offset += n;
  } while (offset < input.size());
  blocks.back().header |= 0x80000000u;
  return blocks;
}

std::string Uint32Bytes(uint32_t value) {
  std::string bytes;
  // Low byte first: 70000 is 0x00011170 and becomes 70 11 01 00.
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
  return bytes;
}

std::string Frame(uint32_t total, const std::vector<Block>& blocks) {
  std::string framed = Uint32Bytes(total);
  for (const Block& block : blocks) framed += Uint32Bytes(block.header) + block.data;
  return framed;
}

struct ReadResult {
  int32_t result;
  std::string output;
  uint64_t consumed;
};

// A negative size gets an empty buffer but is passed on unchanged, so the reader itself has to
// refuse it.
ReadResult Read(const std::string& framed, int32_t size) {
  zrn::CBufferInputStream stream(framed.data(), framed.size());
  std::string output(static_cast<size_t>(std::max(size, 0)), '\0');
  const int32_t result = Lz4FrameReader(stream, output.data(), size);
  return ReadResult{result, output, stream.Position()};
}

class Lz4FrameReaderSizes : public ::testing::TestWithParam<size_t> {};

TEST_P(Lz4FrameReaderSizes, DecodesSequencesOfTheCompressor) {
  for (SampleKind kind : {SampleKind::Random, SampleKind::Runs, SampleKind::Text}) {
    const std::string input = SampleBytes(kind, GetParam());
    const std::string framed = Frame(static_cast<uint32_t>(input.size()), CompressBlocks(input));
    const ReadResult read = Read(framed, static_cast<int32_t>(input.size()));
    EXPECT_EQ(read.result, static_cast<int32_t>(input.size())) << SampleKindName(kind);
    EXPECT_TRUE(read.output == input) << SampleKindName(kind);
    EXPECT_EQ(read.consumed, framed.size());
  }
}

// One block, two blocks (65,536 and 34,464 bytes), exact multiples, several.
INSTANTIATE_TEST_SUITE_P(Sizes, Lz4FrameReaderSizes,
                         ::testing::Values(1, 1000, 65535, 65536, 100000, 131072, 300001));

TEST(Lz4FrameReader, LaterBlocksReferIntoEarlierOutput) {
  // Noise repeated 40,000 bytes later: the second block is small only by
  // reaching back into the first.
  const std::string half = SampleBytes(SampleKind::Random, 40000, 9);
  const std::string input = half + half;
  const std::vector<Block> blocks = CompressBlocks(input);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_LT(blocks[1].data.size(), 1000u);
  const ReadResult read = Read(Frame(80000, blocks), 80000);
  EXPECT_EQ(read.result, 80000);
  EXPECT_TRUE(read.output == input);
}

TEST(Lz4FrameReader, ATotalAboveTheSizeFailsAfterFourBytes) {
  const std::string input = SampleBytes(SampleKind::Text, 5000);
  const ReadResult read = Read(Frame(5000, CompressBlocks(input)), 4999);
  EXPECT_EQ(read.result, -1);
  // Only the total has been read: 5000 does not fit in 4999, so no block header is touched.
  EXPECT_EQ(read.consumed, 4u);
}

TEST(Lz4FrameReader, AnOversizedHeaderFailsBeforeItsData) {
  // For a 65,536-byte block LZ4_compressBound gives 65,809, so this header claims one byte more
  // than a block can need. The data is really there, so the failure cannot come from a short
  // stream; the 8 bytes consumed are the total and the header.
  const std::string framed = Frame(70000, {Block{65810, std::string(65810, '\0')}});
  const ReadResult read = Read(framed, 70000);
  EXPECT_EQ(read.result, -1);
  EXPECT_EQ(read.consumed, 8u);
}

struct BadSequence {
  const char* name;
  std::string framed;
  int32_t size;
};

class Lz4FrameReaderFailures : public ::testing::TestWithParam<BadSequence> {};

TEST_P(Lz4FrameReaderFailures, ReturnMinusOne) {
  EXPECT_EQ(Read(GetParam().framed, GetParam().size).result, -1);
}

// kBlocks is computed from kInput, and the helpers and the table below use kBlocks, so this order
// of definitions has to stay. The 100,000 bytes make two blocks, which the helpers index as 0 and
// 1.
const std::string kInput = SampleBytes(SampleKind::Text, 100000, 4);
const std::vector<Block> kBlocks = CompressBlocks(kInput);

// With the end bit on block 0 the sequence finishes after 65,536 of the 100,000 bytes.
std::vector<Block> FirstBlockMarkedLast() {
  std::vector<Block> blocks = {kBlocks[0]};
  blocks[0].header |= 0x80000000u;
  return blocks;
}

// Clears the end bit before copying the block, so neither copy ends the sequence and a third block
// follows where the output is already full.
std::vector<Block> WithExtraBlock() {
  std::vector<Block> blocks = kBlocks;
  blocks[1].header &= ~0x80000000u;
  blocks.push_back(blocks[1]);
  return blocks;
}

// drop must not exceed the string's size, or the subtraction wraps around to a huge length.
std::string Truncated(std::string framed, size_t drop) {
  framed.resize(framed.size() - drop);
  return framed;
}

// Each entry breaks one thing. "NoTotal" has two of the total's four bytes, "NoNextHeader" lacks
// the end bit and stops after its first block, and "ShortBlockOutput" declares 1001 bytes around a
// block that holds 1000.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Lz4FrameReaderFailures,
    ::testing::Values(
        BadSequence{"NegativeSize", Frame(0, kBlocks), -5},
        BadSequence{"NoTotal", "\x01\x02", 100000},
        // The stored total is below the caller's size: the tail would stay
        // unwritten.
        BadSequence{"TotalBelowTheSize", Frame(99999, kBlocks), 100000},
        // The sequence ends before the caller's size is reached.
        BadSequence{"EndsEarly", Frame(100000, FirstBlockMarkedLast()), 100000},
        BadSequence{"BlockAfterTheSizeIsReached", Frame(100000, WithExtraBlock()), 100000},
        BadSequence{"ShortBlockData", Truncated(Frame(100000, kBlocks), 1), 100000},
        BadSequence{"NoNextHeader", Frame(100000, {Block{kBlocks[0].header, kBlocks[0].data}}),
                    100000},
        // A block that decodes to fewer bytes than it must.
        BadSequence{"ShortBlockOutput",
                    Frame(1001, {CompressBlocks(SampleBytes(SampleKind::Text, 1000))[0]}), 1001},
        BadSequence{"DamagedBlockData", Frame(100000, {Block{kBlocks[0].header,
                                                             std::string(kBlocks[0].data.size(),
                                                                         '\xF0')},
                                                       kBlocks[1]}),
                    100000}),
    [](const ::testing::TestParamInfo<BadSequence>& info) { return info.param.name; });

}  // namespace
