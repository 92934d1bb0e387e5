// Script values in their travelling byte form: what each kind reads back
// as, how much it consumes, and that damaged or hostile bytes fail without
// reading past the buffer or touching the destination.

#include "network/messages/script_value.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/network/formats/codec_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;
using K = ScriptValueKind;

// Built-in type indices of the default table.
constexpr int kScalar = 2, kBool = 3, kArray = 4, kString = 5, kNothing = 6, kAny = 7, kCode = 15;

// Appends the value low byte first, whatever the host's byte order. The cast to unsigned keeps the
// shifts well defined for negative values: -6 goes out as FA FF FF FF.
void Int32(Bytes& out, int32_t value) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}
// Every index from 0 up becomes negative under ~, so the sign of the header tells a built-in type
// from a name length, which is positive. kScalar, 2, becomes -3 and travels as FD FF FF FF.
void BuiltIn(Bytes& out, int index) {
  Int32(out, ~index);
}
// The name has a length in front and no terminator, unlike the string values that Text writes.
void Named(Bytes& out, const std::string& name) {
  Int32(out, static_cast<int32_t>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
}
// Takes 8 bytes: the 4-byte type header, then the float's own bytes copied in host order.
void Scalar(Bytes& out, float value) {
  BuiltIn(out, kScalar);
  uint8_t raw[4];
  std::memcpy(raw, &value, 4);
  out.insert(out.end(), raw, raw + 4);
}
// No length is written, so the closing zero is the only end the reader can find. "ab" takes 4 + 2
// + 1 = 7 bytes.
void Text(Bytes& out, const std::string& text) {
  BuiltIn(out, kString);
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}
// The id part of an object value, 16 bytes: creator, a zero word, then the 64-bit id low byte
// first. The caller must write the type name before it.
void ObjectId(Bytes& out, int32_t creator, int64_t id) {
  Int32(out, creator);
  Int32(out, 0);
  for (int i = 0; i < 8; ++i)
    out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(id) >> (8 * i)));
}

// A recognisable destination value. A read that should leave its destination alone is checked by
// comparing against a fresh Marker().
ScriptValue Marker() {
  ScriptValue value;
  value.kind = K::String;
  value.text = "untouched";
  return value;
}

// The two answers never overlap: 40 is only a world object and 41 only a team member, so a reader
// that asked the wrong question would be caught.
class KnownObjects final : public ScriptValueObjects {
 public:
  bool IsWorldObject(const NetworkId& id) const override { return id == NetworkId(2, 40); }
  bool IsTeamMember(const NetworkId& id) const override { return id == NetworkId(2, 41); }
};

TEST(ScriptValue, ScalarsBoolsAndStringsReadBackAndConsumeTheirBytes) {
  Bytes scalar;
  Scalar(scalar, 1.5f);
  // With this byte the buffer holds 9 bytes. The read must stop after 8 and leave 1, which is how
  // consecutive values can share a buffer.
  scalar.push_back(0xEE);  // the next value's first byte
  const uint8_t* position = scalar.data();
  size_t remaining = scalar.size();
  ScriptValue value;
  ASSERT_TRUE(ReadScriptValue(position, remaining, value));
  EXPECT_EQ(value.kind, K::Scalar);
  EXPECT_EQ(value.scalar, 1.5f);
  EXPECT_EQ(position - scalar.data(), 8);
  EXPECT_EQ(remaining, 1u);

  Bytes flag;
  BuiltIn(flag, kBool);
  flag.push_back(1);
  // The destination still holds the scalar from above, so this also shows that a read replaces an
  // earlier value.
  ASSERT_TRUE(ReadScriptValueFromBuffer(value, flag.data(), flag.size()));
  EXPECT_EQ(value.kind, K::Bool);
  EXPECT_TRUE(value.flag);

  Bytes text;
  Text(text, "ab");
  ASSERT_TRUE(ReadScriptValueFromBuffer(value, text.data(), text.size()));
  EXPECT_EQ(value.text, "ab");
}

TEST(ScriptValue, NestedArraysAndObjectsRoundTripThroughTheWriter) {
  ScriptValue inner;
  inner.kind = K::Array;
  inner.elements.resize(2);
  inner.elements[0].kind = K::String;
  inner.elements[0].text = "x";
  inner.elements[1].kind = K::String;
  inner.elements[1].text = "yz";
  ScriptValue object;
  object.kind = K::Object;
  object.object = NetworkId(2, 40);
  ScriptValue nothing;
  nothing.kind = K::Nothing;
  ScriptValue outer;
  outer.kind = K::Array;
  // Mixes a nested array, an object, a value with only a marker byte and a scalar. If one element
  // consumed the wrong number of bytes, the elements after it would be misread.
  outer.elements = {inner, object, nothing};
  outer.elements.push_back(ScriptValue{});
  outer.elements.back().kind = K::Scalar;
  outer.elements.back().scalar = -2.25f;

  Bytes bytes;
  ASSERT_TRUE(WriteScriptValue(outer, bytes));
  const KnownObjects objects;
  ScriptValueReadOptions options;
  // Equality with outer needs this resolver: without it the object's id is dropped on reading, as
  // the second read below shows.
  options.objects = &objects;
  ScriptValue back;
  const uint8_t* position = bytes.data();
  size_t remaining = bytes.size();
  ASSERT_TRUE(ReadScriptValue(position, remaining, back, options));
  EXPECT_EQ(back, outer);
  EXPECT_EQ(remaining, 0u);

  // An object the world does not know is an object value with no object.
  ASSERT_TRUE(ReadScriptValueFromBuffer(back, bytes.data(), bytes.size()));
  EXPECT_EQ(back.elements[1].kind, K::Object);
  EXPECT_TRUE(back.elements[1].object.IsNull());
}

TEST(ScriptValue, ObjectsAndTeamMembersKeepOnlyIdsOfTheirKind) {
  const KnownObjects objects;
  ScriptValueReadOptions options;
  options.objects = &objects;
  // Each id is tried under both type names. The lower-case "team_member" row shows that type names
  // match whatever their letter case.
  const struct {
    const char* type;
    int64_t id;
    NetworkId expected;
  } cases[] = {
      {"OBJECT", 40, {2, 40}},      {"OBJECT", 41, {}},  // a team member is no world object here
      {"team_member", 41, {2, 41}}, {"TEAM_MEMBER", 40, {}}, {"TEAM_MEMBER", 99, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.id));
    Bytes bytes;
    Named(bytes, c.type);
    ObjectId(bytes, 2, c.id);
    ScriptValue value;
    // An id of the wrong kind, or an unknown one such as 99, does not fail the read; it only
    // leaves the object null.
    ASSERT_TRUE(ReadScriptValueFromBuffer(value, bytes.data(), bytes.size(), options));
    EXPECT_EQ(value.object, c.expected);
  }
  // Writers refuse team members.
  ScriptValue member;
  member.kind = K::TeamMember;
  // Must exist before the write below, so that the refusal's message is captured.
  vorn::test::CapturedReports reports;
  Bytes out;
  EXPECT_FALSE(WriteScriptValue(member, out));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(reports.Errors(),
            std::vector<std::string>{"Transfer of AI structures is not supported"});
}

// NOTHING, ANY and the older name "VOID" read one marker byte alike: 0 is
// nothing, 1 the nil of ANY, another byte leaves the destination.
TEST(ScriptValue, NothingAnyAndVoidMarkers) {
  // The last row expects String because that is the kind Marker() puts in the destination: marker
  // 2 changes nothing there.
  const struct {
    uint8_t marker;
    ScriptValueKind kind;
  } cases[] = {{0, K::Nothing}, {1, K::Nil}, {2, K::String}};
  for (const int header : {0, 1, 2}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(header) + " " + std::to_string(c.marker));
      Bytes bytes;
      if (header == 0) BuiltIn(bytes, kNothing);
      if (header == 1) BuiltIn(bytes, kAny);
      if (header == 2) Named(bytes, "VOID");
      bytes.push_back(c.marker);
      ScriptValue value = Marker();
      size_t remaining = bytes.size();
      const uint8_t* position = bytes.data();
      // The read succeeds even for marker 2, and the byte is consumed, so an unknown marker does
      // not stop the values that follow.
      ASSERT_TRUE(ReadScriptValue(position, remaining, value));
      EXPECT_EQ(value.kind, c.kind);
      // The name is "ANY" even when the header said kNothing or "VOID"; the marker decides, not
      // the header.
      if (c.kind == K::Nil) {
        EXPECT_EQ(value.typeName, "ANY");
      }
      EXPECT_EQ(remaining, 0u);
    }
  }
  // A nil is written as ANY and the byte 1, whatever name it carries.
  for (const char* name : {"", "VOID", "ANY"}) {
    ScriptValue nil;
    nil.kind = K::Nil;
    nil.typeName = name;
    Bytes out;
    ASSERT_TRUE(WriteScriptValue(nil, out)) << name;
    // ~7 is -8, so the expected bytes are F8 FF FF FF 01.
    Bytes expected;
    BuiltIn(expected, kAny);
    expected.push_back(1);
    EXPECT_EQ(out, expected) << name;
  }
}

// What counts is whether anything follows the archived value in the whole output, not just its
// place in its own array.
TEST(ScriptValue, AWriterRefusesAnArchivedValueBeforeTheLastElement) {
  ScriptValue code;
  code.kind = K::Archived;
  code.typeName = "CODE";
  code.archive = {'{'};
  ScriptValue number;
  number.kind = K::Scalar;
  ScriptValue last;
  last.kind = K::Array;
  last.elements = {number, code};
  // Here the code is last in the inner array, but a number follows that array, so the writer has
  // to carry the rule down through the nesting.
  ScriptValue nestedFirst;
  nestedFirst.kind = K::Array;
  nestedFirst.elements = {last, number};
  ScriptValue first;
  first.kind = K::Array;
  first.elements = {code, number};
  Bytes out;
  EXPECT_TRUE(WriteScriptValue(last, out));
  vorn::test::CapturedReports reports;
  for (const ScriptValue* refused : {&first, &nestedFirst}) {
    // Earlier output has to go first, or the check for an empty buffer would see the bytes written
    // for last.
    out.clear();
    EXPECT_FALSE(WriteScriptValue(*refused, out));
    EXPECT_TRUE(out.empty());
  }
  // One line for each of the two refusals; the successful write came before the capture began.
  EXPECT_EQ(reports.Lines().size(), 2u);
}

// The result is 8 + 8 × count bytes, with the count's low byte at offset 4. The damage test edits
// and cuts it by these positions.
Bytes ArrayOfScalars(int count) {
  Bytes bytes;
  BuiltIn(bytes, kArray);
  Int32(bytes, count);
  for (int i = 0; i < count; ++i) Scalar(bytes, 1.0f);
  return bytes;
}

// Depth counts the scalar as a level: Nested(1) is a bare scalar, and Nested(3) is two one-element
// arrays around a scalar, 24 bytes.
Bytes Nested(int depth) {
  Bytes bytes;
  for (int i = 1; i < depth; ++i) {
    BuiltIn(bytes, kArray);
    Int32(bytes, 1);
  }
  Scalar(bytes, 3.0f);
  return bytes;
}

TEST(ScriptValue, DamagedOrOversizedValuesFailAndLeaveTheDestination) {
  Bytes truncatedString;
  BuiltIn(truncatedString, kString);
  truncatedString.push_back('a');  // no terminator
  Bytes longCount = ArrayOfScalars(2);
  // Offset 4 is the low byte of the count, just after the type header, so this turns 2 into 3
  // without adding an element.
  longCount[4] = 3;  // three elements declared, two present
  Bytes hugeCount;
  BuiltIn(hugeCount, kArray);
  // The largest positive count with no elements behind it: the reader must not rely on the
  // declared number.
  Int32(hugeCount, 0x7FFFFFFF);
  Bytes negativeCount;
  BuiltIn(negativeCount, kArray);
  Int32(negativeCount, -1);
  Bytes longName;
  Int32(longName, 100);
  longName.push_back('O');
  Bytes shortObject;
  Named(shortObject, "OBJECT");
  // Only the creator follows the name, 4 of the 16 bytes an object id takes.
  Int32(shortObject, 2);
  Bytes badElement;
  BuiltIn(badElement, kArray);
  Int32(badElement, 2);
  // The first element reads well and the second fails, so a half-built array must not reach the
  // destination.
  Text(badElement, "a");
  Named(badElement, "NoSuchType");
  Bytes zeroHeader;
  Int32(zeroHeader, 0);
  Bytes shortScalar = ArrayOfScalars(0);
  // Of the 8 bytes, 6 leave the array's type header whole and its count cut in half.
  shortScalar.resize(6);
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"empty buffer", {}},
      {"header cut", {0xFD, 0xFF}},
      {"zero header", zeroHeader},
      {"scalar cut", Bytes(shortScalar.begin(), shortScalar.begin() + 6)},
      {"string without terminator", truncatedString},
      {"count past the elements", longCount},
      {"huge count", hugeCount},
      {"negative count", negativeCount},
      {"type name past the end", longName},
      {"object id cut", shortObject},
      {"unknown element type", badElement},
      {"too deep", Nested(kScriptValueMaxDepth + 1)},
      {"too many elements", ArrayOfScalars(kScriptValueMaxElements + 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reading from a copy that ends exactly where the bytes do lets the
    // sanitizers catch any read past them.
    const std::vector<uint8_t> exact(c.bytes);
    ScriptValue value = Marker();
    const uint8_t* position = exact.data();
    size_t remaining = exact.size();
    EXPECT_FALSE(ReadScriptValue(position, remaining, value));
    EXPECT_EQ(value, Marker());
    // A failed read also leaves the cursor and the remaining size where they were, so the caller
    // sees no partial progress.
    EXPECT_EQ(position, exact.data());
    EXPECT_EQ(remaining, exact.size());
  }
  ScriptValue deepest;
  // The other side of the two limit cases above: exactly the maximum depth and exactly the maximum
  // count still read, and one more fails.
  const Bytes limit = Nested(kScriptValueMaxDepth);
  EXPECT_TRUE(ReadScriptValueFromBuffer(deepest, limit.data(), limit.size()));
  const Bytes most = ArrayOfScalars(kScriptValueMaxElements);
  EXPECT_TRUE(ReadScriptValueFromBuffer(deepest, most.data(), most.size()));
}

TEST(ScriptValue, UnknownTypesAreNamedInTheLog) {
  vorn::test::CapturedReports reports;
  Bytes index;
  // Indices start at 0, so the count itself is the first index past the table.
  Int32(index, ~DefaultScriptValueTypes().BuiltInCount());
  Bytes name;
  Named(name, "Widget");
  ScriptValue value;
  EXPECT_FALSE(ReadScriptValueFromBuffer(value, index.data(), index.size()));
  EXPECT_FALSE(ReadScriptValueFromBuffer(value, name.data(), name.size()));
  EXPECT_EQ(reports.Errors(),
            (std::vector<std::string>{"Unknown variable type index " +
                                          std::to_string(DefaultScriptValueTypes().BuiltInCount()),
                                      "Unknown variable type Widget"}));
}

// Copies the bytes, so the archive does not depend on the buffer's lifetime. It sets neither kind
// nor typeName; the test below finds both filled in by the reader.
bool KeepArchive(const ScriptValueType&, const uint8_t* data, size_t size, ScriptValue& value) {
  value.archive.assign(data, data + size);
  return true;
}

// The two restrictions differ: a remote sender may not send code, nothing or team members, while a
// server refuses only code. The nested case shows that they reach array elements too.
TEST(ScriptValue, RemoteSendersAndServersGetOnlyPlainKinds) {
  Bytes code;
  BuiltIn(code, kCode);
  code.push_back('{');
  Bytes nothing;
  BuiltIn(nothing, kNothing);
  nothing.push_back(0);
  Bytes member;
  Named(member, "TEAM_MEMBER");
  ObjectId(member, 2, 41);
  Bytes plain;
  BuiltIn(plain, kArray);
  Int32(plain, 2);
  Text(plain, "a");
  Named(plain, "OBJECT");
  ObjectId(plain, 2, 40);
  Bytes nestedCode;
  BuiltIn(nestedCode, kArray);
  Int32(nestedCode, 1);
  nestedCode.insert(nestedCode.end(), code.begin(), code.end());

  // The loader is shared state outside this test, so it is taken out again further down. Without
  // one, the local reads of code would fail as well.
  InstallScriptArchivedValueLoader(KeepArchive);
  ScriptValueReadOptions remote;
  remote.remoteSender = true;
  ScriptValueReadOptions server;
  server.onServer = true;
  const ScriptValueReadOptions local;
  const struct {
    const char* name;
    const Bytes& bytes;
    bool remoteReads, serverReads, localReads;
  } cases[] = {
      {"code", code, false, false, true},
      {"code inside an array", nestedCode, false, false, true},
      {"nothing", nothing, false, true, true},
      {"team member", member, false, true, true},
      {"array of string and object", plain, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptValue value;
    EXPECT_EQ(ReadScriptValueFromBuffer(value, c.bytes.data(), c.bytes.size(), remote),
              c.remoteReads);
    EXPECT_EQ(ReadScriptValueFromBuffer(value, c.bytes.data(), c.bytes.size(), server),
              c.serverReads);
    EXPECT_EQ(ReadScriptValueFromBuffer(value, c.bytes.data(), c.bytes.size(), local),
              c.localReads);
  }
  // A loaded archive takes the rest of the buffer.
  ScriptValue loaded;
  const uint8_t* position = code.data();
  size_t remaining = code.size();
  ASSERT_TRUE(ReadScriptValue(position, remaining, loaded));
  EXPECT_EQ(loaded.kind, K::Archived);
  EXPECT_EQ(loaded.typeName, "CODE");
  EXPECT_EQ(loaded.archive, Bytes{'{'});
  EXPECT_EQ(remaining, 0u);
  // So an archived element before the last one leaves the next element
  // nothing to read, and the array fails.
  Bytes codeThenNumber;
  BuiltIn(codeThenNumber, kArray);
  Int32(codeThenNumber, 2);
  codeThenNumber.insert(codeThenNumber.end(), code.begin(), code.end());
  Scalar(codeThenNumber, 1.0f);
  EXPECT_FALSE(ReadScriptValueFromBuffer(loaded, codeThenNumber.data(), codeThenNumber.size()));
  InstallScriptArchivedValueLoader(nullptr);

  // Without a loader the value cannot be read, and one line says so.
  vorn::test::CapturedReports reports;
  ScriptValue value;
  EXPECT_FALSE(ReadScriptValueFromBuffer(value, code.data(), code.size()));
  EXPECT_FALSE(ReadScriptValueFromBuffer(value, code.data(), code.size()));
  // Two failed reads may give one line at most. The bound also accepts none, so the test does not
  // depend on whether the line was already reported.
  EXPECT_LE(reports.Lines().size(), 1u);
}

}  // namespace
