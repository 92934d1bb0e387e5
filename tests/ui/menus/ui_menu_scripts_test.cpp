// The menus as the game's scripts drive them: the manager's and panels'
// natives on the real objects, a script-made scripted menu opened through
// the game's "CreateScriptedMenu", and its events reaching the script's
// methods with their fields.

#include <gtest/gtest.h>

#include <string>

#include "bindings/scripting/class_descriptors.h"
#include "bindings/scripting/game_descriptors.h"
#include "bindings/scripting/game_object.h"
#include "src/script/vm/weak_ptr.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"
#include "tests/widgets/widget_font_support.h"
#include "ui/menus/ui_manager.h"
#include "ui/menus/ui_scripted_menu.h"
#include "widgets/widget_manager.h"

namespace menus_test {
namespace {

using ::testing::PrintToString;

// Script source compiled with the game. The "proto native" lines bind to the natives of the real
// menu classes, while TestMenu's methods are plain script that leave what they received in the g_
// globals, where Int and Float read it back. OnClick answers x > 100, so one method gives a test
// both answers: x 50 is declined and x 150 is handled.
constexpr const char* kMenuClasses =
    "class UIMenuPanel : Managed\n"
    "{\n"
    "\tproto native UIMenuPanel GetParentMenu();\n"
    "\tproto native UIMenuPanel GetSubMenu();\n"
    "\tproto native UIMenuPanel GetVisibleMenu();\n"
    "\tproto native bool IsVisible();\n"
    "\tproto native bool CanClose();\n"
    "\tproto native void Close();\n"
    "\tproto native UIMenuPanel EnterScriptedMenu(int id);\n"
    "}\n"
    "class UIScriptedMenu extends UIMenuPanel {}\n"
    "class UIManager\n"
    "{\n"
    "\tproto native UIScriptedMenu EnterScriptedMenu(int id, UIMenuPanel parent);\n"
    "\tproto native UIMenuPanel GetMenu();\n"
    "\tproto native void HideScriptedMenu(UIMenuPanel menu);\n"
    "\tproto native bool IsDialogQueued();\n"
    "\tproto native void ShowDialog(string caption, string text, int id, int type, int button,"
    " int meaning, Managed handler);\n"
    "}\n"
    "int g_Clicks;\n"
    "int g_X;\n"
    "int g_Button;\n"
    "int g_Dialog;\n"
    "int g_Result;\n"
    "float g_Delta;\n"
    "int g_Shown;\n"
    "class TestMenu extends UIScriptedMenu\n"
    "{\n"
    "\tbool OnClick(Managed w, int x, int y, int button)\n"
    "\t{\n"
    "\t\tg_Clicks = g_Clicks + 1; g_X = x; g_Button = button;\n"
    "\t\treturn x > 100;\n"
    "\t}\n"
    "\tbool OnModalResult(Managed w, int x, int y, int code, int result)\n"
    "\t{\n"
    "\t\tg_Dialog = code; g_Result = result;\n"
    "\t\treturn true;\n"
    "\t}\n"
    "\tvoid Update(float timeslice) { g_Delta = timeslice; }\n"
    "\tvoid OnShow() { g_Shown = 1; }\n"
    "\tvoid OnHide() { g_Shown = 2; }\n"
    "}\n"
    "TestMenu g_First;\n"
    "TestMenu g_Second;\n";

// Spliced into the game class by GameWith. Each menu is stored in a global before it is returned,
// so the functions in kCallers can reach it later as g_First or g_Second. An id other than 1 or 2
// gives NULL, which means no menu.
constexpr const char* kGameMethods =
    "\tproto native UIManager GetUIManager();\n"
    "\tUIScriptedMenu CreateScriptedMenu(int id)\n"
    "\t{\n"
    "\t\tif (id == 1) { g_First = new TestMenu(); return g_First; }\n"
    "\t\tif (id == 2) { g_Second = new TestMenu(); return g_Second; }\n"
    "\t\treturn NULL;\n"
    "\t}\n";

// Entry points for the C++ side. They take no parameters because Call passes only a name, and
// yes-or-no answers come back as int 1 or 0 so that a test can read them from value.i.
constexpr const char* kCallers =
    "UIMenuPanel OpenMain() { return GetGame().GetUIManager().EnterScriptedMenu(1, NULL); }\n"
    "UIMenuPanel OpenChild() { return g_First.EnterScriptedMenu(2); }\n"
    "UIMenuPanel Current() { return GetGame().GetUIManager().GetMenu(); }\n"
    "UIMenuPanel ChildsParent() { return g_Second.GetParentMenu(); }\n"
    "int ChildVisible() { if (g_Second.IsVisible()) return 1; return 0; }\n"
    "void HideMain() { GetGame().GetUIManager().HideScriptedMenu(g_First); }\n"
    "int SecondGone() { if (g_Second) return 0; return 1; }\n"
    "void Ask() { GetGame().GetUIManager().ShowDialog(\"c\", \"t\", 9, 1, 0, 0, g_First); }\n"
    "int Queued() { if (GetGame().GetUIManager().IsDialogQueued()) return 1; return 0; }\n"
    "void Forget() { if (g_First) delete g_First; if (g_Second) delete g_Second; }\n";

class MenuScriptsTest : public game::test::GameScriptsTest {
 protected:
  // The factory is installed in the constructor because gtest runs SetUp afterwards, and SetUp is
  // where the scripts are loaded. It is global state, so the destructor takes it out again for the
  // tests that follow.
  MenuScriptsTest() {
    game::InstallNativeInstanceFactory("UIScriptedMenuClass", &UIScriptedMenu::Factory());
  }
  ~MenuScriptsTest() override {
    // The script's menus are deleted first, while the manager and the factory are still in place.
    // The module can be null here when loading failed in SetUp. Forget checks each reference
    // before deleting, since a test may have opened one menu, or had the second one closed
    // already.
    if (game::GetGameScriptModule() != nullptr) Call("Forget");
    ui_.reset();
    game::InstallNativeInstanceFactory("UIScriptedMenuClass", nullptr);
  }
  void SetUp() override {
    WriteSources(game::test::kCoreSource, game::test::kGameLibSource,
                 std::string(kMenuClasses) + game::test::GameWith(kGameMethods, kCallers),
                 game::test::kWorldSource, game::test::kMissionSource);
    SetupProjects();
    // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs with a
    // null ui_ or without a module.
    ASSERT_TRUE(LoadGame()) << PrintToString(Errors());
    ui_ = std::make_unique<UIManager>(widgets_, host_);
    // The manager is registered only once it exists. The scripts reach it through
    // GetGame().GetUIManager(), so this has to come before the first Call that opens a menu.
    SetUIManager(ui_.get());
  }
  // Needs a loaded module. The result may be null: Panel checks for that, while the tests that
  // read value.i directly count on a function that returns an int.
  static zrn::Variable* Call(const char* function) {
    return game::GetGameScriptModule()->CallFunction(function);
  }
  // A script result of a menu class is a counted reference: the tracker
  // of the menu's managed anchor.
  static UIMenuPanel* Panel(const char* function) {
    // Null comes back in four cases: no result, a null reference, a tracker whose object is gone,
    // and an object that is no menu panel. The dynamic_cast crosses from the weak-pointer base to
    // the panel, which a static_cast between the two could not check.
    const zrn::Variable* const result = Call(function);
    if (result == nullptr || result->value.p == nullptr) return nullptr;
    zrn::WeakPtrBase* const target = static_cast<zrn::WeakPtrTracker*>(result->value.p)->Target();
    return target != nullptr ? dynamic_cast<UIMenuPanel*>(target) : nullptr;
  }
  // A global that is not found gives -12345, which no test here expects, so a misspelt name fails
  // instead of passing as zero.
  int32_t Int(const char* name) const {
    const zrn::Variable* const value = GameGlobal(name);
    return value != nullptr ? value->value.i : -12345;
  }
  float Float(const char* name) const {
    const zrn::Variable* const value = GameGlobal(name);
    return value != nullptr ? value->value.f : -12345.0f;
  }

  // The order matters: ui_ is built from widgets_ and host_ and is declared after them, so it is
  // also destroyed before them.
  zrn::IWidgetManager widgets_{nullptr, 1280, 720};
  GameUIManagerHost host_;
  std::unique_ptr<UIManager> ui_;
};

TEST_F(MenuScriptsTest, ScriptsOpenMenusThroughTheGameAndFollowTheirLinks) {
  UIMenuPanel* const main = Panel("OpenMain");
  ASSERT_NE(main, nullptr) << PrintToString(Errors());
  EXPECT_NE(dynamic_cast<UIScriptedMenu*>(main), nullptr)
      << "a script-made menu is a scripted menu";
  EXPECT_EQ(Panel("Current"), main);
  // This goes through the panel's own native, which takes just an id: the parent is the panel it
  // is called on, g_First, whereas the manager's native takes the parent as an argument.
  UIMenuPanel* const child = Panel("OpenChild");
  ASSERT_NE(child, nullptr) << PrintToString(Errors());
  EXPECT_EQ(Panel("Current"), child);
  EXPECT_EQ(Panel("ChildsParent"), main);
  EXPECT_EQ(main->GetSubMenu(), child);
  EXPECT_EQ(Call("ChildVisible")->value.i, 0) << "the script gave no layout";

  // Hiding the parent takes the submenu with it. No script statement clears g_Second, yet the
  // reference tests false afterwards because the object behind it has been deleted.
  Call("HideMain");
  EXPECT_EQ(Call("SecondGone")->value.i, 1) << "the submenu is closed, through its class";
  EXPECT_EQ(Panel("Current"), nullptr);
}

TEST_F(MenuScriptsTest, EventsReachTheScriptsMethodsWithTheirFields) {
  UIMenuPanel* const main = Panel("OpenMain");
  ASSERT_NE(main, nullptr) << PrintToString(Errors());
  EXPECT_EQ(Int("g_Shown"), 1) << "OnShow ran";
  // The arguments are widget, button, x, y. At x 50 the script returns false and at x 150 true,
  // and OnEvent passes both answers on. g_Clicks reaches 2 because a declined click still ran the
  // method.
  zrn::WidgetEventClick near(nullptr, 2, 50, 7);
  EXPECT_FALSE(main->OnEvent(near));
  zrn::WidgetEventClick far(nullptr, 1, 150, 7);
  EXPECT_TRUE(main->OnEvent(far));
  EXPECT_EQ(Int("g_Clicks"), 2);
  EXPECT_EQ(Int("g_X"), 150);
  EXPECT_EQ(Int("g_Button"), 1);

  main->Update(0.25f);
  EXPECT_FLOAT_EQ(Float("g_Delta"), 0.25f);

  // Ask names g_First as the handler and 9 as the dialog's id. The same 9 is put in the result's
  // code below, as an answer to that dialog would carry it.
  Call("Ask");
  EXPECT_EQ(Call("Queued")->value.i, 1);
  ui_->PopDialog();  // no box layout in this test: the result goes by hand
  zrn::WidgetEventModalResult result(nullptr);
  result.code = 9;
  result.result = 3;
  EXPECT_TRUE(main->OnEvent(result));
  EXPECT_EQ(Int("g_Dialog"), 9);
  EXPECT_EQ(Int("g_Result"), 3);
}

}  // namespace
}  // namespace menus_test
