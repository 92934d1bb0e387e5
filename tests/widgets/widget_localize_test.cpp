// Localised widget texts: string-table references with their tags removed,
// argument placeholders in the text and in table texts, missing identifiers
// logged and kept, and the bounds on self-referring arguments.

#include "widgets/widget_localize.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "src/system/string_table.h"
#include "src/system/wide_string.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/widget_manager.h"

namespace zrn {
namespace {

class WidgetLocalizeTest : public ::testing::Test {
 protected:
  WidgetLocalizeTest() : table_(CreateStringTable(false)) {
    const int32_t root = table_->AddNode("root", -1);
    const int32_t menus = table_->AddNode("Menus", root);
    table_->AddNodeRow(menus, "STR_Hello", u"Hello %1", u"");
    table_->AddNodeRow(menus, "STR_Tagged", u"one<b color='red'/>two", u"");
    table_->AddNodeRow(menus, "STR_Lone", u"a < b", u"");
    table_->AddNodeRow(menus, "STR_Second", u"x%2y", u"");
  }
  ~WidgetLocalizeTest() override { table_->Release(); }

  std::u16string Run(std::string_view text, std::vector<std::string_view> arguments = {}) {
    return Localize(text, arguments, table_);
  }

  WidgetLogCapture log_;
  StringTable* table_;
};

TEST_F(WidgetLocalizeTest, ReferencesAndPlaceholdersExpandAsTheTableAndArgumentsSay) {
  struct Case {
    std::string_view text;
    std::vector<std::string_view> arguments;
    std::u16string expected;
  };
  const Case cases[] = {
      {"#STR_Hello!", {"world"}, u"Hello world!"},
      {"#STR_Hello.more", {"w"}, u"Hello w.more"},
      {"#STR_Tagged", {}, u"onetwo"},
      {"#STR_Lone", {}, u"a < b"},
      {"%0 %2 %5", {"a", "b"}, u"%0 b %5"},
      {"#STR_Hello %1", {"#STR_Tagged"}, u"Hello onetwo onetwo"},
      {"\xC4\x8D #", {}, u"\u010D #"},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(Run(each.text, each.arguments), each.expected) << each.text;
  }
  EXPECT_TRUE(WidgetLogCapture::Lines().empty());
}

TEST_F(WidgetLocalizeTest, PlainTextsDecodeWholeAroundLongAsciiRuns) {
  // Plain ASCII is widened in blocks: what follows a block, and what ends
  // the text inside one, must still be taken as a character at a time.
  const std::string a20(20, 'a');
  const std::string b17(17, 'b');
  const std::u16string wideA20(20, u'a');
  const std::u16string wideB17(17, u'b');
  struct Case {
    std::string text;
    std::u16string expected;
  };
  const Case cases[] = {
      {a20 + "\xC4\x8D" + b17, wideA20 + u"\u010D" + wideB17},
      {std::string(18, 'x') + '\0' + std::string(10, 'y'), std::u16string(18, u'x')},
      {std::string(16, 'x') + "\xFF" + a20, std::u16string(16, u'x')},
      {"\xE2\x82\xAC" + a20 + "\xE2\x82\xAC", u"\u20AC" + wideA20 + u"\u20AC"},
      {std::string(15, 'c'), std::u16string(15, u'c')},
      {std::string(32, 'd'), std::u16string(32, u'd')},
  };
  for (const Case& each : cases) EXPECT_EQ(Run(each.text), each.expected) << each.text;
  // A text longer than a widget holds is cut at the cap, with or without
  // anything to expand.
  const std::string huge(kLocalizeMaxUnits + 40, 'e');
  EXPECT_EQ(Run(huge).size(), kLocalizeMaxUnits);
  EXPECT_EQ(Run(huge + "#").size(), kLocalizeMaxUnits);
}

TEST_F(WidgetLocalizeTest, AMissingIdentifierIsLoggedEachTimeAndStaysVisible) {
  EXPECT_EQ(Run("#STR_None and #STR_None"), u"#STR_None and #STR_None");
  ASSERT_EQ(WidgetLogCapture::Lines().size(), 2u);
  for (const CapturedLine& line : WidgetLogCapture::Lines()) {
    EXPECT_EQ(line.text, "Missing string ID = STR_None");
    EXPECT_EQ(line.level, kLogError);
    EXPECT_EQ(line.channel, 64u);
  }
}

TEST_F(WidgetLocalizeTest, SelfReferringArgumentsEndAndTheOutputStopsAtItsCap) {
  // An argument is not expanded inside itself, directly or through another.
  EXPECT_EQ(Run("[%1]", {"<%1>"}), u"[<>]");
  EXPECT_EQ(Run("[%1]", {"a%2", "b%1"}), u"[ab]");
  // A placeholder brought in by a replacement is not scanned again.
  EXPECT_EQ(Run("#STR_Second", {"q", "%2%2"}), u"xy");
  // Arguments naming each other many times stay within the cap and end.
  const std::string many(4000, '%');
  std::string wide;
  for (int i = 0; i < 2000; ++i) wide += "%2";
  std::string wider;
  for (int i = 0; i < 2000; ++i) wider += "%3";
  const std::u16string out = Run("%1", {wide, wider, std::string(40000, 'z')});
  EXPECT_LE(out.size(), kLocalizeMaxUnits);
  EXPECT_GT(out.size(), 0u);
  EXPECT_EQ(Run(std::string(100000, 'a')).size(), kLocalizeMaxUnits);
}

TEST_F(WidgetLocalizeTest, TheManagerUsesItsStringTableAndANullEndedArgumentList) {
  IWidgetManager manager(table_, 1280, 720);
  const char* const arguments[] = {"there", nullptr};
  WideString out;
  manager.Localize(out, "#STR_Hello", arguments);
  EXPECT_EQ(std::u16string_view(out.Units()), u"Hello there");
  manager.Localize(out, "#STR_Hello", nullptr);
  EXPECT_EQ(std::u16string_view(out.Units()), u"Hello %1");
}

}  // namespace
}  // namespace zrn
