// The action types' names and their display configuration: the defaults,
// what a "CfgActions" class sets, the text placeholders becoming string
// formats and the shortcut names resolved through the lookup.

#include "entities/ui_action_type_infos.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "core/strings/c_string.h"

namespace ui_action_type_infos_test {
namespace {

// A user-action table of three names, matched as the input table is.
int32_t FindTestShortcut(const char* name) {
  // The position in this table is the shortcut number the tests expect: "Action" is 1 and "Gear"
  // is 2. The loop's bound has to match the number of names.
  static const char* const kNames[] = {"MoveForward", "Action", "Gear"};
  for (int32_t i = 0; i < 3; ++i) {
    if (StrICmp(kNames[i], name) == 0) return i;
  }
  // The same value a record holds when it has no shortcut, so an unknown name ends up as none.
  return -1;
}

// The records are shared by the whole program, not held by the fixture. They are reset before each
// test for a known start and after it so that nothing loaded here reaches other tests.
class ActionTypeInfosTest : public ::testing::Test {
 protected:
  void SetUp() override { InitUIActionTypeInfos(); }
  void TearDown() override { InitUIActionTypeInfos(); }

  // Wraps the given classes in CfgActions, parses them and loads the records from the result. The
  // function returns void because ASSERT_EQ leaves it with a plain return.
  void Load(const std::string& classes) {
    const std::string text = "class CfgActions {\n" + classes + "\n};\n";
    QIPreprocessedStream in(
        std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
    ASSERT_EQ(file_.ParseStream(in), LSOK);
    LoadUIActionTypeInfos(file_.FindEntry("CfgActions").GetPointer(), &FindTestShortcut);
  }

  ParamFile file_;
};

TEST(ActionTypeNamesTest, NamesByValueAndNothingOutside) {
  EXPECT_STREQ(FindUIActionTypeName(0).CStr(), "None");
  EXPECT_STREQ(FindUIActionTypeName(97).CStr(), "ObjectAction");
  EXPECT_STREQ(FindUIActionTypeName(140).CStr(), "Tell");
  // 140 is the last value with a name, so 141 and -1 test both edges.
  EXPECT_TRUE(FindUIActionTypeName(141).IsEmpty());
  EXPECT_TRUE(FindUIActionTypeName(-1).IsEmpty());
  EXPECT_EQ(UIActionTypeByName("getindriver"), 1);
  // One shared string per name.
  EXPECT_EQ(FindUIActionTypeName(5).CStr(), FindUIActionTypeName(5).CStr());
}

TEST_F(ActionTypeInfosTest, EveryRecordStartsWithTheDefaults) {
  for (int32_t type : {0, 1, 99, 140}) {
    const UIActionTypeInfo& info = GetUIActionTypeInfo(type);
    EXPECT_EQ(info.priority, 0.0f);
    EXPECT_TRUE(info.show);
    EXPECT_FALSE(info.showWindow);
    EXPECT_TRUE(info.hideOnUse);
    EXPECT_EQ(info.shortcut, -1);
    EXPECT_TRUE(info.text.IsEmpty() && info.textDefault.IsEmpty() && info.textSimple.IsEmpty() &&
                info.textRich.IsEmpty());
    EXPECT_EQ(info.radius, 2.0f);
  }
  // The addresses are compared: a type outside the range gets record 0 itself, not a copy or a
  // null.
  EXPECT_EQ(&GetUIActionTypeInfo(141), &GetUIActionTypeInfo(0));
}

TEST_F(ActionTypeInfosTest, AClassSetsItsTypeOnly) {
  Load(
      "class GetInDriver { priority = 5.5; show = 0; showWindow = 1; hideOnUse = 0; shortcut = "
      "\"action\";"
      " text = \"Get in %1 as driver\"; textRich = \"<img/> %1\"; radius = 3.5; };");
  const UIActionTypeInfo& driver = GetUIActionTypeInfo(1);
  EXPECT_EQ(driver.priority, 5.5f);
  EXPECT_FALSE(driver.show);
  EXPECT_TRUE(driver.showWindow);
  EXPECT_FALSE(driver.hideOnUse);
  EXPECT_EQ(driver.shortcut, 1) << "names match ignoring case";
  EXPECT_STREQ(driver.text.CStr(), "Get in %s as driver");
  // The class gives no textDefault or textSimple, so both take over the text after its conversion,
  // with "%s" already in place of "%1".
  EXPECT_STREQ(driver.textDefault.CStr(), "Get in %s as driver");
  EXPECT_STREQ(driver.textSimple.CStr(), "Get in %s as driver");
  EXPECT_STREQ(driver.textRich.CStr(), "<img/> %1") << "the rich text is kept as written";
  EXPECT_EQ(driver.radius, 3.5f);
  // The neighbouring type shows that the class was stored under its own number only.
  EXPECT_EQ(GetUIActionTypeInfo(2).priority, 0.0f);
  EXPECT_EQ(GetUIActionTypeInfo(2).radius, 2.0f);
}

TEST_F(ActionTypeInfosTest, ShortcutAndRadiusRules) {
  Load(
      "class Heal { shortcut = \"NoSuchAction\"; };"
      "class Repair { radius = 0; shortcut = \"\"; };"
      "class Refuel { shortcut = \"GEAR\"; };");
  // A name the lookup does not know counts as no shortcut, just like the empty one of Repair.
  EXPECT_EQ(GetUIActionTypeInfo(5).shortcut, -1);
  EXPECT_EQ(GetUIActionTypeInfo(5).radius, 2.0f);
  EXPECT_EQ(GetUIActionTypeInfo(6).shortcut, -1);
  // A written 0 is kept as a radius and told apart from an absent entry, which gives 2 as for Heal
  // above.
  EXPECT_EQ(GetUIActionTypeInfo(6).radius, 0.0f);
  EXPECT_EQ(GetUIActionTypeInfo(7).shortcut, 2);
}

TEST_F(ActionTypeInfosTest, OwnTextsAreConvertedAndEmptyOnesFollowTheText) {
  Load("class GetOut { text = \"Out %1\"; textDefault = \"Leave %2 now\"; textSimple = \"\"; };");
  const UIActionTypeInfo& out = GetUIActionTypeInfo(8);
  // The digit is dropped, so "%2" becomes the same "%s" as "%1" would; the number does not choose
  // an argument.
  EXPECT_STREQ(out.textDefault.CStr(), "Leave %s now");
  // An empty text in the config counts as not given and is replaced by the converted text.
  EXPECT_STREQ(out.textSimple.CStr(), "Out %s");
}

// Only a percent sign directly followed by a digit changes, and only that one digit is replaced:
// "%12" becomes "%s" and the left-over "2". In "%%1" the second sign is the one before the digit,
// so the first stays. A sign at the end or before a letter is kept.
TEST(ActionTextConversionTest, DigitsAfterPercentBecomeStringFormats) {
  const struct {
    const char* text;
    const char* converted;
  } kCases[] = {
      {"%1", "%s"},         {"%12", "%s2"},
      {"100%", "100%"},     {"%%1", "%%s"},
      {"a %s b", "a %s b"}, {"%1 and %2", "%s and %s"},
      {"%x%3", "%x%s"},     {"", ""},
  };
  for (const auto& c : kCases)
    EXPECT_STREQ(ConvertActionTextForFormat(c.text).CStr(), c.converted) << c.text;
  EXPECT_TRUE(ConvertActionTextForFormat(nullptr).IsEmpty());
}

TEST_F(ActionTypeInfosTest, AReloadResetsTheShortcutAndRadius) {
  Load("class Tell { shortcut = \"Action\"; radius = 7; priority = 2; };");
  ASSERT_EQ(GetUIActionTypeInfo(140).shortcut, 1);
  // A second file without shortcut and radius. Both have to fall back to -1 and 2 instead of
  // keeping 1 and 7 from the first load, while the priority it does give replaces the old one.
  ParamFile second;
  const std::string text = "class CfgActions { class Tell { priority = 3; }; };";
  QIPreprocessedStream in(
      std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
  ASSERT_EQ(second.ParseStream(in), LSOK);
  LoadUIActionTypeInfos(second.FindEntry("CfgActions").GetPointer(), &FindTestShortcut);
  EXPECT_EQ(GetUIActionTypeInfo(140).shortcut, -1);
  EXPECT_EQ(GetUIActionTypeInfo(140).radius, 2.0f);
  EXPECT_EQ(GetUIActionTypeInfo(140).priority, 3.0f);
  // Without a class the load returns with the records as they were, so not even the resets above
  // take place.
  LoadUIActionTypeInfos(nullptr, &FindTestShortcut);
  EXPECT_EQ(GetUIActionTypeInfo(140).priority, 3.0f) << "no class reads nothing";
}

}  // namespace
}  // namespace ui_action_type_infos_test
