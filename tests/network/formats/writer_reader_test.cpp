// The writer's buffer and the reader's cursor.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_writer.h"
#include "network/formats/network_quantize.h"
#include "tests/network/formats/codec_test_support.h"

namespace {

using vorn::test::Bytes;
using vorn::test::CapturedReports;
using vorn::test::Hex;
using vorn::test::Written;
using M = NetworkCompression;
namespace nq = network_quantize;

// The three expected capacities fit one rule: the size needed plus a step, less one, where the
// step is the larger of 32 and half the old capacity. 41 bytes give 72, since half of 32 is below
// the floor; 141 bytes give 176, since half of 72 is 36.
TEST(Writer, GrowsByTheArrayRule) {
  NetworkMessageWriter writer;
  writer.AppendRaw("a", 1);
  EXPECT_EQ(writer.Capacity(), 1 + 32 - 1);
  Bytes block(40, 0x11);
  writer.AppendRaw(block.data(), 40);  // 41 needed, old capacity 32
  EXPECT_EQ(writer.Capacity(), 41 + 32 - 1);
  Bytes big(100, 0x22);
  writer.AppendRaw(big.data(), 100);  // 141 needed, old capacity 72
  EXPECT_EQ(writer.Capacity(), 141 + 36 - 1);
  EXPECT_EQ(writer.Size(), 141);
  EXPECT_EQ(writer.Data()[0], 'a');
  EXPECT_EQ(writer.Data()[140], 0x22);
}

TEST(Writer, ASenderReserveTakesAKilobyteWithoutGrowing) {
  NetworkMessageWriter writer;
  writer.ReserveCapacity(NetworkMessageWriter::kSenderReserve);
  const uint8_t* const start = writer.Data();
  // The largest 32-bit value takes five bytes at seven bits each, so 200 of them make 1000 bytes
  // and stay under the reserved 1024.
  for (int i = 0; i < 200; ++i) writer.WriteVarUInt(0xFFFFFFFFu);
  EXPECT_EQ(writer.Size(), 1000);
  EXPECT_EQ(writer.Capacity(), 1024);
  // An unchanged start address shows that no write moved the block.
  EXPECT_EQ(writer.Data(), start);
}

TEST(Writer, ABorrowedBufferIsReadButNeverWritten) {
  const uint8_t bytes[] = {1, 2, 3};
  NetworkMessageWriter writer = NetworkMessageWriter::Borrow(bytes, 3);
  EXPECT_EQ(writer.Data(), bytes);
  EXPECT_EQ(writer.Size(), 3);
  CapturedReports reports;
  writer.WriteVarUInt(7);
  EXPECT_EQ(writer.Reserve(2), nullptr);
  EXPECT_EQ(writer.Size(), 3);
  // One error for each refused call, the varint and the reservation.
  EXPECT_EQ(reports.Errors().size(), 2u);
}

TEST(Reader, FixedWidthReadsAtTheEndFailInPlace) {
  const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7};
  NetworkMessageReader reader(bytes, 7);
  // Three bytes are left, too few for each fixed-width read below, the narrowest of which takes
  // four.
  ASSERT_NE(reader.Skip(4), nullptr);
  int32_t i;
  int64_t l;
  float f;
  Vector3 v;
  Matrix3 m;
  NetworkBlock16 block;
  EXPECT_FALSE(reader.ReadInt(i, M::None));
  EXPECT_FALSE(reader.ReadInt64(l, M::None));
  EXPECT_FALSE(reader.ReadFloat(f, M::None));
  EXPECT_FALSE(reader.ReadVector(v, M::WorldPosition));
  EXPECT_FALSE(reader.ReadMatrix(m, M::Orientation));
  EXPECT_FALSE(reader.ReadBlock16(block, M::None));
  EXPECT_EQ(reader.Skip(4), nullptr);
  // A failed read consumes nothing, so the two-byte Fixed8 read that follows still fits and ends
  // at 6 of 7.
  EXPECT_EQ(reader.Position(), 4);
  EXPECT_TRUE(reader.ReadFloat(f, M::Fixed8));
  EXPECT_EQ(reader.Position(), 6);
}

TEST(Reader, AnOwnCopyOutlivesTheSource) {
  Bytes source = {0x61, 0x00};
  NetworkMessageReader reader = NetworkMessageReader::CopyOf(source.data(), 2);
  // Overwriting the source, rather than freeing it, makes a reader that still pointed there see
  // 0xEE bytes instead of the text.
  source.assign(2, 0xEE);
  RString text;
  ASSERT_TRUE(reader.ReadText(text));
  EXPECT_STREQ(text.CStr(), "a");
}

// Values outside a method's range, infinities and NaN never reach an integer
// conversion unclamped; NaN counts as step 0.
TEST(FloatMethods, OutOfRangeAndNaNAreClampedBeforeConversion) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float value;
    M method;
    Bytes bytes;
  };
  // The varint rows keep the sign in the lowest bit and the magnitude above it: INT_MAX becomes
  // 0xFFFFFFFE, sent low bits first as FE FF FF FF 0F, and -INT_MAX sets the last bit. Fixed8 rows
  // count steps of 1/256 in two little-endian bytes: 200 is 51200 steps, 0xC800, sent as 00 C8.
  const Case cases[] = {
      {nan, M::UnitByte, {0x00}},
      {inf, M::AngleByte, {0xFE}},
      {-inf, M::SignedUnitByte, {0x00}},
      {nan, M::UnitVarInt, {0x00}},                            // step 0 reads as 0.5
      {1e30f, M::UnitVarInt, {0xFE, 0xFF, 0xFF, 0xFF, 0x0F}},  // clamped to INT_MAX
      // -INT_MAX: INT_MIN has no sign-magnitude form (it would read back as
      // 0, a middle value).
      {-1e30f, M::AngleVarInt, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
      {-8454660.0f, M::UnitVarInt, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
      {nan, M::Fixed8, {0x00, 0x00}},
      {1e30f, M::Fixed8, {0x00, 0xFC}},   // low 16 bits of 2^63 - 1024
      {200.0f, M::Fixed8, {0x00, 0xC8}},  // 51200 wraps to -14336
      {-0.5f / 254.0f, M::UnitByte, {0x00}},
      {0.5f / 256.0f, M::Fixed8, {0x00, 0x00}},  // ties round to even
      {1.5f / 256.0f, M::Fixed8, {0x02, 0x00}},
      {2.5f / 256.0f, M::Fixed8, {0x02, 0x00}},
      {-2.5f / 256.0f, M::Fixed8, {0xFE, 0xFF}},
  };
  for (const Case& c : cases) {
    NetworkMessageWriter writer;
    // A value out of range is still written and reported as success; clamping is no failure.
    ASSERT_TRUE(writer.WriteFloat(c.value, c.method));
    EXPECT_EQ(Hex(Written(writer)), Hex(c.bytes))
        << c.value << " method " << static_cast<int>(c.method);
  }
}

TEST(VectorMethods, NaNOnAnyAxisIsTheUndefinedPosition) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(nq::PackWorldPosition({1.0f, nan, 1.0f}), nq::kUndefinedPositionWord);
  EXPECT_EQ(nq::PackWorldPosition({1.0f, 1.0f, nan}), nq::kUndefinedPositionWord);
  EXPECT_EQ(nq::PackUnitDirection({nan, nan, nan}), 0u);
  // An infinite axis takes the widest range and the edge of it.
  const uint32_t word =
      nq::PackWorldPosition({std::numeric_limits<float>::infinity(), 500.0f, 6400.0f});
  EXPECT_EQ(nq::WorldPositionRange(word), 3);
  EXPECT_EQ(word & 0x7FFu, 0x401u);
}

// Rounding loses at most half a step, which is 1/1023 for x and y and a coarser 1/511 for z. Three
// different magnitudes and one negative sign make a field read from another's place miss by far
// more.
TEST(VectorMethods, UnitDirectionReadsEachFieldWhereItIsWritten) {
  const Vector3 sent(0.25f, -0.5f, 0.75f);
  const Vector3 got = nq::UnpackUnitDirection(nq::PackUnitDirection(sent));
  EXPECT_NEAR(got.x, 0.25f, 0.5 / 1023);
  EXPECT_NEAR(got.y, -0.5f, 0.5 / 1023);
  EXPECT_NEAR(got.z, 0.75f, 0.5 / 511);
}

bool IsFinite(const Matrix3& m) {
  for (const float v : m.m) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

TEST(Orientation, ADegenerateUpNeverGivesNaN) {
  struct Case {
    const char* name;
    uint8_t bytes[10];
  };
  // Each row is four little-endian 16-bit fields, where 0x4000 stands for 1, and then two sign
  // bytes for z, that of up before that of direction. The size of z is not sent but follows from
  // unit length: x and y of 0 give z = 1 or -1 by the sign byte.
  const Case cases[] = {
      // up (0, 0, 1) and direction (0, 0, 1): parallel
      {"parallel", {0, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
      // up (0, 0, -1) and direction (0, 0, 1): opposite
      {"opposite", {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 1}},
      // direction straight up (0, 1, 0) and up the same
      {"vertical", {0, 0, 0, 0x40, 0, 0, 0, 0x40, 1, 1}},
      // rows longer than one: x and y at the clamp limit
      {"long rows", {0, 0x40, 0, 0x40, 0, 0x40, 0, 0x40, 1, 1}},
      {"out of range", {0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x80, 0x00, 0x80, 0x05, 0x07}},
  };
  for (const Case& c : cases) {
    const Matrix3 m = nq::UnpackOrientation(c.bytes);
    EXPECT_TRUE(IsFinite(m)) << c.name;
    EXPECT_NEAR(m.Direction().Size(), 1.0f, 1e-5f) << c.name;
    EXPECT_NEAR(m.Up().Size(), 1.0f, 1e-5f) << c.name;
    // Parallel rows leave no part of up across the direction, so normalizing that part would
    // divide by zero; a perpendicular up is still required.
    EXPECT_NEAR(m.Up().Dot(m.Direction()), 0.0f, 1e-5f) << c.name;
  }
}

TEST(Orientation, NaNRowsEncodeAsStepZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Matrix3 m;
  // Column 1 is up and column 2 is direction. The NaN up encodes exactly as (0, 0, 1) would, with
  // its z sign byte positive.
  m.SetColumn(1, {nan, nan, nan});
  m.SetColumn(2, {0.0f, 0.0f, 1.0f});
  uint8_t bytes[10];
  nq::PackOrientation(m, bytes);
  EXPECT_EQ(Hex(Bytes(bytes, bytes + 10)), "00 00 00 00 00 00 00 00 01 01");
}

}  // namespace
