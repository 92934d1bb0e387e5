// A script-variable list is written and read in one pass; its bytes must be
// exactly those of the writer's own parts (the owner, the count, each name
// as a Compact string, each value as counted bytes), and any irregular list
// must fail and report as every other array does.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_writer.h"
#include "network/formats/network_value_codec.h"
#include "tests/network/formats/codec_test_support.h"

namespace {

using vorn::test::Bytes;
using vorn::test::CapturedReports;
using vorn::test::Hex;
using vorn::test::Written;
using T = NetworkDataType;
using M = NetworkCompression;

struct VariableShape {
  std::string name;
  int bytes;
};

NetworkVariables MakeVariables(const std::vector<VariableShape>& shapes) {
  NetworkVariables variables;
  variables.owner = {7, 300};
  uint8_t next = 1;
  for (const VariableShape& shape : shapes) {
    NetworkVariable variable;
    variable.name = shape.name.c_str();
    for (int b = 0; b < shape.bytes; ++b) variable.value.Add(next++);
    variables.variables.Add(variable);
  }
  return variables;
}

// The list as the writer's separate parts put it.
Bytes ByParts(const NetworkVariables& variables) {
  NetworkMessageWriter writer;
  writer.WriteRef(variables.owner, M::None);
  writer.WriteVarUInt(static_cast<uint32_t>(variables.variables.Size()));
  for (const NetworkVariable& variable : variables.variables) {
    writer.WriteString(variable.name.CStr(), M::Compact);
    writer.WriteVarUInt(static_cast<uint32_t>(variable.value.Size()));
    writer.AppendRaw(variable.value.Data(), variable.value.Size());
  }
  return Written(writer);
}

Bytes Encoded(const NetworkVariables& variables) {
  NetworkMessageWriter writer;
  EXPECT_TRUE(NetworkWriteValue(writer, T::Variables, M::None, &variables));
  return Written(writer);
}

void ExpectSameList(const NetworkVariables& sent, const NetworkVariables& got) {
  EXPECT_EQ(got.owner, sent.owner);
  ASSERT_EQ(got.variables.Size(), sent.variables.Size());
  for (int i = 0; i < sent.variables.Size(); ++i) {
    EXPECT_STREQ(got.variables[i].name.CStr(), sent.variables[i].name.CStr());
    EXPECT_EQ(Bytes(got.variables[i].value.begin(), got.variables[i].value.end()),
              Bytes(sent.variables[i].value.begin(), sent.variables[i].value.end()));
  }
}

// Names from the frequent table and not, empty, inline and on the heap;
// values empty, inline, just past inline and long (a two-byte count).
TEST(VariablesWire, BytesAreThoseOfTheSeparatePartsAndReadBack) {
  const std::vector<std::vector<VariableShape>> lists = {
      {},
      {{"health", 1}},
      {{"", 0}},
      {{"variable0", 5}, {"health", 16}, {"x", 17}},
      {{std::string(40, 'n'), 200}, {std::string(31, 'm'), 0}, {"health", 3}},
  };
  for (const auto& shapes : lists) {
    SCOPED_TRACE(testing::Message() << shapes.size() << " variables");
    const NetworkVariables sent = MakeVariables(shapes);
    const Bytes bytes = ByParts(sent);
    EXPECT_EQ(Hex(Encoded(sent)), Hex(bytes));
    EXPECT_EQ(NetworkEncodedSize(T::Variables, M::None, &sent), static_cast<int>(bytes.size()));

    // Read into a record that already holds a longer list.
    NetworkVariables got = MakeVariables({{"old", 30}, {"older", 2}, {"oldest", 1}, {"", 9}});
    NetworkMessageReader reader(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(NetworkReadValue(reader, T::Variables, M::None, &got, {}));
    EXPECT_EQ(reader.Remaining(), 0);
    ExpectSameList(sent, got);
  }
}

// A name id that reads as negative means that the text follows, as for any
// Compact string.
TEST(VariablesWire, ANegativeNameIdIsFollowedByTheText) {
  const Bytes bytes = {0x01, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 'a', 'b', 0x00, 0x01, 0x2A};
  NetworkVariables got;
  NetworkMessageReader reader(bytes.data(), static_cast<int>(bytes.size()));
  ASSERT_TRUE(NetworkReadValue(reader, T::Variables, M::None, &got, {}));
  EXPECT_EQ(reader.Remaining(), 0);
  ASSERT_EQ(got.variables.Size(), 1);
  EXPECT_STREQ(got.variables[0].name.CStr(), "ab");
  ASSERT_EQ(got.variables[0].value.Size(), 1);
  EXPECT_EQ(got.variables[0].value[0], 0x2A);
}

struct BadList {
  const char* what;
  Bytes bytes;
  bool ranOut;
  const char* line;  // the report-log line, or null for none
};

TEST(VariablesWire, IrregularListsFailAndReportLikeAnyArray) {
  const std::vector<BadList> cases = {
      {"count beyond the bytes", {0x01, 0x02, 0x05, 0x00, 'a', 0x00}, false,
       "Unexpected array size (size=5 message , item )"},
      {"name id past the table", {0x01, 0x02, 0x01, 0xC1, 0x09, 0x00}, false,
       "String id out of range 1216 / 1215"},
      {"text without its NUL", {0x01, 0x02, 0x01, 0x00, 'a', 'b'}, true, nullptr},
      {"value count beyond the bytes", {0x01, 0x02, 0x01, 0x03, 0x04, 0x01}, false,
       "Unexpected array size (size=4 message , item )"},
      {"ends inside a name id", {0x01, 0x02, 0x01, 0x80}, true, nullptr},
      {"ends before the value count", {0x01, 0x02, 0x01, 0x03}, true, nullptr},
      {"a sixth varint byte", {0x01, 0x02, 0x01, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, false, nullptr},
  };
  for (const BadList& c : cases) {
    SCOPED_TRACE(c.what);
    CapturedReports reports;
    NetworkVariables got;
    NetworkMessageReader reader(c.bytes.data(), static_cast<int>(c.bytes.size()));
    EXPECT_FALSE(NetworkReadValue(reader, T::Variables, M::None, &got, {}));
    EXPECT_EQ(reader.RanOut(), c.ranOut);
    if (c.line != nullptr) {
      EXPECT_EQ(reports.Lines(), std::vector<std::string>{c.line});
    } else {
      EXPECT_TRUE(reports.Lines().empty());
    }
  }
}

TEST(VariablesWire, NothingIsWrittenIntoABorrowedBuffer) {
  const Bytes held = {1, 2, 3};
  NetworkMessageWriter writer = NetworkMessageWriter::Borrow(held.data(), 3);
  CapturedReports reports;
  const NetworkVariables sent = MakeVariables({{"health", 2}});
  EXPECT_FALSE(NetworkWriteValue(writer, T::Variables, M::None, &sent));
  EXPECT_EQ(writer.Size(), 3);
  EXPECT_FALSE(reports.Errors().empty());
}

}  // namespace
