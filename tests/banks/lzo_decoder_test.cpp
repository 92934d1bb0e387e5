/*
 * Checks the LZO1X decoder against the LZO library, which makes the blocks and gives the reference
 * verdict on damaged ones. Good blocks are decoded from memory, from a stream that delivers small
 * pieces and through the buffered reader, with a marker value behind them to show where reading
 * stopped. Small hand-written blocks pin down single instructions and error codes. The last test
 * compares both decoders on truncated and altered blocks.
 */
#include "banks/lzo_decoder.h"

#include <gtest/gtest.h>
#include <lzo/lzo1x.h>

#include <random>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "core/zrn/buffered_stream_reader.h"
#include "core/zrn/input_stream.h"
#include "tests/banks/pieced_stream.h"
#include "tests/banks/sample_bytes.h"

namespace {

using vorn::test::SampleBytes;
using vorn::test::SampleKind;

enum class Compressor { Fast, Best };

std::string Compress(const std::string& input, Compressor compressor) {
  // The library has to be initialised before its compressors are used; calling this again for
  // later blocks does no harm.
  EXPECT_EQ(lzo_init(), LZO_E_OK);
  // Each compressor has its own need for work memory, so the buffer's size has to follow the same
  // choice as the call below.
  std::vector<unsigned char> work(compressor == Compressor::Fast ? LZO1X_1_MEM_COMPRESS
                                                                 : LZO1X_999_MEM_COMPRESS);
  // Room for the worst case, as data that does not compress grows: 3000 bytes of input get 3000 +
  // 187 + 67 = 3254. Empty input still gets 67 bytes, enough for the end marker.
  std::string packed(input.size() + input.size() / 16 + 67, '\0');
  lzo_uint packedSize = packed.size();
  const auto* in = reinterpret_cast<const unsigned char*>(input.data());
  auto* out = reinterpret_cast<unsigned char*>(packed.data());
  const int result = compressor == Compressor::Fast
                         ? lzo1x_1_compress(in, input.size(), out, &packedSize, work.data())
                         : lzo1x_999_compress(in, input.size(), out, &packedSize, work.data());
  EXPECT_EQ(result, LZO_E_OK);
  packed.resize(packedSize);
  return packed;
}

// The result is the code of whichever decoder ran, so it can be compared with kLzo values for one
// and LZO_E values for the other.
struct Decoded {
  int result;
  std::string output;  // the bytes reported as decoded
  uint64_t consumed;
};

Decoded DecodeFrom(QIStream& in, size_t capacity) {
  std::string output(capacity, '\0');
  // Goes in as the capacity and comes back as the number of bytes decoded, on failure too. Cutting
  // the output to it lets tests look at what was written before an error.
  size_t length = capacity;
  const int result = Lzo1xDecodeQIStream(in, output.data(), length);
  output.resize(length);
  return Decoded{result, output, in.Tell()};
}

Decoded DecodeBytes(const std::string& packed, size_t capacity) {
  QIStrStream in(packed.data(), static_cast<int32_t>(packed.size()));
  return DecodeFrom(in, capacity);
}

// The reference verdict for the same bytes.
Decoded DecodeWithLibrary(const std::string& packed, size_t capacity) {
  std::string output(capacity, '\0');
  lzo_uint length = capacity;
  // Damaged input needs this variant, which checks the bounds of input and output and reports an
  // overrun as an error code. The position is not available here, so consumed is set to 0 and is
  // not compared.
  const int result = lzo1x_decompress_safe(reinterpret_cast<const unsigned char*>(packed.data()),
                                           packed.size(),
                                           reinterpret_cast<unsigned char*>(output.data()),
                                           &length, nullptr);
  output.resize(length);
  return Decoded{result, output, 0};
}

std::string Int32Bytes(uint32_t value) {
  std::string bytes;
  // Low byte first, the order in which the tests expect ReadInt32 to give the value back:
  // 0x600DF00D is stored as 0D F0 0D 60.
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
  return bytes;
}

struct BlockCase {
  Compressor compressor;
  SampleKind kind;
  size_t size;
};

class Lzo1xLibraryBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(Lzo1xLibraryBlocks, DecodeToTheInputAndStopRightAfterTheMarker) {
  const BlockCase& c = GetParam();
  const std::string input = SampleBytes(c.kind, c.size);
  const std::string packed = Compress(input, c.compressor);
  // The value sits directly behind the block. A decoder that takes even one byte too many moves
  // the position and spoils the ReadInt32 that follows.
  const std::string stream = packed + Int32Bytes(0x600DF00D);

  QIStrStream whole(stream.data(), static_cast<int32_t>(stream.size()));
  const Decoded decoded = DecodeFrom(whole, input.size());
  EXPECT_EQ(decoded.result, kLzoOk);
  EXPECT_TRUE(decoded.output == input);
  EXPECT_EQ(decoded.consumed, packed.size());
  EXPECT_EQ(static_cast<uint32_t>(whole.ReadInt32()), 0x600DF00Du);

  // Pieces of an odd size split instructions, lengths and literal runs.
  vorn::test::PiecedStream pieces(stream, 13);
  // Decoding must not depend on an instruction lying whole in one piece, and the value behind the
  // block must still be readable afterwards.
  const Decoded pieced = DecodeFrom(pieces, input.size());
  EXPECT_EQ(pieced.result, kLzoOk);
  EXPECT_TRUE(pieced.output == input);
  EXPECT_EQ(static_cast<uint32_t>(pieces.ReadInt32()), 0x600DF00Du);

  // Through the buffered reader, whose budget is the block's size.
  zrn::CBufferInputStream source(stream.data(), stream.size());
  // The budget is exactly the packed size, so the reader has to reach the end marker without
  // asking for a byte of what follows.
  auto reader = std::make_unique<BufferedStreamReader>(source, static_cast<int32_t>(packed.size()));
  std::string output(input.size(), '\0');
  size_t length = output.size();
  EXPECT_EQ(Lzo1xDecodeStream(*reader, output.data(), length), kLzoOk);
  EXPECT_EQ(length, input.size());
  EXPECT_TRUE(output == input);
}

// Gives 2 compressors * 4 kinds * 9 sizes = 72 cases, plus one block of 1,048,576 bytes for each
// compressor. Size 0 leaves nothing but the end marker.
std::vector<BlockCase> BlockCases() {
  std::vector<BlockCase> cases;
  for (Compressor compressor : {Compressor::Fast, Compressor::Best}) {
    for (SampleKind kind :
         {SampleKind::Random, SampleKind::Runs, SampleKind::Text, SampleKind::Binary}) {
      for (size_t size : {0u, 1u, 3u, 4u, 17u, 18u, 300u, 4096u, 70000u}) {
        cases.push_back({compressor, kind, size});
      }
      // The largest block once per compressor keeps the run short.
      if (kind == SampleKind::Text) cases.push_back({compressor, kind, 1u << 20});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Inputs, Lzo1xLibraryBlocks, ::testing::ValuesIn(BlockCases()),
                         [](const ::testing::TestParamInfo<BlockCase>& info) {
                           return std::string(info.param.compressor == Compressor::Fast ? "lzo1x_1_"
                                                                                        : "lzo1x_999_") +
                                  SampleKindName(info.param.kind) + "_" + std::to_string(info.param.size);
                         });

TEST(Lzo1xDecode, AnEmptyBlockIsTheMarkerAlone) {
  const std::string packed = Compress("", Compressor::Fast);
  // The length is given because the marker contains zero bytes, which would otherwise end the
  // string early.
  EXPECT_EQ(packed, std::string("\x11\x00\x00", 3));
  const Decoded decoded = DecodeBytes(packed + "more", 16);
  EXPECT_EQ(decoded.result, kLzoOk);
  EXPECT_EQ(decoded.output, "");
  EXPECT_EQ(decoded.consumed, 3u);
}

// 0x12 is 18, and 18 - 17 = 1 literal follows, the "Q". The three-byte end marker comes next, so 2
// + 3 = 5 bytes are consumed.
TEST(Lzo1xDecode, AFirstByteAbove17StartsWithLiterals) {
  const Decoded decoded = DecodeBytes(std::string("\x12Q\x11\x00\x00", 5), 4);
  EXPECT_EQ(decoded.result, kLzoOk);
  EXPECT_EQ(decoded.output, "Q");
  EXPECT_EQ(decoded.consumed, 5u);
}

TEST(Lzo1xDecode, ABlockCutShortIsAnInputOverrun) {
  const std::string input = SampleBytes(SampleKind::Text, 5000);
  const std::string packed = Compress(input, Compressor::Fast);
  // Half of the block has no end marker, so the decoder has to run out of input. What it wrote
  // until then must be a true beginning of the text, neither empty nor complete.
  const Decoded decoded = DecodeBytes(packed.substr(0, packed.size() / 2), input.size());
  EXPECT_EQ(decoded.result, kLzoInputOverrun);
  EXPECT_GT(decoded.output.size(), 0u);
  EXPECT_LT(decoded.output.size(), input.size());
  EXPECT_TRUE(decoded.output == input.substr(0, decoded.output.size()));
}

TEST(Lzo1xDecode, ACapacityOneByteShortIsAnOutputOverrun) {
  for (SampleKind kind : {SampleKind::Random, SampleKind::Runs, SampleKind::Text}) {
    const std::string input = SampleBytes(kind, 3000);
    const std::string packed = Compress(input, Compressor::Best);
    // The block itself is intact, so the missing byte of room is the only possible cause of the
    // error. The reported length has to stay within the smaller capacity.
    const Decoded decoded = DecodeBytes(packed, input.size() - 1);
    EXPECT_EQ(decoded.result, kLzoOutputOverrun) << SampleKindName(kind);
    EXPECT_LE(decoded.output.size(), input.size() - 1);
  }
}

// 0x12 gives one literal, "a". After it, 04 00 is a match at distance 1 + (4 >> 2) + (0 << 2) = 2,
// with only one byte written so far. The decoder has to stop before copying and still report the
// "a".
TEST(Lzo1xDecode, AMatchBeforeTheStartIsALookbehindOverrun) {
  // One literal, then a two-byte match two back: one byte before the start.
  const Decoded decoded = DecodeBytes(std::string("\x12" "a\x04\x00\x11\x00\x00", 7), 16);
  EXPECT_EQ(decoded.result, kLzoLookbehindOverrun);
  EXPECT_EQ(decoded.output, "a");
}

TEST(Lzo1xDecode, TheBufferedReaderNeverReadsBeyondItsBudget) {
  const std::string input = SampleBytes(SampleKind::Text, 20000);
  const std::string packed = Compress(input, Compressor::Fast);
  const std::string stream = packed + std::string(64, 'X');
  zrn::CBufferInputStream source(stream.data(), stream.size());
  // A budget short of the block: the block cannot end, and the bytes after
  // the budget are never taken.
  auto reader = std::make_unique<BufferedStreamReader>(source, static_cast<int32_t>(packed.size() - 2));
  std::string output(input.size(), '\0');
  size_t length = output.size();
  EXPECT_EQ(Lzo1xDecodeStream(*reader, output.data(), length), kLzoInputOverrun);
  // Equality checks both sides: the whole budget was used, and none of the bytes behind it. The
  // budget ends inside the three-byte marker, two bytes short.
  EXPECT_EQ(source.Position(), packed.size() - 2);
}

// Damaged blocks get the library's verdict: both fail or both succeed with
// the same bytes. Where the library stops at the marker with input left over
// (its "not consumed" result), a stream decoder cannot tell and succeeds.
void ExpectSameVerdict(const std::string& packed, size_t capacity, const std::string& what) {
  const Decoded ours = DecodeBytes(packed, capacity);
  const Decoded library = DecodeWithLibrary(packed, capacity);
  const bool libraryOk = library.result == LZO_E_OK || library.result == LZO_E_INPUT_NOT_CONSUMED;
  // Only success or failure is compared, as the two decoders may name an error differently. A
  // failed assertion leaves just this helper, so the caller's loop goes on to the next block, and
  // the text tells which one differed.
  ASSERT_EQ(ours.result == kLzoOk, libraryOk) << what << ": ours " << ours.result << ", library "
                                              << library.result;
  if (libraryOk) {
    ASSERT_TRUE(ours.output == library.output) << what;
  }
}

TEST(Lzo1xDecode, AgreesWithTheLibraryOnTruncatedAndFlippedBlocks) {
  for (SampleKind kind : {SampleKind::Random, SampleKind::Runs, SampleKind::Text}) {
    const std::string input = SampleBytes(kind, 1500, 11);
    const std::string packed = Compress(input, Compressor::Best);
    // Tries every proper beginning of the block, from no bytes at all to one byte short of the
    // whole.
    for (size_t cut = 0; cut < packed.size(); ++cut) {
      ExpectSameVerdict(packed.substr(0, cut), input.size(), "cut at " + std::to_string(cut));
    }
    // A fixed seed makes the same damage in each run, so the number in a failure message is enough
    // to reproduce it.
    std::mt19937 random(5);
    for (int flip = 0; flip < 300; ++flip) {
      std::string damaged = packed;
      // The mask lies between 1 and 255 and is never zero, so the chosen byte really changes.
      damaged[random() % damaged.size()] ^= static_cast<char>(1 + random() % 255);
      ExpectSameVerdict(damaged, input.size(), "flip " + std::to_string(flip));
    }
  }
}

}  // namespace
