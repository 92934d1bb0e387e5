/*
 * Checks the table of user actions: finding a row by name, each row's text key, and the text shown
 * once a string table is loaded. The plain tests need just the built-in tables. UserActionTextTest
 * also loads strings and registers ids, which writes to program-wide variables, so it saves and
 * restores them. Row numbers such as 78 and 327 are written out, so inserting or moving rows means
 * changing them here.
 */
#include "input/user_action_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banks/stringtable/string_ids.h"
#include "tests/banks/stringtable/stringtable_fixture.h"

namespace {

using vorn::test::StringtableTest;

// Row 326 is the last one, so 327 and -1 are the nearest numbers outside the table; both give an
// empty name, not null.
TEST(UserActionTableTest, NamesAreFoundIgnoringCase) {
  EXPECT_EQ(FindUserAction("lOoKdOwN"), 78);
  EXPECT_EQ(FindUserAction("MoveForward"), 0);
  EXPECT_EQ(FindUserAction("FREECAMRAISESENSITIVITY"), 326);
  EXPECT_EQ(FindUserAction("LookDownward"), -1);
  EXPECT_EQ(FindUserAction(""), -1);
  EXPECT_EQ(FindUserAction(static_cast<const char*>(nullptr)), -1);
  EXPECT_STREQ(GetUserActionName(78), "LookDown");
  EXPECT_STREQ(GetUserActionName(327), "");
  EXPECT_STREQ(GetUserActionName(-1), "");
}

// This also proves that no two names are equal when case is ignored, since the later one would
// find the earlier row.
TEST(UserActionTableTest, EveryNameFindsItsOwnRow) {
  for (int32_t i = 0; i < kUserActionCount; ++i) EXPECT_EQ(FindUserAction(GetUserActionName(i)), i);
}

TEST(UserActionTableTest, DisplayTextKeysFollowTheWordRuleAndItsExceptions) {
  struct Case {
    const char* name;
    const char* key;
  };
  // The rule starts a new word at a capital or a number and keeps a unit with its number: Raise1m
  // becomes RAISE_1M. A run of capitals is one word up to the last, as in UI_RADIAL. The
  // exceptions have keys of their own: AimHeadUp shares LookUp's key, and YFIXED stays whole where
  // the rule would give Y_FIXED.
  const Case cases[] = {
      {"MoveForward", "STR_USRACT_MOVE_FORWARD"},
      {"HollTerrainRaise1m", "STR_USRACT_HOLL_TERRAIN_RAISE_1M"},
      {"HollTerrainLower50cm", "STR_USRACT_HOLL_TERRAIN_LOWER_50CM"},
      {"User1", "STR_USRACT_USER_1"},
      {"User20", "STR_USRACT_USER_20"},
      {"UIRadialHorizontal", "STR_USRACT_UI_RADIAL_HORIZONTAL"},
      {"DSInterface", "STR_USRACT_NETWORK_DS_INTERFACE"},
      {"CutThroat", "STR_ACTION_CutThroat"},
      {"Salute", "STR_ACTION_Salute"},
      {"Shave", "STR_ACTION_Shave"},
      {"Throw", "STR_ACTION_THROW"},
      {"AltTab", "STR_NO_CHANGE"},
      {"AimHeadUp", "STR_USRACT_LOOK_UP"},
      {"LookUp", "STR_USRACT_LOOK_UP"},
      {"CarAimDown", "STR_USRACT_AIM_DOWN"},
      {"HollMagnetizeYFixed", "STR_USRACT_HOLL_MAGNETIZE_YFIXED"},
      {"freeCamLowerSensitivity", "STR_USRACT_FREECAM_LOWER_SENSITIVITY"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(GetUserActionTextKey(FindUserAction(c.name)), c.key) << c.name;
  }
}

// Every row's key is one of the program's registered string ids.
TEST(UserActionTableTest, EveryKeyIsABuiltInStringId) {
  std::vector<std::string> keys;
  // Copied into strings so that the search compares the texts and not the pointers.
  for (int i = 0; i < StringIdCount(); ++i) keys.emplace_back(StringIdTable()[i].key);
  for (int32_t i = 0; i < kUserActionCount; ++i) {
    EXPECT_NE(std::find(keys.begin(), keys.end(), GetUserActionTextKey(i)), keys.end())
        << GetUserActionName(i);
  }
}

class UserActionTextTest : public StringtableTest {
 protected:
  // RegisterStringIds stores its results through the id pointers of the table, which other tests
  // share. Their values are saved in table order and written back by the same index.
  UserActionTextTest() {
    for (int i = 0; i < StringIdCount(); ++i) saved_.push_back(*StringIdTable()[i].id);
  }
  ~UserActionTextTest() override {
    for (int i = 0; i < StringIdCount(); ++i) *StringIdTable()[i].id = saved_[i];
  }

 private:
  std::vector<int32_t> saved_;
};

TEST_F(UserActionTextTest, RowsSharingAKeyShowOneText) {
  LoadData("Global",
           "LANGUAGE,English\nSTR_USRACT_LOOK_DOWN,Look down\nSTR_NO_CHANGE,No change\n"
           "STR_ACTION_CutThroat,Cut throat\n",
           0, false);
  // Registered after the load, when the keys already have their texts.
  RegisterStringIds();

  // Rows 78 and 29 are different actions with one key, so they get the same id and text.
  EXPECT_EQ(GetUserActionTextId(78), GetUserActionTextId(29));
  EXPECT_STREQ(GetUserActionDescription(FindUserAction("lookdown")).CStr(), "Look down");
  EXPECT_STREQ(GetUserActionDescription(29).CStr(), "Look down");
  EXPECT_STREQ(GetUserActionDescription(310).CStr(), "No change");
  EXPECT_STREQ(GetUserActionDescription(138).CStr(), "Cut throat");
  EXPECT_STREQ(GetUserActionDescription(327).CStr(), "");
}

TEST(SensitivityLevelNamesTest, NamesAndLevelsMapBothWays) {
  EXPECT_EQ(SensitivityLevelFromName("Low"), 0);
  EXPECT_EQ(SensitivityLevelFromName("medium"), 1);
  EXPECT_EQ(SensitivityLevelFromName("HIGH"), 2);
  // An unknown name gives INT32_MIN, which cannot be taken for a level or for a plain -1.
  EXPECT_EQ(SensitivityLevelFromName("Ultra"), INT32_MIN);
  EXPECT_STREQ(SensitivityLevelName(2).CStr(), "High");
  EXPECT_STREQ(SensitivityLevelName(3).CStr(), "");
  EXPECT_STREQ(SensitivityLevelName(-1).CStr(), "");
}

}  // namespace
