/*
 * Checks the lookups that turn an enum value into its name, for entity events, mission events and
 * entity list categories. The first test calls them through function pointers, so one loop serves
 * all three, and a value outside a table must give the one error name that IsEnumNameNotFound
 * recognises. The second test ties the entity event table to its name array row by row.
 */
#include "entities/entity_name_tables.h"

#include <gtest/gtest.h>

#include <cstring>

#include "entities/entity_events.h"

namespace {

TEST(EntityNameTables, ValuesGiveTheirNamesAndOthersTheSharedErrorName) {
  struct Case {
    const InternedString& (*lookup)(int32_t);
    int32_t value;
    const char* name;  // null: the shared "ERROR"
  };
  const Case cases[] = {{GetEntityEventName, 0, "Killed"},
                        {GetEntityEventName, 30, "ControlsShifted"},
                        {GetEntityEventName, 55, "UserAnimDone"},
                        {GetEntityEventName, 56, nullptr},
                        // The closing row's value is never matched.
                        {GetEntityEventName, -1, nullptr},
                        {GetMissionEventName, 0, "Ended"},
                        {GetMissionEventName, 1, "SelectedActionPerformed"},
                        {GetMissionEventName, 3, "SelectedActionChanged"},
                        {GetMissionEventName, 5, "ControlsShifted"},
                        {GetMissionEventName, 6, nullptr},
                        {GetEntityListCategoryName, 0, "Near"},
                        {GetEntityListCategoryName, 4, "Default"},
                        {GetEntityListCategoryName, 5, nullptr},
                        {GetEntityListCategoryName, -1, nullptr}};
  for (const Case& c : cases) {
    const InternedString& name = c.lookup(c.value);
    if (c.name == nullptr) {
      EXPECT_TRUE(IsEnumNameNotFound(name)) << c.value;
      EXPECT_STREQ(name.CStr(), "ERROR");
    } else {
      EXPECT_STREQ(name.CStr(), c.name) << c.value;
      EXPECT_FALSE(IsEnumNameNotFound(name)) << c.value;
    }
  }
}

TEST(EntityNameTables, TheEntityTableIsTheEventNameArrayAndLookupsReturnItsRows) {
  const EnumNameEntry* const rows = GetEntityEventNames();
  // Holds only while the rows are in value order without gaps, which lets the value serve as the
  // row index here.
  for (int32_t i = 0; i < kEntityEventCount; ++i) {
    EXPECT_EQ(rows[i].value, i);
    EXPECT_STREQ(rows[i].name.CStr(), kEntityEventNames[i]);
    // Compares addresses, not text: a lookup that built an equal string elsewhere would fail.
    EXPECT_EQ(&GetEntityEventName(i), &rows[i].name);
  }
  // The table has one row more than there are events; this last one closes it with a null name, so
  // the index is still in bounds.
  EXPECT_TRUE(rows[kEntityEventCount].name.IsNull());
  // The same text in two tables, under different values.
  EXPECT_EQ(EntityEventTypeFromName("ControlsShifted"), 30);
  EXPECT_STREQ(GetMissionEventNames()[5].name.CStr(), "ControlsShifted");
}

}  // namespace
