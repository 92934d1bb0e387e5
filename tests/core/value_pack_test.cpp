/*
 * Pins the byte format that ValuePackWriter produces and ValuePackReader takes apart, and the
 * growth, ownership and seeking of the ValuePackBuffer that can lie beneath them. Values follow
 * one another without names, so a reader has to ask for them in the order they were written. The
 * tests separate two kinds of bad input: a code of another type gives a neutral value and is no
 * failure, while data that ends too early gives a neutral value and sets Failed(). Expected bytes
 * are written out in full, so a change of format shows up even when writer and reader still agree
 * with each other.
 */
#include "core/value_pack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Runs the callback on a fresh writer and copies the bytes out before that writer is destroyed on
// return. A failed write is reported but does not stop the test.
Bytes Written(const std::function<void(ValuePackWriter&)>& write) {
  ValuePackWriter writer;
  write(writer);
  EXPECT_FALSE(writer.Failed());
  return Bytes(writer.Data(), writer.Data() + writer.Size());
}

// Takes head by value so that a braced code and length can be passed and extended. The tail adds
// its characters only, with no terminating zero.
Bytes Concat(Bytes head, const std::string& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// One value with its exact encoding. readsBack is null for container headers: they stand here
// without elements, and the reader rejects a count larger than the number of bytes left.
struct EncodingCase {
  const char* what;
  std::function<void(ValuePackWriter&)> write;
  Bytes bytes;
  // Reads the value back and says whether it is the one written.
  std::function<bool(ValuePackReader&)> readsBack;
};

// The rows sit on both sides of each change of code. For example, -32 fits in the code byte and
// -33 needs one more; 127 is a single byte, but 128 is already past a signed 8-bit payload and
// takes two. Payloads are little-endian, so 32768 is stored as 00 80 00 00 after its code.
TEST(ValuePackEncodingTest, EveryValueTakesItsShortestCodeAndReadsBack) {
  // The lengths pick three string forms: 31 still fits in the code byte, 32 needs one length byte,
  // and 300 needs two, 2C 01, which is 0x012C.
  const std::string s31(31, 'a');
  const std::string s32(32, 'b');
  const std::string s300(300, 'c');
  // Some lambdas hold references to the three strings above, so those must be declared before the
  // table and outlive it.
  const std::vector<EncodingCase> cases = {
      {"0", [](auto& w) { w.WriteInt(0); }, {0x00}, [](auto& r) { return r.ReadInt() == 0; }},
      {"127", [](auto& w) { w.WriteInt(127); }, {0x7F}, [](auto& r) { return r.ReadInt() == 127; }},
      {"-1", [](auto& w) { w.WriteInt(-1); }, {0xFF}, [](auto& r) { return r.ReadInt() == -1; }},
      {"-32", [](auto& w) { w.WriteInt(-32); }, {0xE0}, [](auto& r) { return r.ReadInt() == -32; }},
      {"-33", [](auto& w) { w.WriteInt(-33); }, {0xD0, 0xDF},
       [](auto& r) { return r.ReadInt() == -33; }},
      {"-128", [](auto& w) { w.WriteInt(-128); }, {0xD0, 0x80},
       [](auto& r) { return r.ReadInt() == -128; }},
      {"128", [](auto& w) { w.WriteInt(128); }, {0xD1, 0x80, 0x00},
       [](auto& r) { return r.ReadInt() == 128; }},
      {"-32768", [](auto& w) { w.WriteInt(-32768); }, {0xD1, 0x00, 0x80},
       [](auto& r) { return r.ReadInt() == -32768; }},
      {"32768", [](auto& w) { w.WriteInt(32768); }, {0xD2, 0x00, 0x80, 0x00, 0x00},
       [](auto& r) { return r.ReadInt() == 32768; }},
      {"int min", [](auto& w) { w.WriteInt(INT32_MIN); }, {0xD2, 0x00, 0x00, 0x00, 0x80},
       [](auto& r) { return r.ReadInt() == INT32_MIN; }},
      {"true", [](auto& w) { w.WriteBool(true); }, {0xC3}, [](auto& r) { return r.ReadBool(); }},
      {"false", [](auto& w) { w.WriteBool(false); }, {0xC2},
       [](auto& r) { return !r.ReadBool(); }},
      {"1.0 as a unit float", [](auto& w) { w.WriteFloat(1.0f); }, {0xC9, 0xFF, 0xFF},
       [](auto& r) { return r.ReadFloat() == 1.0f; }},
      {"-1.0", [](auto& w) { w.WriteFloat(-1.0f); }, {0xC8, 0x00, 0x00},
       [](auto& r) { return r.ReadFloat() == -1.0f; }},
      {"0.0", [](auto& w) { w.WriteFloat(0.0f); }, {0xC7},
       [](auto& r) { return r.ReadFloat() == 0.0f; }},
      {"1.5 raw", [](auto& w) { w.WriteFloat(1.5f); }, {0xCA, 0x00, 0x00, 0xC0, 0x3F},
       [](auto& r) { return r.ReadFloat() == 1.5f; }},
      {"31-byte string", [&](auto& w) { w.WriteString(s31); }, Concat({0xBF}, s31),
       [&](auto& r) { return r.ReadString() == s31; }},
      {"32-byte string", [&](auto& w) { w.WriteString(s32); }, Concat({0xD4, 0x20}, s32),
       [&](auto& r) { return r.ReadString() == s32; }},
      {"300-byte string", [&](auto& w) { w.WriteString(s300); }, Concat({0xD5, 0x2C, 0x01}, s300),
       [&](auto& r) { return r.ReadString() == s300; }},
      {"empty string", [](auto& w) { w.WriteString(""); }, {0xA0},
       [](auto& r) { return r.ReadString().empty() && !r.Failed(); }},
      {"container of 31", [](auto& w) { w.WriteContainerHeader(31); }, {0x9F}, nullptr},
      {"container of 32", [](auto& w) { w.WriteContainerHeader(32); }, {0xD7, 0x20}, nullptr},
      {"container of 256", [](auto& w) { w.WriteContainerHeader(256); }, {0xD8, 0x00, 0x01},
       nullptr},
      {"container of 65536", [](auto& w) { w.WriteContainerHeader(65536); },
       {0xD9, 0x00, 0x00, 0x01, 0x00}, nullptr},
      {"unit vector (0, 0, -1)", [](auto& w) { w.WritePackedVector({0.0f, 0.0f, -1.0f}); }, {0x64},
       [](auto& r) {
         const Vector3 v = r.ReadPackedVector();
         // Exact comparison is right here: the single code byte carries the whole vector, and no
         // component is rounded.
         return v.x == 0.0f && v.y == 0.0f && v.z == -1.0f;
       }},
      {"unit vector (0.6, 0.8, 0)", [](auto& w) { w.WritePackedVector({0.6f, 0.8f, 0.0f}); },
       {0x43, 0x99, 0x99},
       [](auto& r) {
         const Vector3 v = r.ReadPackedVector();
         // Only x is stored, as 16 bits: 0x9999 is 39321, and 39321 / 65535 is 0.6. One step is
         // about 1.5e-5, hence the tolerance. The reader derives y from the unit length, so the
         // test repeats the formula and expects the identical float.
         return std::fabs(v.x - 0.6f) < 2e-5f && v.y == std::sqrt(1.0f - v.x * v.x) && v.z == 0;
       }},
      {"raw string", [](auto& w) { w.WriteRawString("abc"); }, {0x03, 0, 0, 0, 'a', 'b', 'c'},
       [](auto& r) { return r.ReadRawString() == "abc"; }},
      {"raw int", [](auto& w) { w.WriteRawInt32(-2); }, {0xFE, 0xFF, 0xFF, 0xFF},
       [](auto& r) {
         int32_t v = 0;
         // Raw reads return success and deliver the value through the argument; both are checked.
         return r.ReadRawInt32(v) && v == -2;
       }},
  };
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes bytes = Written(c.write);
    EXPECT_EQ(bytes, c.bytes);
    ValuePackReader reader(bytes.data(), bytes.size());
    if (c.readsBack) {
      EXPECT_TRUE(c.readsBack(reader));
      // Nothing may be left over, which catches a reader that gets the right value but stops short
      // of the payload's end.
      EXPECT_EQ(reader.Remaining(), 0u);
      EXPECT_FALSE(reader.Failed());
    }
  }
}

// A container has no end mark. The outer count of 2 covers the inner container and the string "x",
// and the inner count of 1 covers the 5; the caller must keep track of this nesting itself.
TEST(ValuePackEncodingTest, ContainerHeadersOnlyAnnounceTheirCount) {
  ValuePackWriter writer;
  writer.WriteContainerHeader(2);
  writer.WriteContainerHeader(1);
  writer.WriteInt(5);
  writer.WriteString("x");
  ValuePackReader reader(writer.Data(), writer.Size());
  const ValuePackValue outer = reader.ReadValue();
  EXPECT_EQ(outer.kind, ValuePackValue::kContainerHeader);
  EXPECT_EQ(outer.unsignedValue, 2u);
  const ValuePackValue inner = reader.ReadValue();
  EXPECT_EQ(inner.kind, ValuePackValue::kContainerHeader);
  EXPECT_EQ(inner.unsignedValue, 1u);
  EXPECT_EQ(reader.ReadInt(), 5);
  const ValuePackValue text = reader.ReadValue();
  EXPECT_EQ(text.kind, ValuePackValue::kStringHeader);
  EXPECT_EQ(text.unsignedValue, 1u);
  // ReadValue took only the string's code and length. The characters are still in the stream and
  // must be fetched before the next value can be read.
  EXPECT_EQ(reader.ReadBytesAsString(1), "x");
  EXPECT_FALSE(reader.Failed());
}

TEST(ValuePackEncodingTest, RandomValuesOfEveryWriterReadBack) {
  // The fixed seed makes a failing round repeatable with the same standard library.
  std::mt19937 random(20261227);
  std::uniform_int_distribution<int32_t> anyInt(INT32_MIN, INT32_MAX);
  // Reaches past the 16-bit limits, so that shorter and longer integer codes both occur.
  std::uniform_int_distribution<int32_t> smallInt(-40000, 40000);
  std::uniform_real_distribution<float> unitRange(-1.0f, 1.0f);
  std::uniform_real_distribution<float> wide(-1e6f, 1e6f);
  std::uniform_int_distribution<int> length(0, 70000);
  std::uniform_int_distribution<int> letter('a', 'z');

  for (int round = 0; round < 200; ++round) {
    const int32_t i1 = anyInt(random);
    const int32_t i2 = smallInt(random);
    const float f1 = unitRange(random);
    const float f2 = wide(random);
    const float q = unitRange(random) * 50.0f;
    // The shift spreads the lengths over all sizes: up to 70000, beyond a 16-bit length, when it
    // is 0, and at most 34 when it is 11.
    std::string text(static_cast<size_t>(length(random) >> (round % 12)), ' ');
    for (char& ch : text) ch = static_cast<char>(letter(random));
    // A container's elements follow it, one byte each at least.
    const uint32_t count = static_cast<uint32_t>(anyInt(random)) >> (14 + round % 18);
    Vector3 unit(unitRange(random), unitRange(random), unitRange(random));
    const float norm = std::sqrt(unit.x * unit.x + unit.y * unit.y + unit.z * unit.z);
    // Scaled to length 1, because the short vector form is used for unit vectors only.
    unit = unit * (1.0f / norm);
    const Vector3 plain(wide(random), 0.0f, wide(random));

    ValuePackWriter writer;
    writer.WriteInt(i1);
    writer.WriteInt(i2);
    writer.WriteFloat(f1);
    writer.WriteFloat(f2);
    writer.WriteBool(round % 2 == 0);
    writer.WriteString(text);
    writer.WriteRawString(text);
    // The range is not stored with the value. The reader below has to pass the same -50 and 50, or
    // it gets another number.
    writer.WriteQuantized16(q, -50.0f, 50.0f);
    writer.WritePackedVector(unit);
    writer.WritePackedVector(plain);
    writer.WriteRawFloat(f2);
    writer.WriteContainerHeader(count);
    // The shift above is 14 to 31, so count runs from 0 to at most 262143. Each 0x01 byte is a
    // complete integer.
    const std::vector<uint8_t> elements(count, 0x01);
    // The elements go straight into the writer's buffer. Without them the reader would refuse the
    // header. For a count of 0 the data pointer may be null, and Put must still succeed.
    ASSERT_TRUE(writer.Buffer().Put(elements.data(), elements.size()));
    ASSERT_FALSE(writer.Failed());

    ValuePackReader reader(writer.Data(), writer.Size());
    SCOPED_TRACE(round);
    EXPECT_EQ(reader.ReadInt(), i1);
    EXPECT_EQ(reader.ReadInt(), i2);
    // f1 lies within -1 to 1 and is stored in 16 bits, so it may be off by a step of 2 / 65535. f2
    // comes from the wide range and is kept as a raw float, so it must match exactly.
    EXPECT_NEAR(reader.ReadFloat(), f1, 2.0f / 65535.0f);
    EXPECT_EQ(reader.ReadFloat(), f2);
    EXPECT_EQ(reader.ReadBool(), round % 2 == 0);
    EXPECT_EQ(reader.ReadString(), text);
    EXPECT_EQ(reader.ReadRawString(), text);
    EXPECT_NEAR(reader.ReadQuantized16(-50.0f, 50.0f), q, 100.0f / 65535.0f);
    const Vector3 unitBack = reader.ReadPackedVector();
    // The tolerance is wide because one component is rebuilt from the other two. Near zero the
    // square root magnifies their rounding: an error of 4e-5 in the squares becomes about 0.006 in
    // the component.
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(unitBack[axis], unit[axis], 0.02f) << axis;
    const Vector3 plainBack = reader.ReadPackedVector();
    EXPECT_EQ(plainBack.x, plain.x);
    EXPECT_EQ(plainBack.y, 0.0f);
    EXPECT_EQ(plainBack.z, plain.z);
    float raw = 0.0f;
    EXPECT_TRUE(reader.ReadRawFloat(raw));
    EXPECT_EQ(raw, f2);
    const ValuePackValue header = reader.ReadValue();
    EXPECT_EQ(header.kind, ValuePackValue::kContainerHeader);
    EXPECT_EQ(header.unsignedValue, count);
    // Reading the header consumes none of the elements.
    EXPECT_EQ(reader.Remaining(), count);
    EXPECT_FALSE(reader.Failed());
  }
}

TEST(ValuePackEncodingTest, UnitVectorsKeepTheirSignsAndImpliedComponent) {
  struct Case {
    Vector3 vector;
    size_t bytes;
  };
  // The sizes follow from the form. A unit vector takes one code byte plus two bytes for each
  // non-zero component except one, which is implied: 1, 3 or 5 bytes. Other vectors take four
  // bytes for each non-zero component, so (2, 0, -3) needs 1 + 8 = 9. (0.5, 0.5, 0.5) has length
  // 0.87, is no unit vector and needs 13.
  const Case cases[] = {
      {{-1.0f, 0.0f, 0.0f}, 1},        {{0.0f, 1.0f, 0.0f}, 1},
      {{0.0f, -0.6f, -0.8f}, 3},       {{-0.8f, 0.0f, 0.6f}, 3},
      {{0.48f, -0.6f, -0.64f}, 5},     {{-0.6f, 0.64f, 0.48f}, 5},
      {{0.0f, 0.0f, 0.0f}, 1},         {{2.0f, 0.0f, -3.0f}, 9},
      {{0.5f, 0.5f, 0.5f}, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.vector.x << "," << c.vector.y << "," << c.vector.z);
    const Bytes bytes = Written([&](auto& w) { w.WritePackedVector(c.vector); });
    EXPECT_EQ(bytes.size(), c.bytes);
    ValuePackReader reader(bytes.data(), bytes.size());
    const Vector3 back = reader.ReadPackedVector();
    // Tighter than in the random test, since no implied component here is close to zero: where one
    // is rebuilt, it is at least 0.48 in size.
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(back[axis], c.vector[axis], 1e-4f) << axis;
    EXPECT_FALSE(reader.Failed());
  }
}

// Each row puts 0x07 behind the code, and reading 7 afterwards proves that one byte was consumed.
// This holds even where the code announces a payload: after a 64-bit code or a string header is
// read as an int, the next read starts inside that payload.
TEST(ValuePackReaderTest, OtherCodesGiveTheNeutralValueAndConsumeOnlyTheCode) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::function<bool(ValuePackReader&)> neutral;
  };
  const std::vector<Case> cases = {
      {"int from true", {0xC3, 0x07}, [](auto& r) { return r.ReadInt() == 0; }},
      {"int from a string header", {0xA1, 0x07}, [](auto& r) { return r.ReadInt() == 0; }},
      {"int from a 64-bit code", {0xD3, 0x07}, [](auto& r) { return r.ReadInt() == 0; }},
      {"float from the zero code", {0xC7, 0x07}, [](auto& r) { return r.ReadFloat() == 0.0f; }},
      {"float from an int", {0x05, 0x07}, [](auto& r) { return r.ReadFloat() == 0.0f; }},
      {"bool from false", {0xC2, 0x07}, [](auto& r) { return !r.ReadBool(); }},
      {"bool from an int 1", {0x01, 0x07}, [](auto& r) { return !r.ReadBool(); }},
      {"string from an int", {0x05, 0x07}, [](auto& r) { return r.ReadString().empty(); }},
      {"string pointer from nil", {0xC0, 0x07}, [](auto& r) { return !r.ReadStringPtr(); }},
      {"unassigned code", {0xC1, 0x07},
       [](auto& r) { return r.ReadValue().kind == ValuePackValue::kNone; }},
      {"unassigned code 0xDF", {0xDF, 0x07},
       [](auto& r) { return r.ReadValue().kind == ValuePackValue::kNone; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ValuePackReader reader(c.bytes.data(), c.bytes.size());
    EXPECT_TRUE(c.neutral(reader));
    // A mismatch leaves Failed() false, so a caller can't tell a stored 0 from a value of another
    // type this way.
    EXPECT_FALSE(reader.Failed());
    EXPECT_EQ(reader.ReadInt(), 7);
  }
}

TEST(ValuePackReaderTest, CodesOnlyReadAreRecognised) {
  // The values are chosen to expose sign and byte order: 0xFE must stay 254 and not become -2, 34
  // 12 must give 0x1234, and the unsigned 64-bit value has both its lowest and its highest bit
  // set.
  const Bytes bytes = {0xC0, 0xCC, 0xFE, 0xCD, 0x34, 0x12, 0xCF, 1, 0, 0, 0, 0, 0, 0, 0x80,
                       0xD3, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                       0xCB, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
  ValuePackReader reader(bytes.data(), bytes.size());
  EXPECT_EQ(reader.ReadValue().kind, ValuePackValue::kNil);
  // The kind decides which member holds the result: unsignedValue, signedValue or doubleValue.
  ValuePackValue v = reader.ReadValue();
  EXPECT_EQ(v.kind, ValuePackValue::kUnsigned);
  EXPECT_EQ(v.unsignedValue, 0xFEu);
  v = reader.ReadValue();
  EXPECT_EQ(v.kind, ValuePackValue::kUnsigned);
  EXPECT_EQ(v.unsignedValue, 0x1234u);
  v = reader.ReadValue();
  EXPECT_EQ(v.kind, ValuePackValue::kUnsigned64);
  EXPECT_EQ(v.unsignedValue, 0x8000000000000001u);
  v = reader.ReadValue();
  EXPECT_EQ(v.kind, ValuePackValue::kInt64);
  EXPECT_EQ(v.signedValue, -2);
  v = reader.ReadValue();
  EXPECT_EQ(v.kind, ValuePackValue::kDouble);
  EXPECT_EQ(v.doubleValue, 1.5);
  EXPECT_FALSE(reader.Failed());
}

TEST(ValuePackReaderTest, ReadsPastTheEndFailAndAnswerNeutralValues) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::function<bool(ValuePackReader&)> neutral;
  };
  // The huge lengths stand before one byte or none, so they have to be refused by comparison with
  // the bytes left. The container 0x83 announces three elements over a single byte and fails too,
  // as an element takes at least one byte.
  const std::vector<Case> cases = {
      {"empty int", {}, [](auto& r) { return r.ReadInt() == 0; }},
      {"empty bool", {}, [](auto& r) { return !r.ReadBool(); }},
      {"cut 32-bit int", {0xD2, 1, 2}, [](auto& r) { return r.ReadInt() == 0; }},
      {"cut quantized float", {0xC9, 1}, [](auto& r) { return r.ReadFloat() == 0.0f; }},
      {"cut raw float", {0xCA, 1, 2, 3}, [](auto& r) { return r.ReadFloat() == 0.0f; }},
      {"string longer than the data", {0xA5, 'a', 'b'},
       [](auto& r) { return r.ReadString().empty(); }},
      {"huge string length", {0xD6, 0xFF, 0xFF, 0xFF, 0x7F, 'a'},
       [](auto& r) { return r.ReadString().empty(); }},
      {"huge string length as a pointer", {0xD6, 0xFF, 0xFF, 0xFF, 0xFF},
       [](auto& r) { return !r.ReadStringPtr(); }},
      {"huge container count", {0xD9, 0xFF, 0xFF, 0xFF, 0xFF, 0x01},
       [](auto& r) { return r.ReadValue().kind == ValuePackValue::kNone; }},
      {"short container count past the data", {0x83, 0x01},
       [](auto& r) { return r.ReadValue().kind == ValuePackValue::kNone; }},
      {"negative raw string length", {0xFF, 0xFF, 0xFF, 0xFF, 'a'},
       [](auto& r) { return r.ReadRawString().empty(); }},
      {"raw string past the data", {0x09, 0, 0, 0, 'a'},
       [](auto& r) { return r.ReadRawString().empty(); }},
      {"cut unit vector", {0x47, 0x10, 0x10, 0x10},
       [](auto& r) {
         const Vector3 v = r.ReadPackedVector();
         // The first 16-bit component is complete and only the second is cut, yet the whole vector
         // must come back as zero.
         return v.x == 0 && v.y == 0 && v.z == 0;
       }},
      {"cut plain vector", {0x05, 0, 0, 0x80, 0x3F, 0, 0},
       [](auto& r) {
         const Vector3 v = r.ReadPackedVector();
         // x is present in full as 1.0 (00 00 80 3F) and the next float is cut. A partly read
         // vector must not get out, so x is expected to be 0 as well.
         return v.x == 0 && v.y == 0 && v.z == 0;
       }},
      {"bytes past the data", {1, 2}, [](auto& r) { return r.ReadBytesAsString(3).empty(); }},
      {"cut 64-bit value", {0xCF, 1, 2, 3, 4, 5, 6, 7},
       [](auto& r) { return r.ReadValue().kind == ValuePackValue::kNone; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // For the empty rows data() may be null with size 0, which the reader has to accept.
    ValuePackReader reader(c.bytes.data(), c.bytes.size());
    EXPECT_TRUE(c.neutral(reader));
    EXPECT_TRUE(reader.Failed());
  }
}

TEST(ValuePackReaderTest, BoundedStringReadKeepsThePositionWhenItFails) {
  const Bytes bytes = Written([](auto& w) { w.WriteString("hello"); });
  // The text needs six bytes with its terminator, one more than fits. The 'x' is a marker that
  // shows whether a refused read touched the buffer.
  char small[5] = {'x', 0};
  ValuePackReader reader(bytes.data(), bytes.size());
  EXPECT_FALSE(reader.ReadString(small, sizeof(small)));
  EXPECT_EQ(small[0], 'x');
  EXPECT_EQ(reader.Position(), 0u);
  char enough[6];
  // Works as a retry because the refused read left the position at the string's code byte.
  EXPECT_TRUE(reader.ReadString(enough, sizeof(enough)));
  EXPECT_STREQ(enough, "hello");
}

TEST(ValuePackBufferTest, WritesGrowADoublingBufferAndFailPastAFixedOne) {
  ValuePackBuffer growing;
  growing.Init(2);
  ValuePackWriter intoGrowing(growing);
  // Each of these numbers takes a code and four bytes, so 100 of them make the 500 bytes expected
  // below, far beyond the initial 2.
  for (int i = 0; i < 100; ++i) intoGrowing.WriteInt(100000 + i);
  EXPECT_FALSE(intoGrowing.Failed());
  EXPECT_EQ(growing.Size(), 500);
  EXPECT_GE(growing.Capacity(), 500);
  ValuePackReader back(growing.Data(), static_cast<size_t>(growing.Size()));
  for (int i = 0; i < 100; ++i) EXPECT_EQ(back.ReadInt(), 100000 + i);

  ValuePackBuffer fixed;
  fixed.Init(6, ValuePackGrowth::kFixed);
  ValuePackWriter intoFixed(fixed);
  intoFixed.WriteInt(100000);
  EXPECT_FALSE(intoFixed.Failed());
  intoFixed.WriteInt(100001);
  EXPECT_TRUE(intoFixed.Failed());
  // The second number needs five bytes and one is free. Not even its code byte may be stored, or
  // the size would be 6.
  EXPECT_EQ(fixed.Size(), 5);
  intoFixed.WriteInt(1);  // a later value that would fit does not hide the gap
  EXPECT_EQ(fixed.Size(), 5);

  uint8_t foreign[3] = {0, 0, 0};
  ValuePackBuffer unowned;
  unowned.AttachUnowned(foreign, 3);
  ValuePackWriter intoUnowned(unowned);
  // Three characters and their code make four bytes, one more than was attached. The buffer must
  // refuse and go on pointing at the caller's array, not move to storage of its own.
  intoUnowned.WriteString("abc");
  EXPECT_TRUE(intoUnowned.Failed());
  EXPECT_EQ(unowned.Data(), foreign);
}

TEST(ValuePackBufferTest, SeekAppendAndShrinkKeepTheBytes) {
  ValuePackBuffer buffer;
  buffer.Init(64);
  ASSERT_TRUE(buffer.Put("abcdef", 6));
  // The second argument is the origin: 0 counts from the start, 1 from the current position and 2
  // from the end. Here 6 - 2 gives 4.
  buffer.Seek(-2, 2);
  EXPECT_EQ(buffer.Position(), 4);
  buffer.Seek(-1, 1);
  EXPECT_EQ(buffer.Position(), 3);
  // An unknown origin leaves the position where it was.
  buffer.Seek(100, 7);
  EXPECT_EQ(buffer.Position(), 3);
  // The position is clamped to the 6 bytes written, not to the capacity of 64, and below to 0.
  buffer.Seek(100, 0);
  EXPECT_EQ(buffer.Position(), 6);
  buffer.Seek(-100, 1);
  EXPECT_EQ(buffer.Position(), 0);

  ValuePackBuffer target;
  target.InitEmpty();
  // Copies from offset 2 to the end of the source, wherever the source's own position is. Offsets
  // past the end or below zero are refused and leave the target's four bytes as they are.
  ASSERT_TRUE(target.AppendFrom(buffer, 2));
  EXPECT_FALSE(target.AppendFrom(buffer, 7));
  EXPECT_FALSE(target.AppendFrom(buffer, -1));
  ASSERT_EQ(target.Size(), 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(target.Data()), 4), "cdef");

  buffer.ShrinkToFit();
  EXPECT_EQ(buffer.Capacity(), 6);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.Data()), 6), "abcdef");

  auto bytes = std::make_unique<uint8_t[]>(3);
  bytes[0] = 0x7F;
  ValuePackBuffer attached;
  // Ownership passes to the buffer, and all three bytes count as content at once, ready to be
  // read.
  attached.Attach(std::move(bytes), 3);
  EXPECT_TRUE(attached.Owns());
  EXPECT_EQ(attached.Size(), 3);
  EXPECT_EQ(ValuePackReader(attached).ReadInt(), 0x7F);
}

}  // namespace
