// The committed string tables: their size, their order and exact lookup.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "network/formats/network_message_reader.h"
#include "network/formats/network_message_writer.h"
#include "network/formats/network_string_tables.h"
#include "network/formats/network_string_tables.inc"

namespace {

TEST(StringTables, TheCommittedListsHaveTheirSizesAndNoRepeats) {
  const std::set<std::string> frequent(std::begin(kNetworkFrequentStringNames),
                                       std::end(kNetworkFrequentStringNames));
  EXPECT_EQ(std::size(kNetworkFrequentStringNames), 1216u);
  EXPECT_EQ(frequent.size(), 1216u);
  const std::set<std::string> actions(std::begin(kNetworkActionNameList),
                                      std::end(kNetworkActionNameList));
  EXPECT_EQ(std::size(kNetworkActionNameList), 8u);
  EXPECT_EQ(actions.size(), 8u);
}

TEST(StringTables, IdsArePositions) {
  struct Case {
    const DynEnum& table;
    const char* name;
    int32_t id;
  };
  const Case cases[] = {
      {NetworkFrequentStrings(), "blood", 0},
      {NetworkFrequentStrings(), "bodytemperature", 1},
      {NetworkFrequentStrings(), "CombatBoots_Brown", 1215},
      {NetworkFrequentStrings(), "_this call event_fnc_foodStage", 92},
      {NetworkFrequentStrings(), "fileName", 332},
      {NetworkFrequentStrings(), "filename", 333},
      {NetworkFrequentStrings(), "fullName", 335},
      {NetworkFrequentStrings(), "fullname", 641},
      {NetworkActionNames(), "MeleeAttack2", 0},
      {NetworkActionNames(), "MeleeHammer", 6},
      {NetworkActionNames(), "GestureMeleeBayonetStab", 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.table.GetValue(c.name), c.id) << c.name;
    EXPECT_STREQ(c.table.GetName(c.id).CStr(), c.name);
  }
}

TEST(StringTables, LookupsDoNotFoldCase) {
  EXPECT_EQ(NetworkFrequentStrings().GetValue("Blood"), DynEnum::kNotFound);
  EXPECT_EQ(NetworkFrequentStrings().GetValue("BLOOD"), DynEnum::kNotFound);
  EXPECT_EQ(NetworkActionNames().GetValue("meleehammer"), DynEnum::kNotFound);
  EXPECT_EQ(NetworkFrequentStrings().GetValue(""), DynEnum::kNotFound);
}

// The quick test that lets most other texts skip the lookup must never
// turn a table name into text: both ends would still agree, but every such
// item would grow on the wire.
TEST(StringTables, EveryFrequentStringTravelsAsItsId) {
  for (int32_t id = 0; id < kNetworkFrequentStringCount; ++id) {
    const char* const name = kNetworkFrequentStringNames[id];
    NetworkMessageWriter writer;
    ASSERT_TRUE(writer.WriteString(name, NetworkCompression::Compact));
    NetworkMessageReader reader(writer.Data(), writer.Size());
    int32_t sent = 0;
    ASSERT_TRUE(reader.ReadVarUInt(sent)) << name;
    EXPECT_EQ(sent, id + 1) << name;
    EXPECT_EQ(reader.Remaining(), 0) << name;
  }
}

TEST(StringTables, VariableNamesOfEveryLengthComeBackWhole) {
  for (const size_t length : {size_t{0}, size_t{1}, NetworkVariableName::kInline, NetworkVariableName::kInline + 1,
                              size_t{300}}) {
    const std::string text(length, 'q');
    NetworkMessageWriter writer;
    ASSERT_TRUE(writer.WriteString(text.c_str(), NetworkCompression::Compact));
    NetworkMessageReader reader(writer.Data(), writer.Size());
    NetworkVariableName name("stale and longer than the inline room of a name");
    ASSERT_TRUE(reader.ReadString(name, NetworkCompression::Compact)) << length;
    EXPECT_EQ(name.Length(), length);
    EXPECT_STREQ(name.CStr(), text.c_str());
    // Copies and moves keep the text wherever it lives.
    const NetworkVariableName copy = name;
    NetworkVariableName moved = std::move(name);
    EXPECT_STREQ(copy.CStr(), text.c_str());
    EXPECT_STREQ(moved.CStr(), text.c_str());
    moved = copy;
    EXPECT_STREQ(moved.CStr(), text.c_str());
  }
  // A table name read back is the table's text.
  NetworkMessageWriter writer;
  ASSERT_TRUE(writer.WriteString("health", NetworkCompression::Compact));
  NetworkMessageReader reader(writer.Data(), writer.Size());
  NetworkVariableName name;
  ASSERT_TRUE(reader.ReadString(name, NetworkCompression::Compact));
  EXPECT_TRUE(name == "health");
}

}  // namespace
