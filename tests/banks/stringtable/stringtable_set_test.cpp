#include "banks/stringtable/stringtable_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banks/stringtable/localized_string.h"
#include "banks/stringtable/stringtable.h"
#include "tests/banks/stringtable/stringtable_fixture.h"

namespace {

using vorn::test::Slot;
using vorn::test::StringtableTest;

std::string Table(const char* key, const char* text) {
  return std::string("LANGUAGE,English\n") + key + "," + text + "\n";
}

std::vector<std::string> TableOrder() {
  std::vector<std::string> names;
  for (int i = 0; i < TheStringtables().TableCount(); ++i) {
    names.emplace_back(TheStringtables().Table(i).Name().CStr());
  }
  return names;
}

TEST_F(StringtableTest, AHigherPriorityTableWinsUntilItIsUnloaded) {
  ASSERT_TRUE(
      LoadData("Global", Table("STR_DOOR", "global door") + "STR_ONLY_GLOBAL,g\n", 0, false));
  ASSERT_TRUE(LoadData("Mission", Table("STR_DOOR", "mission door"), 2, true));

  RString tableName;
  EXPECT_STREQ(LocalizeStringWithTable("str_door", tableName).CStr(), "mission door");
  EXPECT_STREQ(tableName.CStr(), "Mission");
  EXPECT_STREQ(LocalizeStringByName("STR_ONLY_GLOBAL").CStr(), "g");

  UnloadStringtable("MISSION");
  EXPECT_STREQ(LocalizeStringWithTable("STR_DOOR", tableName).CStr(), "global door");
  EXPECT_STREQ(tableName.CStr(), "Global");
  UnloadStringtable("Mission");  // nothing left of that name
  EXPECT_EQ(TableOrder(), std::vector<std::string>{"Global"});
}

TEST_F(StringtableTest, TablesAreOrderedByPriorityThenByFirstLoad) {
  LoadData("A", Table("STR_K", "a"), 2, false);
  LoadData("B", Table("STR_K", "b"), 2, false);
  LoadData("C", Table("STR_K", "c"), 5, false);
  LoadData("D", Table("STR_K", "d"), 0, false);
  LoadData("E", Table("STR_K", "e"), 2, false);
  EXPECT_EQ(TableOrder(), (std::vector<std::string>{"C", "A", "B", "E", "D"}));
  EXPECT_EQ(Text("STR_K"), "c");
  UnloadStringtable("C");
  EXPECT_EQ(Text("STR_K"), "a") << "the first loaded of equal priorities is searched first";

  // A table keeps its place and priority when loaded again.
  LoadData("d", Table("STR_OTHER", "x"), 9, false);
  EXPECT_EQ(TableOrder(), (std::vector<std::string>{"A", "B", "E", "D"}));
  EXPECT_FLOAT_EQ(TheStringtables().FindTable("D")->Priority(), 0.0f);
}

TEST_F(StringtableTest, LoadingAgainAddsNewKeysAndKeepsTheFirstTexts) {
  LoadData("Global", "LANGUAGE,English\nSTR_A,first a\nSTR_B,first b\n", 0, false);
  recorder_.Clear();
  LoadData("Global", "LANGUAGE,English\nstr_a,second a\nSTR_B,second b\nSTR_C,c\n", 0, false);
  EXPECT_EQ(Text("STR_A"), "first a");
  EXPECT_EQ(Text("STR_B"), "first b");
  EXPECT_EQ(Text("STR_C"), "c");
  EXPECT_EQ(recorder_.Texts(Slot::LstF),
            (std::vector<std::string>{"Item str_a listed twice", "Item STR_B listed twice"}));

  // With clear the table starts over.
  LoadData("Global", "LANGUAGE,English\nSTR_A,cleared a\n", 0, true);
  EXPECT_EQ(Text("STR_A"), "cleared a");
  EXPECT_EQ(Text("STR_B"), "<none>");
  EXPECT_EQ(TheStringtables().FindTable("Global")->Count(), 1);
}

TEST_F(StringtableTest, KeysKeepTheirCaseAndMatchWithoutIt) {
  LoadData("Global", Table("Str_MixedCase", "text"), 0, false);
  const StringtableEntry* const entry =
      TheStringtables().FindTable("global")->Find("STR_MIXEDCASE");
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(entry->key.CStr(), "Str_MixedCase");
}

TEST_F(StringtableTest, LookupsOfAMissingKey) {
  LoadData("Global", Table("STR_HERE", "here"), 0, false);
  recorder_.Clear();
  RString tableName("stale");
  EXPECT_TRUE(FindLocalizedText("STR_GONE").IsNull());
  EXPECT_FALSE(IsLocalized("STR_GONE"));
  EXPECT_TRUE(LocalizeStringWithTable("STR_GONE", tableName).IsNull());
  EXPECT_TRUE(tableName.IsNull());
  EXPECT_TRUE(recorder_.Texts(Slot::LstF).empty()) << "only the plain lookup reports";

  EXPECT_TRUE(LocalizeStringByName("STR_GONE").IsEmpty());
  EXPECT_EQ(recorder_.Texts(Slot::LstF), std::vector<std::string>{"String STR_GONE not found"});
}

TEST_F(StringtableTest, ReferencesBeginWithAnAtSign) {
  LoadData("Mission", Table("STR_NOTE", "a note"), 2, false);
  const struct {
    const char* text;
    const char* result;
    const char* table;
  } cases[] = {
      {"@STR_NOTE", "a note", "Mission"},
      {"@STR_MISSING", "", ""},
      {"STR_NOTE", "STR_NOTE", ""},
      {"plain @ text", "plain @ text", ""},
  };
  for (const auto& test : cases) {
    RString tableName("stale");
    EXPECT_STREQ(LocalizeReference(test.text, tableName).CStr(), test.result) << test.text;
    EXPECT_STREQ(tableName.CStr(), test.table) << test.text;
  }
}

// String ids

TEST_F(StringtableTest, StringIdsCopyTheGlobalTextsInOrder) {
  LoadData("Global", "LANGUAGE,English\nSTR_ONE,one\nSTR_TWO,two\n", 0, false);
  LoadData("Mission", Table("STR_TWO", "mission two"), 2, false);
  recorder_.Clear();

  EXPECT_EQ(RegisterStringId("STR_TWO"), 0);
  EXPECT_EQ(RegisterStringId("str_one"), 1);
  EXPECT_EQ(RegisterStringId("STR_ABSENT"), 2);
  EXPECT_EQ(recorder_.Texts(Slot::LstF),
            std::vector<std::string>{"Cannot register unknown string STR_ABSENT"});
  EXPECT_STREQ(LocalizeString(0).CStr(), "two") << "ids read the Global table only";
  EXPECT_STREQ(LocalizeString(1).CStr(), "one");
  EXPECT_STREQ(LocalizeString(2).CStr(), "Missing string STR_ABSENT");

  // Texts are copied at registration.
  LoadData("Global", "LANGUAGE,English\nSTR_ONE,new one\nSTR_ABSENT,found late\n", 0, true);
  EXPECT_STREQ(LocalizeString(1).CStr(), "one");
  EXPECT_STREQ(LocalizeString(2).CStr(), "Missing string STR_ABSENT");

  recorder_.Clear();
  EXPECT_TRUE(LocalizeString(3).IsEmpty());
  EXPECT_TRUE(LocalizeString(-1).IsEmpty());
  EXPECT_EQ(recorder_.Texts(Slot::LstF),
            (std::vector<std::string>{"String id 3 is not registered",
                                      "String id -1 is not registered"}));

  ClearStringtables();
  EXPECT_EQ(TheStringtables().RegisteredCount(), 0);
}

TEST_F(StringtableTest, WithoutAGlobalTableNoIdIsHandedOut) {
  LoadData("Mission", Table("STR_ONE", "one"), 2, false);
  recorder_.Clear();
  EXPECT_EQ(RegisterStringId("STR_ONE"), -1);
  EXPECT_TRUE(LocalizeString(-1).IsEmpty());
  EXPECT_EQ(
      recorder_.Texts(Slot::LstF),
      (std::vector<std::string>{"Cannot register string STR_ONE - global stringtable not found",
                                "String id -1 is not registered"}));
}

// Formatting

LocalizedStringArray Format(const char* format, std::vector<const char*> arguments,
                            int32_t formatKind = LocalizedString::kPlainText) {
  LocalizedStringArray array;
  array.SetFormat(formatKind, RString(format));
  for (const char* argument : arguments)
    array.AddArgument(LocalizedString::kPlainText, RString(argument));
  return array;
}

TEST_F(StringtableTest, FormatsTakeTheirArgumentsInOrder) {
  const struct {
    const char* format;
    std::vector<const char*> arguments;
    const char* result;
  } cases[] = {
      {"%s killed %s (%d%%)", {"A"}, "A killed  (d%)"},
      {"no placeholder", {"A"}, "no placeholder"},
      {"100%%", {}, "100%"},
      {"%s and %s", {"one", "two", "three"}, "one and two"},
      {"ends with %", {"A"}, "ends with "},
      {"%%s", {"A"}, "%s"},
      {"%", {}, ""},
      {"%s%s", {"a", "b"}, "ab"},
  };
  for (const auto& test : cases) {
    EXPECT_STREQ(FormatLocalizedString(Format(test.format, test.arguments)).CStr(), test.result)
        << test.format;
  }
}

TEST_F(StringtableTest, FormatsAndArgumentsMayBeKeys) {
  LoadData("Global", "LANGUAGE,English\nSTR_KILLED,%s was killed by %s\nSTR_BEAR,a bear\n", 0,
           false);
  LocalizedStringArray array;
  array.SetFormat(LocalizedString::kPlainText, RString("replaced"));
  array.SetFormat(LocalizedString::kStringtableKey, RString("STR_KILLED"));
  array.AddArgument(LocalizedString::kPlainText, RString("Survivor"));
  array.AddArgument(LocalizedString::kStringtableKey, RString("STR_BEAR"));
  ASSERT_EQ(array.Size(), 3);
  EXPECT_STREQ(FormatLocalizedString(array).CStr(), "Survivor was killed by a bear");
}

TEST_F(StringtableTest, AnEmptyFormatArrayIsReported) {
  EXPECT_TRUE(FormatLocalizedString(LocalizedStringArray()).IsNull());
  EXPECT_TRUE(recorder_.Contains(Slot::ErrF, "No localization format string"));
}

}  // namespace
