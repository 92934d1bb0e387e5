// The committed string tables: their size, their order and exact lookup.

#include <gtest/gtest.h>

#include <set>
#include <string>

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

}  // namespace
