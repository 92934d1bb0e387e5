// The item texts of option accessors reach only a writable string: a script
// that declares the out parameter as an int gets nothing and no error.

#include <gtest/gtest.h>

#include <string>

#include "bindings/scripting/options_menu_natives.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"

namespace game::test {
namespace options_item_text_test {

using ::testing::PrintToString;

constexpr const char* kClasses =
    "class OptionsAccess { proto native int GetControlType(); proto native float GetMax(); }\n"
    "class ListOptionsAccess extends OptionsAccess\n"
    "{\n"
    "\tproto native void GetItemText(int index, out int text);\n"
    "}\n"
    "class SwitchOptionsAccess extends OptionsAccess\n"
    "{\n"
    "\tproto native void GetItemText(out string text);\n"
    "}\n";

constexpr const char* kCallers =
    "int IntText()\n"
    "{\n"
    "\tListOptionsAccess list = new ListOptionsAccess();\n"
    "\tint text = 5;\n"
    "\tlist.GetItemText(0, text);\n"
    "\tint kind = list.GetControlType();\n"
    "\tdelete list;\n"
    "\treturn text * 10 + kind;\n"
    "}\n"
    "string SwitchText()\n"
    "{\n"
    "\tSwitchOptionsAccess access = new SwitchOptionsAccess();\n"
    "\tstring text = \"untouched\";\n"
    "\taccess.GetItemText(text);\n"
    "\tdelete access;\n"
    "\treturn text;\n"
    "}\n";

class OptionsItemText : public GameScriptsTest {};

TEST_F(OptionsItemText, AnIntOutParameterGetsNoTextAndNoError) {
  WriteSources(kCoreSource, kGameLibSource, kClasses + GameWith("", kCallers), kWorldSource,
               kMissionSource);
  SetupProjects();
  ASSERT_TRUE(LoadGame()) << PrintToString(Errors());
  const size_t errors = Errors().size();
  const zrn::Variable* const number = GetGameScriptModule()->CallFunction("IntText");
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->value.i, 52) << "the int is kept; a list answers control type 2";
  EXPECT_EQ(Errors().size(), errors) << PrintToString(Errors());
  // A script's own switch has no state to name: the string becomes empty.
  const zrn::Variable* const text = GetGameScriptModule()->CallFunction("SwitchText");
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->value.text != nullptr ? text->value.text : "", "");
}

}  // namespace options_item_text_test
}  // namespace game::test
