// Byte examples that fix the wire, checked in both directions, and what
// truncated or malformed input does.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "network/formats/network_quantize.h"
#include "network/formats/network_value_codec.h"
#include "tests/network/formats/codec_test_support.h"

namespace {

using vorn::test::Bytes;
using vorn::test::CapturedReports;
using vorn::test::Encode;
using vorn::test::Hex;
using vorn::test::Holder;
using T = NetworkDataType;
using M = NetworkCompression;

// The negated largest finite float. The undefined position row sends it in x alone, with ordinary
// y and z, and all three components come back as this value: one undefined component makes the
// whole position undefined.
constexpr float kUndefined = -3.4028235e38f;

// One row of the table. fill sets the value to send, bytes is the exact wire form, and check runs
// on a second value decoded from those bytes. What check expects may differ from what fill set,
// because some rows clamp or lose data: 1.5 as a unit byte reads back as 1.0.
struct GoldenCase {
  const char* name;
  NetworkDataType type;
  NetworkCompression method;
  std::function<void(NetworkFormatValue&)> fill;
  Bytes bytes;
  // Checks the value decoded from the bytes.
  std::function<void(NetworkFormatValue&)> check;
};

// Column 1 has unit length but column 2 does not. The row that uses this matrix expects ten zero
// bytes and a default Matrix3 back, so one short direction drops the whole orientation, not just
// its own column.
Matrix3 ShortDirectionMatrix() {
  Matrix3 m;
  m.SetColumn(1, {0.0f, 1.0f, 0.0f});
  m.SetColumn(2, {0.3f, 0.0f, 0.3f});  // length 0.42
  return m;
}

// Built on the first call and the same vector afterwards, so an index taken from its size picks
// the same row in both parameterized tests.
const std::vector<GoldenCase>& GoldenCases() {
  // The compact integer rows keep the sign in bit 0 and the magnitude above it: 1 gives 2, -1
  // gives 3, -2 gives 5. The magnitude of INT_MIN is 2^31, which is shifted out of 32 bits; only
  // the sign bit is left, so it is sent as 0x01 and reads as 0. VarUInt sends the bits unchanged
  // and keeps INT_MIN.
  static const std::vector<GoldenCase> cases = {
      {"Integer -1 compact",
       T::Integer,
       M::Compact,
       [](auto& v) { *v.GetInteger() = -1; },
       {0x03},
       [](auto& v) { EXPECT_EQ(*v.GetInteger(), -1); }},
      {"Integer 1 compact",
       T::Integer,
       M::Compact,
       [](auto& v) { *v.GetInteger() = 1; },
       {0x02},
       [](auto& v) { EXPECT_EQ(*v.GetInteger(), 1); }},
      {"Integer -2 compact",
       T::Integer,
       M::Compact,
       [](auto& v) { *v.GetInteger() = -2; },
       {0x05},
       [](auto& v) { EXPECT_EQ(*v.GetInteger(), -2); }},
      {"Integer INT_MIN compact reads as 0",
       T::Integer,
       M::Compact,
       [](auto& v) { *v.GetInteger() = INT_MIN; },
       {0x01},
       [](auto& v) { EXPECT_EQ(*v.GetInteger(), 0); }},
      {"Integer INT_MAX compact",
       T::Integer,
       M::Compact,
       [](auto& v) { *v.GetInteger() = INT_MAX; },
       {0xFE, 0xFF, 0xFF, 0xFF, 0x0F},
       [](auto& v) { EXPECT_EQ(*v.GetInteger(), INT_MAX); }},
      {"Integer 0x80000000 varuint",
       T::Integer,
       M::VarUInt,
       [](auto& v) { *v.GetInteger() = INT_MIN; },
       {0x80, 0x80, 0x80, 0x80, 0x08},
       [](auto& v) { EXPECT_EQ(*v.GetInteger(), INT_MIN); }},
      {"Integer 300 raw",
       T::Integer,
       M::None,
       [](auto& v) { *v.GetInteger() = 300; },
       {0x2C, 0x01, 0x00, 0x00},
       [](auto& v) { EXPECT_EQ(*v.GetInteger(), 300); }},
      {"Int64 -1 varuint",
       T::Int64,
       M::VarUInt,
       [](auto& v) { *v.GetInt64() = -1; },
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01},
       [](auto& v) { EXPECT_EQ(*v.GetInt64(), -1); }},
      {"Time raw",
       T::Time,
       M::Compact,
       [](auto& v) { *v.GetTime() = 0x01020304; },
       {0x04, 0x03, 0x02, 0x01},
       [](auto& v) { EXPECT_EQ(*v.GetTime(), 0x01020304); }},
      {"Float 1.5 unit byte clamps",
       T::Float,
       M::UnitByte,
       [](auto& v) { *v.GetFloat() = 1.5f; },
       {0xFE},
       [](auto& v) { EXPECT_FLOAT_EQ(*v.GetFloat(), 1.0f); }},
      {"Float -0.3 unit byte",
       T::Float,
       M::UnitByte,
       [](auto& v) { *v.GetFloat() = -0.3f; },
       {0x00},
       [](auto& v) { EXPECT_FLOAT_EQ(*v.GetFloat(), 0.0f); }},
      {"Float 1.0 fixed8",
       T::Float,
       M::Fixed8,
       [](auto& v) { *v.GetFloat() = 1.0f; },
       {0x00, 0x01},
       [](auto& v) { EXPECT_FLOAT_EQ(*v.GetFloat(), 1.0f); }},
      {"Float -1.0 fixed8",
       T::Float,
       M::Fixed8,
       [](auto& v) { *v.GetFloat() = -1.0f; },
       {0x00, 0xFF},
       [](auto& v) { EXPECT_FLOAT_EQ(*v.GetFloat(), -1.0f); }},
      {"Float 0.5 unit varint",
       T::Float,
       M::UnitVarInt,
       [](auto& v) { *v.GetFloat() = 0.5f; },
       {0x00},
       [](auto& v) { EXPECT_FLOAT_EQ(*v.GetFloat(), 0.5f); }},
      {"Float 0 signed unit byte",
       T::Float,
       M::SignedUnitByte,
       [](auto& v) { *v.GetFloat() = 0.0f; },
       {0x7F},
       [](auto& v) { EXPECT_FLOAT_EQ(*v.GetFloat(), 0.0f); }},
      {"Vector undefined position",
       T::Vector,
       M::WorldPosition,
       [](auto& v) {
         *v.GetVector() = {kUndefined, 3.0f, 4.0f};
       },
       {0xFF, 0xFF, 0xFF, 0xFF},
       [](auto& v) { EXPECT_EQ(*v.GetVector(), Vector3(kUndefined, kUndefined, kUndefined)); }},
      {"Vector 500 km along x",
       T::Vector,
       M::WorldPosition,
       [](auto& v) {
         *v.GetVector() = {6400.0f + 500000.0f, 500.0f, 6400.0f};
       },
       {0x01, 0x04, 0x00, 0xC0},
       [](auto& v) {
         // The sent offset of 500,000 is 78.125 times 6400, beyond the largest scale of 64, so x
         // is clamped to 6400 + 409,600 = 416,000. The low eleven bits, 0x401, are -1023 as a
         // signed number. The sign is reversed on the wire, as in the unit direction row, where
         // -1.0 is sent as 1023.
         EXPECT_EQ(*v.GetVector(), Vector3(6400.0f + 64.0f * 6400.0f, 500.0f, 6400.0f));
       }},
      {"Vector world centre",
       T::Vector,
       M::WorldPosition,
       [](auto& v) {
         *v.GetVector() = {6400.0f, 500.0f, 6400.0f};
       },
       {0x00, 0x00, 0x00, 0x00},
       [](auto& v) { EXPECT_EQ(*v.GetVector(), Vector3(6400.0f, 500.0f, 6400.0f)); }},
      {"Vector unit direction fields",
       T::Vector,
       M::UnitByte,
       [](auto& v) {
         *v.GetVector() = {-1.0f, 0.0f, 1.0f};
       },
       // x = 1023 in bits 0-10, y = 0, z = -511 (0x201) in bits 22-31
       {0xFF, 0x03, 0x40, 0x80},
       [](auto& v) { EXPECT_EQ(*v.GetVector(), Vector3(-1.0f, 0.0f, 1.0f)); }},
      {"Matrix short direction", T::Matrix, M::Orientation,
       [](auto& v) { *v.GetMatrix() = ShortDirectionMatrix(); }, Bytes(10, 0x00),
       [](auto& v) { EXPECT_EQ(*v.GetMatrix(), Matrix3()); }},
      {"Matrix identity orientation",
       T::Matrix,
       M::Orientation,
       [](auto& v) { v.GetMatrix()->SetIdentity(); },
       {0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01},
       [](auto& v) {
         Matrix3 identity;
         identity.SetIdentity();
         // Compared with operator== and no tolerance: the zeros and ones of an identity must
         // survive the orientation coding exactly, although other rotations come back only
         // approximately.
         EXPECT_EQ(*v.GetMatrix(), identity);
       }},
      {"String blood compact",
       T::String,
       M::Compact,
       [](auto& v) { *v.GetString() = "blood"; },
       {0x01},
       [](auto& v) { EXPECT_STREQ(v.GetString()->CStr(), "blood"); }},
      {"String last frequent id",
       T::String,
       M::Compact,
       [](auto& v) { *v.GetString() = "CombatBoots_Brown"; },
       {0xC0, 0x09},
       [](auto& v) { EXPECT_STREQ(v.GetString()->CStr(), "CombatBoots_Brown"); }},
      {"String other case escapes",
       T::String,
       M::Compact,
       [](auto& v) { *v.GetString() = "Blood"; },
       {0x00, 0x42, 0x6C, 0x6F, 0x6F, 0x64, 0x00},
       [](auto& v) { EXPECT_STREQ(v.GetString()->CStr(), "Blood"); }},
      {"String not in table",
       T::String,
       M::Compact,
       [](auto& v) { *v.GetString() = "abc"; },
       {0x00, 0x61, 0x62, 0x63, 0x00},
       [](auto& v) { EXPECT_STREQ(v.GetString()->CStr(), "abc"); }},
      {"String raw",
       T::String,
       M::None,
       [](auto& v) { *v.GetString() = "abc"; },
       {0x61, 0x62, 0x63, 0x00},
       [](auto& v) { EXPECT_STREQ(v.GetString()->CStr(), "abc"); }},
      {"String null raw",
       T::String,
       M::None,
       [](auto&) {},
       {0x00},
       [](auto& v) { EXPECT_TRUE(v.GetString()->IsNull()); }},
      {"String action name",
       T::String,
       M::ActionNames,
       [](auto& v) { *v.GetString() = "MeleeHammer"; },
       {0x07},
       [](auto& v) { EXPECT_STREQ(v.GetString()->CStr(), "MeleeHammer"); }},
      {"LocalizedString",
       T::LocalizedString,
       M::Compact,
       [](auto& v) {
         // The kind goes out as its own byte, 0x02. The text then takes the same compact form as a
         // String: "health" is in the frequent table and becomes the single number 3. A text
         // outside the table would be sent as a 0 followed by its characters and a terminator.
         v.GetLocalizedString()->kind = 2;
         v.GetLocalizedString()->text = "health";
       },
       {0x02, 0x03},
       [](auto& v) {
         EXPECT_EQ(v.GetLocalizedString()->kind, 2);
         EXPECT_STREQ(v.GetLocalizedString()->text.CStr(), "health");
       }},
      {"Ref",
       T::Ref,
       M::None,
       [](auto& v) {
         *v.GetRef() = {2, 300};
       },
       {0x02, 0xAC, 0x02},
       [](auto& v) {
         // The extra parentheses are needed because the preprocessor does not treat braces as
         // grouping; without them the comma in {2, 300} would split the macro argument. On the
         // wire 300 is 2 * 128 + 44, so it becomes 0xAC (44 with the continuation bit), then 0x02.
         EXPECT_EQ(*v.GetRef(), (NetworkRef{2, 300}));
       }},
      {"BoolArray of 9",
       T::BoolArray,
       M::None,
       [](auto& v) {
         // Nine elements need a second packed byte. After the count, bits fill from the lowest up:
         // elements 0 and 2 give 0x05, and element 8 lands in bit 0 of the next byte, giving 0x01.
         for (const bool b : {true, false, true, false, false, false, false, false, true})
           v.GetBoolArray()->Add(b);
       },
       {0x09, 0x05, 0x01},
       [](auto& v) {
         const auto& a = *v.GetBoolArray();
         // ASSERT_EQ returns from this lambda only, which is enough to keep the indexing below
         // from running on an array of the wrong size.
         ASSERT_EQ(a.Size(), 9);
         EXPECT_TRUE(a[0] && !a[1] && a[2] && !a[3] && a[8]);
       }},
      {"IntArray compact",
       T::IntArray,
       M::Compact,
       [](auto& v) {
         // 64 is the smallest magnitude that needs two bytes in compact form. It doubles to 128,
         // which no longer fits in seven bits and is sent as 0x80 0x01, while -1 still fits in the
         // single byte 0x03.
         v.GetIntArray()->Add(-1);
         v.GetIntArray()->Add(64);
       },
       {0x02, 0x03, 0x80, 0x01},
       [](auto& v) {
         ASSERT_EQ(v.GetIntArray()->Size(), 2);
         EXPECT_EQ((*v.GetIntArray())[0], -1);
         EXPECT_EQ((*v.GetIntArray())[1], 64);
       }},
      {"TransferAmmoInfoArray",
       T::TransferAmmoInfoArray,
       M::None,
       [](auto& v) {
         // The elements have codings of their own, although the array is sent with method None.
         // The count -3 is compact, 3 * 2 + 1 = 7, and the value 1.0 is one byte, 0xFE.
         v.GetTransferAmmoInfoArray()->Add(NetworkTransferAmmoInfo{{}, -3, 1.0f});
       },
       {0x01, 0x07, 0xFE},
       [](auto& v) {
         ASSERT_EQ(v.GetTransferAmmoInfoArray()->Size(), 1);
         EXPECT_EQ((*v.GetTransferAmmoInfoArray())[0].count, -3);
         EXPECT_FLOAT_EQ((*v.GetTransferAmmoInfoArray())[0].value, 1.0f);
       }},
      {"Variables",
       T::Variables,
       M::None,
       [](auto& v) {
         // The wire order is owner (3, 4), number of variables (1), then per variable its name,
         // value length and value bytes. The name goes through the frequent string table even with
         // method None, so "health" is again 0x03.
         v.GetVariables()->owner = {3, 4};
         NetworkVariable variable;
         variable.name = "health";
         variable.value.Add(0xAA);
         v.GetVariables()->variables.Add(variable);
       },
       {0x03, 0x04, 0x01, 0x03, 0x01, 0xAA},
       [](auto& v) {
         const auto& vars = *v.GetVariables();
         EXPECT_EQ(vars.owner, (NetworkRef{3, 4}));
         ASSERT_EQ(vars.variables.Size(), 1);
         EXPECT_STREQ(vars.variables[0].name.CStr(), "health");
         ASSERT_EQ(vars.variables[0].value.Size(), 1);
         EXPECT_EQ(vars.variables[0].value[0], 0xAA);
       }},
  };
  return cases;
}

// The parameter is a row index, so inserting a row in the middle renumbers the tests after it. The
// row's name reaches a failure message only through SCOPED_TRACE.
class GoldenBytes : public ::testing::TestWithParam<size_t> {};

// Encoding and decoding are checked separately against the fixed bytes. A mistake made the same
// way in writer and reader would survive a plain round trip, but not this.
TEST_P(GoldenBytes, EncodesToTheBytesAndDecodesBack) {
  const GoldenCase& c = GoldenCases()[GetParam()];
  SCOPED_TRACE(c.name);
  NetworkFormatValue value = Holder(c.type, c.method);
  c.fill(value);
  EXPECT_EQ(Hex(Encode(value)), Hex(c.bytes));
  // The size is calculated from the value without writing it, and must agree with the bytes. No
  // such claim is made for these two array types.
  if (c.type != T::BoolArray && c.type != T::TransferAmmoInfoArray) {
    EXPECT_EQ(NetworkEncodedSize(c.type, c.method, value.Storage()),
              static_cast<int>(c.bytes.size()));
  }

  // A fresh value, so check sees only what the reader stored and not what fill left in the first
  // one. The ASSERT below keeps check from running after a failed read.
  NetworkFormatValue decoded = Holder(c.type, c.method);
  NetworkMessageReader reader(c.bytes.data(), static_cast<int>(c.bytes.size()));
  ASSERT_TRUE(NetworkReadValue(reader, c.type, c.method, decoded.Storage(), {}));
  EXPECT_EQ(reader.Remaining(), 0);
  c.check(decoded);
}

// Cuts each row at every length from 0 to one byte short. A truncated value has to fail at
// whichever byte is missing, rather than succeed with a partial result.
TEST_P(GoldenBytes, EveryProperPrefixFailsToRead) {
  const GoldenCase& c = GoldenCases()[GetParam()];
  SCOPED_TRACE(c.name);
  // True for every type except these four, including compact integers and strings whose length
  // varies. For those, a failed read must put the reader back at the start of the value; for the
  // four excluded types only the failure itself is checked.
  const bool fixedWidth = c.type != T::BoolArray && c.type != T::IntArray &&
                          c.type != T::Variables && c.type != T::TransferAmmoInfoArray;
  for (size_t length = 0; length < c.bytes.size(); ++length) {
    NetworkFormatValue decoded = Holder(c.type, c.method);
    NetworkMessageReader reader(c.bytes.data(), static_cast<int>(length));
    EXPECT_FALSE(NetworkReadValue(reader, c.type, c.method, decoded.Storage(), {}))
        << "prefix " << length;
    if (fixedWidth) {
      EXPECT_EQ(reader.Position(), 0) << "prefix " << length;
    }
  }
}

// The end of Range is exclusive, so the indexes are exactly the valid rows and a row added to the
// table is run without a change here.
INSTANTIATE_TEST_SUITE_P(Table, GoldenBytes, ::testing::Range<size_t>(0, GoldenCases().size()));

// The wire number is the table index plus one, since 0 means that text follows. The bytes give
// 0x41 + 9 * 128 = 1217, hence index 1216, one past the last index, 1215. The row for the last
// frequent id sends 1216.
TEST(StringIds, OneBeyondTheTableIsRefusedAndReported) {
  CapturedReports reports;
  const Bytes bytes = {0xC1, 0x09};  // 1,217
  NetworkMessageReader reader(bytes.data(), 2);
  // Starts with a text so that the null check below shows that a refused id clears the output
  // instead of leaving the old value.
  RString text("stale");
  EXPECT_FALSE(reader.ReadString(text, M::Compact));
  EXPECT_TRUE(text.IsNull());
  EXPECT_EQ(reader.Position(), 0);
  EXPECT_EQ(reports.Lines(), std::vector<std::string>{"String id out of range 1216 / 1215"});

  const Bytes action = {0x09};  // 9 of 8 action names
  NetworkMessageReader actionReader(action.data(), 1);
  EXPECT_FALSE(actionReader.ReadString(text, M::ActionNames));
  // Contains is used because the recorder still holds the first report. The action table follows
  // the same rule as the frequent one: number 9 is index 8, and the last valid index is 7.
  EXPECT_TRUE(reports.recorder.Contains(vorn::test::Slot::LstF, "String id out of range 8 / 7"));
}

// The first five bytes decode to 0xFFFFFFFF, which is -1 as a signed number. It is treated like 0,
// so the text is read from the bytes after it; an unsigned range check would refuse it as a table
// id instead.
TEST(StringIds, ANumberNegativeAsSigned32BitsMeansTheTextFollows) {
  const Bytes bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 'h', 'i', 0x00};
  NetworkMessageReader reader(bytes.data(), static_cast<int>(bytes.size()));
  RString text;
  ASSERT_TRUE(reader.ReadString(text, M::Compact));
  EXPECT_STREQ(text.CStr(), "hi");
}

// The output is set even though the read fails, so a caller that ignores the result sees true for
// any such byte.
TEST(BoolByte, AboveOneSetsTrueReportsAndFails) {
  CapturedReports reports;
  const Bytes bytes = {0x02};
  NetworkMessageReader reader(bytes.data(), 1);
  bool value = false;
  EXPECT_FALSE(reader.ReadBool(value, M::None));
  EXPECT_TRUE(value);
  EXPECT_EQ(reports.Lines(), std::vector<std::string>{"Received 2, expected bool"});
}

TEST(VarInts, AContinuationPastTheWidestGroupFails) {
  struct Case {
    Bytes bytes;
    bool wide;
    bool ok;
  };
  // Five groups of seven bits cover 32 bits, with four used in the last; ten cover 64, with one
  // used in the last. A continuation bit on that last group fails even when the byte after it is
  // 0x00 and would add nothing. The last two rows simply run out of input.
  const Case cases[] = {
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, false, true},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x8F, 0x00}, false, false},
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, false, false},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, true, true},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x00}, true, false},
      {{0x80}, false, false},
      {{}, true, false},
  };
  for (const Case& c : cases) {
    NetworkMessageReader reader(c.bytes.data(), static_cast<int>(c.bytes.size()));
    uint32_t narrow = 0;
    uint64_t wide = 0;
    const bool ok = c.wide ? reader.ReadVarint64(wide) : reader.ReadVarint(narrow);
    EXPECT_EQ(ok, c.ok) << Hex(c.bytes);
    if (ok) {
      // Both rows that succeed decode to all ones, so one expected value per width is enough. A
      // new passing row with another value would need an expected value of its own.
      EXPECT_EQ(c.wide ? wide : narrow, c.wide ? UINT64_MAX : UINT32_MAX);
    }
  }
}

// Bits that do not fit are dropped without an error, unlike a continuation bit in the same byte.
// Here 0x7F is shifted by 28, and only its low four bits stay within 32, giving 0xF0000000.
TEST(VarInts, FifthByteBitsBeyondThirtyTwoFallOff) {
  const Bytes bytes = {0x80, 0x80, 0x80, 0x80, 0x7F};
  NetworkMessageReader reader(bytes.data(), 5);
  uint32_t value = 0;
  ASSERT_TRUE(reader.ReadVarint(value));
  EXPECT_EQ(value, 0xF0000000u);
}

// The reader must look for the terminator within its own length, and it goes back to the start
// when there is none.
TEST(Strings, TextWithoutTerminatorFails) {
  const Bytes bytes = {'a', 'b'};
  NetworkMessageReader reader(bytes.data(), 2);
  RString text;
  EXPECT_FALSE(reader.ReadText(text));
  EXPECT_EQ(reader.Position(), 0);
}

TEST(Strings, AReaderOverNothingRunsOutBeforeLookingForText) {
  // A reader over no bytes at all, as over an empty buffer's null pointer.
  NetworkMessageReader reader(nullptr, 0);
  RString text;
  EXPECT_FALSE(reader.ReadText(text));
  EXPECT_TRUE(reader.RanOut());
  EXPECT_EQ(reader.Position(), 0);
}

// Reading and writing both succeed without moving a byte, so the fields around such a value still
// line up. Each direction reports the type once, which accounts for the two equal lines.
TEST(Reserved24, HasNoWireFormAndTheMessageGoesOn) {
  CapturedReports reports;
  NetworkFormatValue value = Holder(T::Reserved24, M::None);
  NetworkMessageWriter writer;
  EXPECT_TRUE(NetworkWriteValue(writer, T::Reserved24, M::None, value.Storage()));
  EXPECT_EQ(writer.Size(), 0);
  const Bytes bytes = {0x01};
  NetworkMessageReader reader(bytes.data(), 1);
  EXPECT_TRUE(NetworkReadValue(reader, T::Reserved24, M::None, value.Storage(), {}));
  EXPECT_EQ(reader.Position(), 0);
  EXPECT_EQ(reports.Lines(), (std::vector<std::string>{"Bad data type 24", "Bad data type 24"}));
  // The size calculation does not follow the writer here: it gives 72 for a value that adds
  // nothing to the output.
  EXPECT_EQ(NetworkEncodedSize(T::Reserved24, M::None, value.Storage()), 72);
}

TEST(BadDataTypes, AreRefusedInBothDirections) {
  CapturedReports reports;
  int32_t scratch = 0;
  // 18 to 20 are the message types and 25 is ItemSpec; -1 and 35 lie just outside the enumeration.
  // Unlike Reserved24, these fail in both directions, and the failed read consumes nothing.
  for (const int type : {-1, 18, 19, 20, 25, 35}) {
    NetworkMessageWriter writer;
    EXPECT_FALSE(NetworkWriteValue(writer, static_cast<T>(type), M::None, &scratch)) << type;
    EXPECT_EQ(writer.Size(), 0);
    const Bytes bytes = {0x00, 0x00, 0x00, 0x00};
    NetworkMessageReader reader(bytes.data(), 4);
    EXPECT_FALSE(NetworkReadValue(reader, static_cast<T>(type), M::None, &scratch, {})) << type;
    EXPECT_EQ(reader.Position(), 0);
  }
  EXPECT_TRUE(reports.recorder.Contains(vorn::test::Slot::LstF, "Bad data type 35"));
  EXPECT_EQ(NetworkEncodedSize(static_cast<T>(35), M::None, &scratch), 0);
}

}  // namespace
