// Every (data type, method) pair that has a wire form carries random values
// there and back; floats come back within half the method's step. Pairs
// without a wire form write nothing and fail to read.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "network/formats/network_string_tables.h"
#include "network/formats/network_value_codec.h"
#include "tests/network/formats/codec_test_support.h"
#include "tests/network/formats/random_values.h"

namespace {

using vorn::test::CapturedReports;
using vorn::test::FloatRange;
using vorn::test::Holder;
using vorn::test::IsExactlySized;
using vorn::test::RangeOf;
using vorn::test::Slot;
using vorn::test::ValueMaker;
using T = NetworkDataType;
using M = NetworkCompression;

constexpr double kPi = std::numbers::pi;

// The message types have to be excluded by hand, because NetworkAcceptsCompression takes every
// method for them and they would otherwise enter the list of pairs. Reserved24 and ItemSpec accept
// no method at all.
bool HasWireForm(T type) {
  return IsNetworkDataType(type) && !IsNetworkMessageType(type) && type != T::Reserved24 &&
         type != T::ItemSpec;
}

// ---- comparison ----

void ExpectFloat(float sent, float got, M method) {
  // A half step of zero marks a method that keeps the float whole. The bits are compared then,
  // which tells -0.0 from 0.0 and lets a NaN match itself, neither of which a comparison by value
  // would do.
  const FloatRange range = RangeOf(method);
  if (range.halfStep == 0.0) {
    EXPECT_EQ(std::memcmp(&sent, &got, 4), 0) << sent << " came back as " << got;
  } else {
    // The half step is the error of rounding to the nearest representable value. The other two
    // terms allow for float arithmetic, one growing with the value and one for values near zero:
    // for 100 they add 0.001 and 0.000001.
    EXPECT_NEAR(got, sent, range.halfStep + 1e-5 * std::fabs(sent) + 1e-6)
        << "method " << static_cast<int>(method);
  }
}

// Compares memory, so it suits only types made of plain values without padding or pointers.
void ExpectBits(const void* sent, const void* got, size_t size) {
  EXPECT_EQ(std::memcmp(sent, got, size), 0);
}

// Case counts: a text that came back as a table entry differing only in case, such as "blood" for
// "Blood", fails here.
void ExpectText(const RString& sent, const RString& got) {
  EXPECT_STREQ(got.CStr(), sent.CStr());
}

void ExpectVector(const Vector3& sent, const Vector3& got, M method) {
  if (method == M::UnitByte) {
    // x and y have eleven bits and z only ten, so the z step is about twice as large: half a step
    // is about 0.0005 for x and y and 0.001 for z.
    EXPECT_NEAR(got.x, sent.x, 0.5 / 1023 + 1e-6);
    EXPECT_NEAR(got.y, sent.y, 0.5 / 1023 + 1e-6);
    EXPECT_NEAR(got.z, sent.z, 0.5 / 511 + 1e-6);
  } else if (method == M::WorldPosition) {
    // Positions are coded as offsets from the world centre (6400, 500, 6400), in units of 6400
    // horizontally and 500 vertically. These are the same offsets, worked out in double.
    const double a[3] = {(sent.x - 6400.0) / 6400.0, (sent.y - 500.0) / 500.0,
                         (sent.z - 6400.0) / 6400.0};
    const double largest = std::max({std::fabs(a[0]), std::fabs(a[1]), std::fabs(a[2])});
    // One scale serves all three axes and is picked by the largest offset, so a point far out in x
    // also loses precision in height. With x at 3 * 6400 from the centre the scale is 8, and the
    // half step is about 25 in x and z and 15.7 in y. Offsets above 64 are clamped by the codec,
    // and these tolerances do not cover them.
    const double s = largest <= 1 ? 1 : largest <= 2 ? 2 : largest <= 8 ? 8 : 64;
    // The extra 0.1 leaves room for float rounding: near x = 400,000 neighbouring floats are
    // already 1/32 apart.
    EXPECT_NEAR(got.x, sent.x, s * 6400 / 1023 * 0.5 + 0.1);
    EXPECT_NEAR(got.y, sent.y, s * 500 / 127 * 0.5 + 0.1);
    EXPECT_NEAR(got.z, sent.z, s * 6400 / 1023 * 0.5 + 0.1);
  } else {
    ExpectBits(&sent, &got, sizeof(sent));
  }
}

// same is called with the sent element first. A size mismatch returns from this helper only and
// leaves the test running, so callers that loop have to look at HasFailure themselves.
template <class Element, class Allocator, class Same>
void ExpectArray(const AutoArray<Element, Allocator>& sent, const AutoArray<Element, Allocator>& got, Same same) {
  ASSERT_EQ(got.Size(), sent.Size());
  for (int i = 0; i < sent.Size(); ++i) same(sent[i], got[i]);
}

void ExpectRef(const NetworkRef& sent, const NetworkRef& got) {
  EXPECT_EQ(got, sent);
}

// An unchecked cast from a value's storage. V has to be the very type that the holder keeps for
// the data type, as paired up in ExpectSame.
template <class V>
const V& S(const void* value) {
  return *static_cast<const V*>(value);
}

// Compares the storage of two values of one type. The method matters only where it can lose
// precision, in floats, vectors and matrices; the other values must come back equal.
void ExpectSame(T type, M method, const void* sentValue, const void* gotValue) {
  switch (type) {
    case T::Bool:
      EXPECT_EQ(S<bool>(sentValue), S<bool>(gotValue));
      break;
    case T::Byte:
      EXPECT_EQ(S<uint8_t>(sentValue), S<uint8_t>(gotValue));
      break;
    case T::Integer:
    case T::Time:
      EXPECT_EQ(S<int32_t>(sentValue), S<int32_t>(gotValue));
      break;
    case T::Int64:
      EXPECT_EQ(S<int64_t>(sentValue), S<int64_t>(gotValue));
      break;
    case T::Float:
      ExpectFloat(S<float>(sentValue), S<float>(gotValue), method);
      break;
    case T::String:
      ExpectText(S<RString>(sentValue), S<RString>(gotValue));
      break;
    case T::StringB:
      EXPECT_STREQ(S<InternedString>(gotValue).CStr(), S<InternedString>(sentValue).CStr());
      break;
    case T::RawData:
      ExpectArray(S<NetworkRawData>(sentValue), S<NetworkRawData>(gotValue),
                  [](uint8_t a, uint8_t b) { EXPECT_EQ(a, b); });
      break;
    case T::Vector:
      ExpectVector(S<Vector3>(sentValue), S<Vector3>(gotValue), method);
      break;
    case T::Matrix:
    case T::RawMatrix:
      if (method == M::Orientation) {
        const Matrix3& a = S<Matrix3>(sentValue);
        const Matrix3& b = S<Matrix3>(gotValue);
        // Orientation rebuilds the matrix from quantized data, so each of the nine elements is
        // allowed an error of 0.02. The other methods have to return identical bytes.
        for (int i = 0; i < 9; ++i) EXPECT_NEAR(b.m[i], a.m[i], 0.02) << "element " << i;
      } else {
        ExpectBits(sentValue, gotValue, sizeof(Matrix3));
      }
      break;
    case T::Quaternion:
      ExpectBits(sentValue, gotValue, sizeof(Quaternion));
      break;
    case T::BoolArray:
      ExpectArray(S<NetworkBoolArray>(sentValue), S<NetworkBoolArray>(gotValue),
                  [](bool a, bool b) { EXPECT_EQ(a, b); });
      break;
    case T::IntArray:
      ExpectArray(S<NetworkIntArray>(sentValue), S<NetworkIntArray>(gotValue),
                  [](int32_t a, int32_t b) { EXPECT_EQ(a, b); });
      break;
    case T::FloatArray:
      ExpectArray(S<NetworkFloatArray>(sentValue), S<NetworkFloatArray>(gotValue),
                  [&](float a, float b) { ExpectFloat(a, b, method); });
      break;
    case T::StringArray:
    case T::StringList:
      ExpectArray(S<NetworkStringArray>(sentValue), S<NetworkStringArray>(gotValue), ExpectText);
      break;
    case T::StringBArray:
      ExpectArray(S<NetworkStringBArray>(sentValue), S<NetworkStringBArray>(gotValue),
                  [](const InternedString& a, const InternedString& b) {
                    EXPECT_STREQ(b.CStr(), a.CStr());
                  });
      break;
    case T::Sentence:
      ExpectArray(S<NetworkSentence>(sentValue).words, S<NetworkSentence>(gotValue).words,
                  [&](const NetworkSentenceWord& a, const NetworkSentenceWord& b) {
                    ExpectText(a.word, b.word);
                    ExpectFloat(a.value, b.value, method);
                  });
      break;
    case T::Ref:
      ExpectRef(S<NetworkRef>(sentValue), S<NetworkRef>(gotValue));
      break;
    case T::RefArray:
      ExpectArray(S<NetworkRefArray>(sentValue), S<NetworkRefArray>(gotValue), ExpectRef);
      break;
    case T::IntRefArray:
      ExpectArray(S<NetworkIntRefArray>(sentValue), S<NetworkIntRefArray>(gotValue),
                  [](const NetworkIntRef& a, const NetworkIntRef& b) { EXPECT_EQ(a, b); });
      break;
    case T::Block16Array:
      ExpectArray(S<NetworkBlock16Array>(sentValue), S<NetworkBlock16Array>(gotValue),
                  [](const NetworkBlock16& a, const NetworkBlock16& b) { EXPECT_EQ(a, b); });
      break;
    case T::LocalizedString:
    case T::LocalizedStringArray: {
      // Shared by the single string and the array, so both follow one rule: the kind must match as
      // well as the text.
      const auto same = [](const NetworkLocalizedString& a, const NetworkLocalizedString& b) {
        EXPECT_EQ(b.kind, a.kind);
        ExpectText(a.text, b.text);
      };
      if (type == T::LocalizedString) {
        same(S<NetworkLocalizedString>(sentValue), S<NetworkLocalizedString>(gotValue));
      } else {
        ExpectArray(S<NetworkLocalizedStringArray>(sentValue),
                    S<NetworkLocalizedStringArray>(gotValue), same);
      }
      break;
    }
    case T::Variables: {
      const auto& a = S<NetworkVariables>(sentValue);
      const auto& b = S<NetworkVariables>(gotValue);
      EXPECT_EQ(b.owner, a.owner);
      ExpectArray(a.variables, b.variables, [](const NetworkVariable& x, const NetworkVariable& y) {
        EXPECT_STREQ(y.name.CStr(), x.name.CStr());
        ExpectArray(x.value, y.value, [](uint8_t p, uint8_t q) { EXPECT_EQ(p, q); });
      });
      break;
    }
    case T::SynchronizedVariables:
      ExpectArray(S<NetworkSynchronizedVariables>(sentValue),
                  S<NetworkSynchronizedVariables>(gotValue),
                  [](const NetworkSynchronizedVariable& a, const NetworkSynchronizedVariable& b) {
                    ExpectText(a.name, b.name);
                    // The value is always sent as UnitVarInt, whichever method the pair has, so
                    // the tolerance must come from that method and not from the parameter.
                    ExpectFloat(a.value, b.value, M::UnitVarInt);
                    ExpectText(a.expression, b.expression);
                    // Compiled code is not part of the wire form. The receiver gets the expression
                    // text and a null pointer.
                    EXPECT_EQ(b.compiledCode, nullptr);
                  });
      break;
    case T::TransferAmmoInfoArray:
      ExpectArray(S<NetworkTransferAmmoInfoArray>(sentValue),
                  S<NetworkTransferAmmoInfoArray>(gotValue),
                  [](const NetworkTransferAmmoInfo& a, const NetworkTransferAmmoInfo& b) {
                    EXPECT_EQ(b.count, a.count);
                    // As above, the element has a fixed coding, SignedUnitByte, for each method
                    // the array accepts.
                    ExpectFloat(a.value, b.value, M::SignedUnitByte);
                  });
      break;
    case T::NetworkInputMessageData: {
      const auto& a = S<NetworkInputMessageData>(sentValue);
      const auto& b = S<NetworkInputMessageData>(gotValue);
      EXPECT_EQ(b.header, a.header);
      // Used for both axis lists. Their values are sent as Fixed8 whatever the method, which fixes
      // the tolerance here.
      const auto axes = [](const AutoArray<NetworkInputAxis>& x,
                           const AutoArray<NetworkInputAxis>& y) {
        ExpectArray(x, y, [](const NetworkInputAxis& p, const NetworkInputAxis& q) {
          EXPECT_EQ(q.id, p.id);
          ExpectFloat(p.value, q.value, M::Fixed8);
        });
      };
      ExpectArray(a.entries, b.entries,
                  [&](const NetworkInputEntry& x, const NetworkInputEntry& y) {
                    EXPECT_EQ(y.id, x.id);
                    EXPECT_EQ(y.flags, x.flags);
                    // The flags decide which lists follow an entry on the wire. A list is compared
                    // only if its flag is set, because with the flag clear the sent entry may hold
                    // data that never leaves the sender.
                    if (x.flags & NetworkInputEntry::kAxes) axes(x.axes, y.axes);
                    if (x.flags & NetworkInputEntry::kSecondAxes) axes(x.secondAxes, y.secondAxes);
                    if (x.flags & NetworkInputEntry::kButtonPairs) {
                      ExpectArray(x.buttonPairs, y.buttonPairs,
                                  [](const NetworkInputButtonPair& p,
                                     const NetworkInputButtonPair& q) { EXPECT_EQ(p, q); });
                    }
                    if (x.flags & NetworkInputEntry::kButtons) {
                      ExpectArray(x.buttons, y.buttons,
                                  [](const NetworkInputButton& p, const NetworkInputButton& q) {
                                    EXPECT_EQ(p, q);
                                  });
                    }
                    // On the receiving side hasTarget is derived from the flag, so it is checked
                    // against the flag and not against the sender's own hasTarget.
                    EXPECT_EQ(y.hasTarget, (x.flags & NetworkInputEntry::kTarget) != 0);
                    if (y.hasTarget) {
                      EXPECT_EQ(y.target.value, x.target.value);
                      EXPECT_EQ(y.target.ref, x.target.ref);
                      ExpectArray(x.target.data, y.target.data,
                                  [](uint8_t p, uint8_t q) { EXPECT_EQ(p, q); });
                    }
                  });
      break;
    }
    default:
      // A data type that gains a wire form enters the list of pairs by itself and then stops here
      // until it is given a comparison above.
      FAIL() << "no comparison for type " << static_cast<int>(type);
  }
}

struct Pair {
  T type;
  M method;
};

// Walks every type and method instead of keeping a list, so a newly accepted pair is tested
// without a change here. The sets themselves are fixed by the AcceptedPairs test below.
std::vector<Pair> AcceptedPairs() {
  std::vector<Pair> pairs;
  for (int t = 0; t < kNetworkDataTypeCount; ++t) {
    for (int m = 0; m < kNetworkCompressionCount; ++m) {
      if (HasWireForm(static_cast<T>(t)) &&
          NetworkAcceptsCompression(static_cast<T>(t), static_cast<M>(m))) {
        pairs.push_back({static_cast<T>(t), static_cast<M>(m)});
      }
    }
  }
  return pairs;
}

// GoogleTest wants unique names made of letters, digits and underscores, so the method appears as
// its number, as in Vector_11.
std::string PairName(const ::testing::TestParamInfo<Pair>& info) {
  return std::string(NetworkDataTypeName(info.param.type)) + "_" +
         std::to_string(static_cast<int>(info.param.method));
}

class AcceptedPair : public ::testing::TestWithParam<Pair> {};

TEST_P(AcceptedPair, RandomValuesRoundTripAndTheSizeMatches) {
  const auto [type, method] = GetParam();
  // Each pair has its own fixed seed, so a failure repeats with the same values on every run.
  // Methods stay below 100 and cannot run into the next type: Float, type 4, with method 10 gives
  // 410.
  ValueMaker maker(static_cast<uint32_t>(type) * 100 + static_cast<uint32_t>(method));
  CapturedReports reports;
  for (int round = 0; round < 40; ++round) {
    NetworkFormatValue sent = Holder(type, method);
    maker.Fill(type, method, sent.Storage());
    NetworkMessageWriter writer;
    ASSERT_TRUE(NetworkWriteValue(writer, type, method, sent.Storage()));
    // For some types the calculated size need not equal the written one; IsExactlySized selects
    // those where it must.
    if (IsExactlySized(type)) {
      EXPECT_EQ(NetworkEncodedSize(type, method, sent.Storage()), writer.Size());
    }

    NetworkFormatValue got = Holder(type, method);
    NetworkMessageReader reader(writer.Data(), writer.Size());
    ASSERT_TRUE(NetworkReadValue(reader, type, method, got.Storage(), {}))
        << vorn::test::Hex(vorn::test::Written(writer));
    EXPECT_EQ(reader.Remaining(), 0);
    ExpectSame(type, method, sent.Storage(), got.Storage());
    // The comparisons use EXPECT inside helpers and do not end the test. Stopping after the first
    // bad round keeps the output to one value.
    if (HasFailure()) break;
  }
  // Values that are valid for their method must pass without a single report, even if they came
  // back correctly.
  EXPECT_TRUE(reports.Errors().empty());
  EXPECT_TRUE(reports.Lines().empty());
}

// A reused record: whatever bytes the value held before (inline, on the
// heap, longer or shorter), a read leaves exactly what was sent.
TEST(ReadIntoAUsedValue, RawBytesAndVariablesAreReplacedWhole) {
  for (const NetworkDataType type : {NetworkDataType::RawData, NetworkDataType::Variables}) {
    SCOPED_TRACE(NetworkDataTypeName(type));
    ValueMaker maker(static_cast<uint32_t>(type) * 7 + 1);
    // Made once per type and kept across all rounds, unlike in the test above. Each read therefore
    // meets whatever the previous one left, and stale bytes from a longer value would show up in
    // the comparison.
    NetworkFormatValue got = Holder(type, NetworkCompression::None);
    for (int round = 0; round < 60; ++round) {
      NetworkFormatValue sent = Holder(type, NetworkCompression::None);
      maker.Fill(type, NetworkCompression::None, sent.Storage());
      NetworkMessageWriter writer;
      ASSERT_TRUE(NetworkWriteValue(writer, type, NetworkCompression::None, sent.Storage()));
      NetworkMessageReader reader(writer.Data(), writer.Size());
      ASSERT_TRUE(NetworkReadValue(reader, type, NetworkCompression::None, got.Storage(), {}));
      ExpectSame(type, NetworkCompression::None, sent.Storage(), got.Storage());
      // Leaves the inner loop only. HasFailure stays true afterwards, so after a failure with
      // RawData the Variables pass runs a single round.
      if (HasFailure()) break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, AcceptedPair, ::testing::ValuesIn(AcceptedPairs()), PairName);

TEST(AcceptedPairs, AreTheDocumentedSets) {
  // A change here changes the wire; network/formats/README.md lists the sets.
  std::string table;
  for (int t = 0; t < kNetworkDataTypeCount; ++t) {
    table += NetworkDataTypeName(static_cast<T>(t));
    table += ':';
    // Runs one step past each end, so the text also shows that -1 and the count itself are
    // accepted by no type.
    for (int m = -1; m <= kNetworkCompressionCount; ++m) {
      if (NetworkAcceptsCompression(static_cast<T>(t), static_cast<M>(m)))
        table += ' ' + std::to_string(m);
    }
    table += '\n';
  }
  EXPECT_EQ(
      table,
      "Bool: 0 2\nByte: 0 2\nInteger: 0 1 2\nInt64: 0 1\nFloat: 0 2 4 5 6 7 8 9 10\nString: 0 2 3\n"
      "StringB: 0 2 3\nRawData: 0 2\nTime: 0 2\nVector: 0 2 4 11\nMatrix: 0 2 12\nQuaternion: 0 2\n"
      "BoolArray: 0 2\nIntArray: 0 1 2\nFloatArray: 0 2 4 5 6 7 8 9 10\nStringArray: 0 2 3\n"
      "StringBArray: 0 2 3\nSentence: 0 2\n"
      "Message: 0 1 2 3 4 5 6 7 8 9 10 11 12\nMessageArray: 0 1 2 3 4 5 6 7 8 9 10 11 12\n"
      "OptionalMessage: 0 1 2 3 4 5 6 7 8 9 10 11 12\nRef: 0 2\nRefArray: 0 2\nIntRefArray: 0 2\n"
      "Reserved24:\nItemSpec:\nStringList: 0 2 3\nRawMatrix: 0\nBlock16Array: 0\nLocalizedString: "
      "0 2 3\n"
      "LocalizedStringArray: 0 2 3\nVariables: 0 2\nSynchronizedVariables: 0 "
      "2\nTransferAmmoInfoArray: 0 2\n"
      "NetworkInputMessageData: 0 2\n");
}

TEST(UnsupportedMethods, WriteNothingFailOnReadAndAreReported) {
  // Each pair joins a usable type to a method it does not take. The last two use method numbers
  // outside the enumeration, 13 and -1, which must be refused in the same way.
  const Pair refusedPairs[] = {{T::Integer, M::Fixed8},       {T::Int64, M::Compact},
                               {T::Bool, M::VarUInt},         {T::Byte, M::UnitByte},
                               {T::Time, M::VarUInt},         {T::Float, M::VarUInt},
                               {T::Float, M::WorldPosition},  {T::Vector, M::Orientation},
                               {T::Matrix, M::WorldPosition}, {T::Quaternion, M::VarUInt},
                               {T::RawMatrix, M::Compact},    {T::Ref, M::VarUInt},
                               {T::String, M::UnitByte},      {T::StringB, M::VarUInt},
                               {T::IntArray, M::UnitByte},    {T::FloatArray, M::VarUInt},
                               {T::StringArray, M::Fixed8},   {T::Sentence, M::ActionNames},
                               {T::IntRefArray, M::VarUInt},  {T::Block16Array, M::Compact},
                               {T::Variables, M::UnitByte},   {T::Integer, static_cast<M>(13)},
                               {T::Float, static_cast<M>(-1)}};
  // Long enough for the raw form of the fixed-size types here, the largest being a matrix of nine
  // floats at 36 bytes. Their reads therefore fail because of the method and not for lack of
  // input.
  const uint8_t bytes[40] = {1};
  for (const auto& [type, method] : refusedPairs) {
    SCOPED_TRACE(std::string(NetworkDataTypeName(type)) + " method " +
                 std::to_string(static_cast<int>(method)));
    // Created anew for each pair, so the exact list checked below holds only this pair's reports.
    CapturedReports reports;
    // The holder is made with None, which each of these types accepts, because the method under
    // test is not valid for them.
    NetworkFormatValue value = Holder(type, M::None);
    NetworkMessageWriter writer;
    EXPECT_FALSE(NetworkWriteValue(writer, type, method, value.Storage()));
    EXPECT_EQ(writer.Size(), 0);
    NetworkMessageReader reader(bytes, sizeof(bytes));
    EXPECT_FALSE(NetworkReadValue(reader, type, method, value.Storage(), {}));
    EXPECT_EQ(reader.Position(), 0);
    const std::string expected =
        "Unsupported compression method " + std::to_string(static_cast<int>(method));
    // One report from the write and one from the read. The list is checked before
    // NetworkEncodedSize is called, so it says nothing about reports from that.
    EXPECT_EQ(reports.Errors(), (std::vector<std::string>{expected, expected}));
    EXPECT_EQ(NetworkEncodedSize(type, method, value.Storage()), 0);
  }
}

// These calls go straight to the typed functions and not through NetworkWriteValue and
// NetworkReadValue, so each function has to refuse the method itself.
TEST(UnsupportedMethods, TheTypedWritersAndReadersRefuseThemToo) {
  CapturedReports reports;
  NetworkMessageWriter writer;
  EXPECT_FALSE(writer.WriteInt(5, M::UnitByte));
  EXPECT_FALSE(writer.WriteFloat(0.5f, M::Orientation));
  EXPECT_FALSE(writer.WriteVector({}, M::Fixed8));
  EXPECT_FALSE(writer.WriteQuaternion({}, M::UnitByte));
  EXPECT_FALSE(writer.WriteString("blood", M::VarUInt));
  EXPECT_EQ(writer.Size(), 0);
  const uint8_t bytes[40] = {};
  NetworkMessageReader reader(bytes, sizeof(bytes));
  Quaternion q;
  RString text;
  EXPECT_FALSE(reader.ReadQuaternion(q, M::Fixed8));
  EXPECT_FALSE(reader.ReadString(text, M::Orientation));
  EXPECT_EQ(reader.Position(), 0);
  // Five refused writes and two refused reads, one error each.
  EXPECT_EQ(reports.Errors().size(), 7u);
}

}  // namespace
