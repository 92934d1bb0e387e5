#include "banks/stringtable/string_ids.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/init_functions.h"
#include "tests/banks/stringtable/stringtable_fixture.h"

namespace {

using vorn::test::Slot;
using vorn::test::StringtableTest;

// Registration writes every id variable; the test puts them back.
class StringIdTest : public StringtableTest {
 protected:
  StringIdTest() {
    for (int i = 0; i < StringIdCount(); ++i) saved_.push_back(*StringIdTable()[i].id);
  }
  ~StringIdTest() override {
    for (int i = 0; i < StringIdCount(); ++i) *StringIdTable()[i].id = saved_[i];
  }

 private:
  std::vector<int32_t> saved_;
};

TEST_F(StringIdTest, EveryKeyGetsTheIdOfItsRow) {
  LoadData("Global", "LANGUAGE,English\nSTR_SUNDAY,Sunday\nSTR_UI_INVENTORY_BODY,Body\n", 0, false);
  recorder_.Clear();
  RegisterStringIds();

  ASSERT_EQ(StringIdCount(), 1856);
  for (int i = 0; i < StringIdCount(); ++i) {
    ASSERT_EQ(*StringIdTable()[i].id, i) << StringIdTable()[i].key;
    ASSERT_EQ(std::strncmp(StringIdTable()[i].key, "STR_", 4), 0) << StringIdTable()[i].key;
  }
  EXPECT_EQ(STR_SUNDAY, 0);
  EXPECT_EQ(STR_MONDAY, 1);
  EXPECT_EQ(STR_UI_INVENTORY_BODY, 1855);
  EXPECT_STREQ(LocalizeString(STR_SUNDAY).CStr(), "Sunday");
  EXPECT_STREQ(LocalizeString(STR_UI_INVENTORY_BODY).CStr(), "Body");
  EXPECT_STREQ(LocalizeString(STR_MONDAY).CStr(), "Missing string STR_MONDAY");
  EXPECT_TRUE(recorder_.Contains(Slot::LstF, "Cannot register unknown string STR_MONDAY"));
  EXPECT_EQ(recorder_.Texts(Slot::LstF).size(), 1854u) << "one report per key that Global lacks";
}

TEST_F(StringIdTest, WithoutGlobalEveryIdIsMinusOne) {
  LoadData("Mission", "LANGUAGE,English\nSTR_SUNDAY,Sunday\n", 2, false);
  RegisterStringIds();
  for (int i = 0; i < StringIdCount(); ++i)
    ASSERT_EQ(*StringIdTable()[i].id, -1) << StringIdTable()[i].key;
  recorder_.Clear();
  EXPECT_TRUE(LocalizeString(STR_SUNDAY).IsEmpty());
  EXPECT_EQ(recorder_.Texts(Slot::LstF),
            std::vector<std::string>{"String id -1 is not registered"});
}

TEST(StringIdRegistrationTest, RunsBeforeEveryOtherStartUpStep) {
  EXPECT_EQ(StringIdRegistrationRecord().Priority(), 1);
  EXPECT_EQ(STR_SUNDAY, -1) << "until start-up registers the ids";
}

}  // namespace
