/*
 * Pins down how DynEnum hands out ids and treats letter case, and how EnumNameTable searches a
 * fixed table. Ids count up from 0 in the order in which names are first added, and adding a known
 * name returns its id. AddValue and GetValueLowerCase fold the name first, while AddValueChecked
 * and GetValue take it as written, so which pair is used decides whether two spellings are one
 * entry.
 */
#include "core/dyn_enum.h"

#include <gtest/gtest.h>

#include <string>

#include "core/strings/enum_name_table.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

TEST(DynEnumTest, AddValueFoldsCaseAndCheckedAddKeepsIt) {
  DynEnum values;
  EXPECT_EQ(values.AddValue("Rifle"), 0);
  EXPECT_EQ(values.AddValue("RIFLE"), 0);
  EXPECT_EQ(values.AddValue("pistol"), 1);
  EXPECT_STREQ(values.GetName(0).CStr(), "rifle");

  EXPECT_EQ(values.AddValueChecked("Axe"), 2);
  EXPECT_EQ(values.AddValueChecked("axe"), 3);
  EXPECT_EQ(values.AddValueChecked("Axe"), 2);
  EXPECT_EQ(values.GetValue("Axe"), 2);
  // "Axe" and "axe" are stored but "AXE" is not, so the exact lookup misses, while the folding one
  // searches for "axe" and finds 3.
  EXPECT_EQ(values.GetValue("AXE"), DynEnum::kNotFound);
  EXPECT_EQ(values.GetValueLowerCase("AXE"), 3);
  // AddValue stored "rifle", so the spelling that was passed in cannot be found exactly.
  EXPECT_EQ(values.GetValue("RIFLE"), DynEnum::kNotFound);
  EXPECT_EQ(values.GetValueLowerCase("RIFLE"), 0);
  EXPECT_EQ(values.Size(), 4);
}

TEST(DynEnumTest, ClosedEnumRefusesNewNames) {
  RecordingFrameFunctions recorder;
  const char* const names[] = {"Walk", "Run", "Sprint"};
  DynEnum values(names, 3);
  // Building from an array closes the enum at once.
  EXPECT_TRUE(values.IsClosed());
  EXPECT_EQ(values.GetValue("Run"), 1);

  EXPECT_EQ(values.AddValueChecked("Crawl"), DynEnum::kNotFound);
  EXPECT_TRUE(
      recorder.Contains(Slot::ErrF, "DynEnum has already been closed, cannot add more items"));
  EXPECT_EQ(values.GetValue("Crawl"), DynEnum::kNotFound);
  // A closed enum still returns the id of a name it already holds.
  EXPECT_EQ(values.AddValueChecked("Sprint"), 2);
  EXPECT_EQ(values.Size(), 4);  // three names and the closing entry
  EXPECT_TRUE(values.GetName(3).IsNull());
  EXPECT_TRUE(values.GetName(99).IsNull());
  EXPECT_TRUE(values.GetName(-1).IsNull());
}

TEST(DynEnumTest, LowerCasingCutsLongNamesAt255Characters) {
  DynEnum values;
  const std::string longName(300, 'X');
  const int32_t id = values.AddValue(longName.c_str());
  EXPECT_EQ(values.GetName(id).GetLength(), 255u);
  // 256 characters are cut to the same 255 as the 300 above, so both names share one entry.
  EXPECT_EQ(values.AddValue(std::string(256, 'x').c_str()), id);
  EXPECT_EQ(values.GetValueLowerCase(longName.c_str()), id);
}

TEST(DynEnumTest, ClearStartsTheIdsAgain) {
  DynEnum values;
  values.AddValue("a");
  values.AddValue("b");
  values.Close();
  values.Clear();
  EXPECT_FALSE(values.IsClosed());
  EXPECT_EQ(values.GetValue("a"), DynEnum::kNotFound);
  // Clear also reopens the enum: "b" had id 1 before and now gets 0.
  EXPECT_EQ(values.AddValueChecked("b"), 0);
}

TEST(EnumNameTableTest, FindsNamesWithoutRegardToCase) {
  static const EnumName kStances[] = {
      {0, "Stand"}, {1, "Crouch"}, {2, "Prone"}, {1, "crouch"}, {-1, ""}};
  EXPECT_EQ(EnumNameTable::GetValue(kStances, "PRONE"), 2);
  EXPECT_EQ(EnumNameTable::GetValue(kStances, "crouch"), 1);  // the first row wins
  EXPECT_EQ(EnumNameTable::GetValue(kStances, "Swim"), INT32_MIN);
  // An empty name counts as a miss although the last row holds one, so the result is not that
  // row's -1.
  EXPECT_EQ(EnumNameTable::GetValue(kStances, ""), EnumNameTable::kNotFound);
  EXPECT_EQ(EnumNameTable::GetValueByString(kStances, RString("stand")), 0);
  EXPECT_EQ(EnumNameTable::GetValueByString(kStances, RString()), EnumNameTable::kNotFound);
}

}  // namespace
