/*
 * Checks that RegisterStringIds gives each built-in key the id of its row in StringIdTable, and
 * what is logged when keys or the whole Global table are lacking. The ids are global variables, so
 * the fixture saves them before each test and writes them back afterwards. The tests load a table,
 * clear the recorder, register, and then read both the ids and the log.
 */
#include "banks/stringtable/string_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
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
  // Copies the values in row order; the destructor relies on the same order to put each one back.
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
  // Only two of the keys get a text, the first and the last row. The others must still receive
  // their ids.
  LoadData("Global", "LANGUAGE,English\nSTR_SUNDAY,Sunday\nSTR_UI_INVENTORY_BODY,Body\n", 0, false);
  recorder_.Clear();
  RegisterStringIds();

  // Pins the size of the table: adding or removing a key means changing this number, the last id
  // 1891 below and the count in the message of the test without Global.
  ASSERT_EQ(StringIdCount(), 1892);
  for (int i = 0; i < StringIdCount(); ++i) {
    ASSERT_EQ(*StringIdTable()[i].id, i) << StringIdTable()[i].key;
    ASSERT_EQ(std::strncmp(StringIdTable()[i].key, "STR_", 4), 0) << StringIdTable()[i].key;
  }
  EXPECT_EQ(STR_SUNDAY, 0);
  EXPECT_EQ(STR_MONDAY, 1);
  EXPECT_EQ(STR_UI_INVENTORY_BODY, 1891);
  EXPECT_STREQ(LocalizeString(STR_SUNDAY).CStr(), "Sunday");
  EXPECT_STREQ(LocalizeString(STR_UI_INVENTORY_BODY).CStr(), "Body");
  // A key without text is still registered, so the lookup can name it instead of calling the id
  // unknown.
  EXPECT_STREQ(LocalizeString(STR_MONDAY).CStr(), "Missing string STR_MONDAY");
}

// The keys Global lacks are summed up in one line, never one line per key.
TEST_F(StringIdTest, LackingKeysAreReportedInOneLine) {
  // Every key but the ones the case leaves out.
  const auto tableWithout = [](std::vector<std::string> leftOut) {
    std::string table = "LANGUAGE,English\n";
    for (int i = 0; i < StringIdCount(); ++i) {
      const std::string key = StringIdTable()[i].key;
      if (std::find(leftOut.begin(), leftOut.end(), key) == leftOut.end()) {
        table += key + "," + key + " text\n";
      }
    }
    return table;
  };
  struct Case {
    std::vector<std::string> leftOut;
    std::vector<std::string> lines;
  };
  // At most three keys are named, and a fourth turns into dots. They follow the order of the rows,
  // not of leftOut: Sunday is reported before Monday although the case lists Monday first.
  const Case cases[] = {
      {{}, {}},
      {{"STR_MONDAY"},
       {"1 built-in string ids have no text in the loaded tables, e.g. STR_MONDAY"}},
      {{"STR_MONDAY", "STR_SUNDAY", "STR_UI_INVENTORY_BODY"},
       {"3 built-in string ids have no text in the loaded tables, e.g. STR_SUNDAY, STR_MONDAY, "
        "STR_UI_INVENTORY_BODY"}},
      {{"STR_MONDAY", "STR_SUNDAY", "STR_TUESDAY", "STR_UI_INVENTORY_BODY"},
       {"4 built-in string ids have no text in the loaded tables, e.g. STR_SUNDAY, STR_MONDAY, "
        "STR_TUESDAY, ..."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leftOut.size());
    // The load below does not clear the table, so without this the keys of the previous case would
    // still be found.
    ClearStringtables();
    LoadData("Global", tableWithout(c.leftOut), 0, false);
    recorder_.Clear();
    RegisterStringIds();
    EXPECT_EQ(recorder_.Texts(Slot::LstF), c.lines);
    EXPECT_STREQ(LocalizeString(STR_TUESDAY).CStr(),
                 c.leftOut.size() == 4 ? "Missing string STR_TUESDAY" : "STR_TUESDAY text");
  }
}

TEST_F(StringIdTest, WithoutGlobalEveryIdIsMinusOne) {
  // The key has a text here, but in Mission; registration looks only at Global.
  LoadData("Mission", "LANGUAGE,English\nSTR_SUNDAY,Sunday\n", 2, false);
  recorder_.Clear();
  RegisterStringIds();
  for (int i = 0; i < StringIdCount(); ++i)
    ASSERT_EQ(*StringIdTable()[i].id, -1) << StringIdTable()[i].key;
  EXPECT_EQ(recorder_.Texts(Slot::LstF),
            std::vector<std::string>{
                "Cannot register the 1892 built-in string ids - global stringtable not found"});
  // Leaves just the report of the lookup itself for the check that follows.
  recorder_.Clear();
  EXPECT_TRUE(LocalizeString(STR_SUNDAY).IsEmpty());
  EXPECT_EQ(recorder_.Texts(Slot::LstF),
            std::vector<std::string>{"String id -1 is not registered"});
}

TEST(StringIdRegistrationTest, RunsBeforeEveryOtherStartUpStep) {
  EXPECT_EQ(StringIdRegistrationRecord().Priority(), 1);
  // Uses no fixture and expects the start value, so it holds after the other tests only because
  // StringIdTest restores the ids.
  EXPECT_EQ(STR_SUNDAY, -1) << "until start-up registers the ids";
}

}  // namespace
