/*
 * Checks the LZSS coder by exact packed bytes, by round trips and by damaged blocks with the error
 * each should report. A block is a row of groups followed by a four-byte sum of the unpacked
 * bytes. A group is a flag byte and up to eight items, lowest bit first: a set bit means a literal
 * byte, a clear one a two-byte reference. Pack makes blocks with a new coder, while DecodeFrom and
 * SkipFrom run the two readers and note where they stop in the stream.
 */
#include "banks/lzss.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "tests/banks/pieced_stream.h"
#include "tests/banks/sample_bytes.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::SampleBytes;
using vorn::test::SampleKind;
using vorn::test::Slot;

std::string Pack(const std::string& input) {
  auto coder = std::make_unique<SSCompress>();
  QOStrStream out;
  coder->EncodeBuffer(out, input.data(), static_cast<int32_t>(input.size()));
  // Built with an explicit length, since packed data contains zero bytes.
  return std::string(out.GetData(), out.GetTotal());
}

std::vector<unsigned char> AsBytes(const std::string& s) {
  return std::vector<unsigned char>(s.begin(), s.end());
}

// Adds the sum low byte first, so 0x126 becomes 26 01 00 00. The caller supplies it, which lets a
// test build blocks by hand.
std::string WithChecksum(std::string packed, uint32_t sum) {
  for (int i = 0; i < 4; ++i) packed.push_back(static_cast<char>(sum >> (8 * i)));
  return packed;
}

struct DecodeResult {
  bool ok;
  std::string output;
  uint64_t position;
};

DecodeResult DecodeFrom(QIStream& in, int32_t length) {
  // The ring is handed over without being filled, so whatever starting contents references rely on
  // have to come from Decode itself.
  char ring[SSCompress::kRingSize];
  // A fill byte that differs from zero makes output left unwritten show up in a comparison. A
  // negative length gets an empty buffer.
  std::string output(static_cast<size_t>(length > 0 ? length : 0), '\x5A');
  const bool ok = SSCompress::Decode(ring, output.data(), length, in);
  return DecodeResult{ok, output, in.Tell()};
}

DecodeResult Decode(const std::string& packed, int32_t length) {
  QIStrStream in(packed.data(), static_cast<int32_t>(packed.size()));
  return DecodeFrom(in, length);
}

// Skip has no output buffer but still gets a ring; the tests judge it by its return value and by
// where the stream stands.
DecodeResult SkipFrom(const std::string& packed, int32_t length) {
  QIStrStream in(packed.data(), static_cast<int32_t>(packed.size()));
  char ring[SSCompress::kRingSize];
  const bool ok = SSCompress::Skip(ring, length, in);
  return DecodeResult{ok, std::string(), in.Tell()};
}

TEST(SSCompressEncode, ThreeLiteralsMakeOneGroupAndTheSum) {
  // Flag byte 0x07 has its three lowest bits set for three literals. The sum is 97 + 98 + 99 =
  // 294, or 0x126.
  EXPECT_EQ(AsBytes(Pack("abc")),
            (std::vector<unsigned char>{0x07, 0x61, 0x62, 0x63, 0x26, 0x01, 0x00, 0x00}));
}

TEST(SSCompressEncode, EmptyInputWritesNothing) {
  // Not even a sum is written, which matches the readers taking no bytes for length zero.
  EXPECT_TRUE(Pack("").empty());
}

// Flag byte 0x01 marks one literal, and its clear bits the six references. In 01 0F the distance
// is 1 and the length 15 + 3 = 18; in 09 06 they are 9 and 6 + 3 = 9. Together that is 1 + 5 * 18
// + 9 = 100 bytes, and the sum is 100 * 120 = 12000.
TEST(SSCompressEncode, ARunBecomesOneLiteralAndReferencesOneBack) {
  // One literal, then distance-1 references of 18 bytes and a last one of 9.
  // The last nine bytes match equally well at distances 1 to 9; equal
  // lengths keep the node met first in the tree, the full run nine back.
  const std::vector<unsigned char> expected = {0x01,
                                               'x',
                                               0x01,
                                               0x0F,
                                               0x01,
                                               0x0F,
                                               0x01,
                                               0x0F,
                                               0x01,
                                               0x0F,
                                               0x01,
                                               0x0F,
                                               0x09,
                                               0x06,
                                               static_cast<unsigned char>(100 * 'x'),
                                               static_cast<unsigned char>((100 * 'x') >> 8),
                                               0,
                                               0};
  EXPECT_EQ(AsBytes(Pack(std::string(100, 'x'))), expected);
}

TEST(SSCompressEncode, LeadingSpacesReferToThePreFilledRing) {
  const std::string input = std::string(20, ' ') + "end";
  const std::string packed = Pack(input);
  // The very first item is a reference (flag bit 0 clear), 18 spaces long.
  ASSERT_GE(packed.size(), 3u);
  EXPECT_EQ(packed[0] & 1, 0);
  // The low four bits of a reference's second byte hold the length minus 3, so 0x0F stands for 18,
  // the longest possible.
  EXPECT_EQ(static_cast<unsigned char>(packed[2]) & 0x0F, 0x0F);
  EXPECT_LT(packed.size(), input.size());
  EXPECT_EQ(Decode(packed, static_cast<int32_t>(input.size())).output, input);
}

// 0x03 marks two literals, and 02 04 means distance 2 and length 4 + 3 = 7. The copy soon reads
// bytes it has just written, so it has to go byte by byte. The 2 + 7 = 9 bytes hold five "a" and
// four "b", which is the sum given.
TEST(SSCompressDecode, ReferencesMayOverlapWhatTheyProduce) {
  // "ab" then a reference two back of seven bytes repeats the pair.
  const std::string packed = WithChecksum(std::string("\x03"
                                                      "ab\x02\x04",
                                                      5),
                                          static_cast<uint32_t>(5 * 'a' + 4 * 'b'));
  const DecodeResult result = Decode(packed, 9);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.output, "ababababa");
  EXPECT_EQ(result.position, packed.size());
}

TEST(SSCompressDecode, ZeroLengthReadsNothing) {
  const std::string packed = Pack("abc");
  EXPECT_EQ(Decode(packed, 0).position, 0u);
  EXPECT_TRUE(Decode(packed, 0).ok);
  EXPECT_TRUE(SkipFrom(packed, 0).ok);
  EXPECT_EQ(SkipFrom(packed, 0).position, 0u);
}

// One block with the report expected from each reader, since the two need not agree on the same
// bytes.
struct DamageCase {
  const char* name;
  std::string packed;
  int32_t length;
  const char* decodeError;
  const char* skipError;  // nullptr: Skip succeeds
};

class SSCompressDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(SSCompressDamage, FailsWithItsReport) {
  const DamageCase& c = GetParam();
  {
    // This recorder lives only for the Decode run, so its report cannot appear in the list checked
    // for Skip. Comparing whole lists also requires that there is exactly one report.
    RecordingFrameFunctions recorder;
    EXPECT_FALSE(Decode(c.packed, c.length).ok);
    EXPECT_EQ(recorder.Texts(Slot::ErrF), std::vector<std::string>{c.decodeError});
  }
  RecordingFrameFunctions recorder;
  EXPECT_EQ(SkipFrom(c.packed, c.length).ok, c.skipError == nullptr);
  if (c.skipError != nullptr) {
    EXPECT_EQ(recorder.Texts(Slot::ErrF), std::vector<std::string>{c.skipError});
  } else {
    EXPECT_TRUE(recorder.Texts(Slot::ErrF).empty());
  }
}

// Eight bytes: the flag byte, three literals and the four of the sum. The table cuts it after 2
// bytes (inside the literals), after 4 (before the sum) and after 6 (inside the sum).
const std::string kAbc = Pack("abc");
// "ab" then a three-byte reference where one byte is owed; its sum counts all
// five bytes, as Skip takes the reference whole.
const std::string kOverlong = WithChecksum(std::string("\x03"
                                                       "ab\x02\x00",
                                                       5),
                                           static_cast<uint32_t>(3 * 'a' + 2 * 'b'));

// "ChangedChecksum" raises the sum's low byte from 0x26 to 0x27 and leaves the data alone. For the
// last case only one more byte is owed after "ab" but the reference gives three: Decode reports an
// overflow, while Skip has no buffer to overrun and succeeds.
INSTANTIATE_TEST_SUITE_P(
    Blocks, SSCompressDamage,
    ::testing::Values(
        DamageCase{"NoFlagByte", "", 3, "LZW: stream read failed", "LZW: stream read failed"},
        DamageCase{"EndsInsideLiterals", kAbc.substr(0, 2), 3, "LZW: stream read failed",
                   "LZW: stream read failed"},
        DamageCase{"EndsInsideReference", std::string("\x00\x01", 2), 3, "LZW: stream read failed",
                   "LZW: stream read failed"},
        DamageCase{"EndsBeforeChecksum", kAbc.substr(0, 4), 3, "LZW: end of stream",
                   "LZW: end of stream"},
        DamageCase{"EndsInsideChecksum", kAbc.substr(0, 6), 3, "LZW: end of stream",
                   "LZW: end of stream"},
        DamageCase{"ChangedChecksum", kAbc.substr(0, 4) + std::string("\x27\x01\x00\x00", 4), 3,
                   "Checksum", "Checksum"},
        DamageCase{"ReferenceBeyondTheLength", kOverlong, 3, "LZW overflow", nullptr}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST(SSCompressDecode, AFailedBlockKeepsWhatWasUnpacked) {
  RecordingFrameFunctions recorder;
  const DecodeResult result = Decode(kOverlong, 3);
  EXPECT_FALSE(result.ok);
  // Only the two literals are checked; what the third byte holds after the overflow is left open.
  EXPECT_EQ(result.output.substr(0, 2), "ab");
}

struct RoundTrip {
  SampleKind kind;
  size_t size;
};

class SSCompressRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(SSCompressRoundTrip, DecodeRestoresTheInputAndSkipStopsAtTheSamePlace) {
  const std::string input = SampleBytes(GetParam().kind, GetParam().size);
  const int32_t length = static_cast<int32_t>(input.size());
  // A trailing field shows where each reader stopped.
  const std::string packed = Pack(input);
  // Both readers have to stop right before these bytes, the sum included. For empty input the
  // block is empty too, and the expected position is 0.
  const std::string stream = packed + "TAIL";

  const DecodeResult decoded = Decode(stream, length);
  ASSERT_TRUE(decoded.ok);
  EXPECT_TRUE(decoded.output == input);
  EXPECT_EQ(decoded.position, packed.size());

  const DecodeResult skipped = SkipFrom(stream, length);
  EXPECT_TRUE(skipped.ok);
  EXPECT_EQ(skipped.position, packed.size());

  // The same block read through pieces shorter than a group, and through
  // pieces that hold a few whole groups with one split at each end.
  for (const int pieceSize : {7, 61}) {
    SCOPED_TRACE(pieceSize);
    // A full group of eight references takes 1 + 8 * 2 = 17 bytes. Pieces of 7 therefore split
    // such a group more than once, while 61 bytes have room for three of them and a part of
    // another.
    vorn::test::PiecedStream pieces(stream, pieceSize);
    const DecodeResult pieced = DecodeFrom(pieces, length);
    EXPECT_TRUE(pieced.ok);
    EXPECT_TRUE(pieced.output == input);
    // The bytes of "TAIL" are 54 41 49 4C, read as an integer with the low byte first.
    EXPECT_EQ(pieces.ReadInt32(), 0x4C494154);
  }
}

std::vector<RoundTrip> RoundTrips() {
  std::vector<RoundTrip> cases;
  for (SampleKind kind : {SampleKind::Random, SampleKind::Runs, SampleKind::Text}) {
    // 17 and 18 sit at the longest reference, and 4095 to 4097 straddle 4096. With three kinds of
    // data the eight sizes make 24 cases.
    for (size_t size : {0u, 1u, 17u, 18u, 4095u, 4096u, 4097u, 70001u})
      cases.push_back({kind, size});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Inputs, SSCompressRoundTrip, ::testing::ValuesIn(RoundTrips()),
                         [](const ::testing::TestParamInfo<RoundTrip>& info) {
                           return std::string(SampleKindName(info.param.kind)) + "_" +
                                  std::to_string(info.param.size);
                         });

TEST(SSCompressRoundTrip, SpacesAndRepeatsAcrossTheRingEdge) {
  // Spaces match the pre-filled ring, and a pattern repeated 4,000 bytes later
  // is found near the end of the window.
  std::string input = std::string(40, ' ') + SampleBytes(SampleKind::Random, 4000, 7);
  // Offset 40 is where the noise starts, after the 40 spaces. Its first 300 bytes are appended at
  // offset 4040, which puts the repeat exactly 4,000 bytes behind its source.
  input += input.substr(40, 300) + std::string(30, ' ');
  const std::string packed = Pack(input);
  // Noise costs one flag bit per byte; the spaces and the repeat save more.
  EXPECT_LT(packed.size(), 4000 + 4000 / 8 + 100);
  EXPECT_TRUE(Decode(packed, static_cast<int32_t>(input.size())).output == input);
}

// The first input differs in kind and length from the second, so leftovers in the coder's state
// would show. The second block goes to its own stream and has to equal, byte for byte, what a new
// coder writes.
TEST(SSCompressEncode, ACoderCanBeReused) {
  auto coder = std::make_unique<SSCompress>();
  const std::string first = SampleBytes(SampleKind::Text, 5000, 3);
  QOStrStream scratch;
  coder->EncodeBuffer(scratch, first.data(), static_cast<int32_t>(first.size()));
  const std::string second = SampleBytes(SampleKind::Runs, 3000, 4);
  QOStrStream out;
  coder->EncodeBuffer(out, second.data(), static_cast<int32_t>(second.size()));
  const std::string packed(out.GetData(), out.GetTotal());
  EXPECT_EQ(packed, Pack(second));
}

}  // namespace
