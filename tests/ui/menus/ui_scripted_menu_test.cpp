// Screens and scripted menus: events forwarded to script methods with
// their answers and the two native rules, the scripted lifecycle, the hint
// bar and the slide-in of fading panels.

#include "ui/menus/ui_scripted_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/ui/menus/menu_fixtures.h"
#include "widgets/text_widget.h"
#include "widgets/widget_flags.h"

namespace menus_test {
namespace {

constexpr const char* kMenuLayout = "tests/scripted_menu.layout";
// The exact flags make positions and sizes pixels, and the slide-in test depends on the numbers:
// Panel3 is 100 high at x 40, Panel1 is 80 high at x 0. The other widgets are found by name, so
// renaming one here breaks the test that looks for it.
constexpr const char* kMenuDescription = R"(layout
  widget FrameWidget MenuRoot
    property size 1 1
    widget ButtonWidget LoadGame
    widget ButtonWidget Quit
    widget ButtonWidget Locked
    widget TextWidget DemoLabel
    widget FrameWidget Panel1
      property position 0 0
      property size 300 80
      property hexactpos 1
      property vexactpos 1
      property hexactsize 1
      property vexactsize 1
    widget FrameWidget Panel3
      property position 40 0
      property size 300 100
      property hexactpos 1
      property vexactpos 1
      property hexactsize 1
      property vexactsize 1
    widget FrameWidget XboxHint
      widget TextWidget XboxHintA
      widget ImageWidget XboxHintA_icon
      widget TextWidget XboxHintB
      widget ImageWidget XboxHintB_icon
)";

// A scripted menu whose script is a table: each method it "has" answers
// the given value; every call is written down with its arguments.
class TableScriptedMenu final : public UIScriptedMenu {
 public:
  // A name that is absent means the script class has no such method, which differs from a method
  // that is there and answers false. CallScript returns nullopt for the first and the value for
  // the second.
  std::map<std::string, bool> methods;
  std::vector<std::string> calls;

 protected:
  std::optional<bool> CallScript(const char* method,
                                 std::span<const UIScriptArgument> arguments) override {
    std::string call = method;
    for (const UIScriptArgument& argument : arguments) call += " " + Text(argument);
    // The call is recorded before the lookup, so calls to methods the table lacks are listed as
    // well. The event tests depend on this, as they define no methods at all.
    calls.push_back(call);
    const auto found = methods.find(method);
    if (found == methods.end()) return std::nullopt;
    return found->second;
  }
  zrn::Widget* CallScriptInit() override {
    calls.emplace_back("Init");
    // Loaded through the manager from the path that SetUp serves, so it takes the same way as any
    // other layout.
    return GetUIManager()->LoadLayout(kMenuLayout);
  }

 private:
  // The alternatives are tried in turn and the widget comes last, where std::get would throw on
  // any further type added to the variant. Floats print with six decimals, so 0.5 becomes
  // "0.500000" in the expected calls.
  static std::string Text(const UIScriptArgument& argument) {
    if (const int32_t* const n = std::get_if<int32_t>(&argument)) return std::to_string(*n);
    if (const float* const f = std::get_if<float>(&argument)) return std::to_string(*f);
    if (const bool* const b = std::get_if<bool>(&argument)) return *b ? "true" : "false";
    zrn::Widget* const widget = std::get<zrn::Widget*>(argument);
    return widget != nullptr ? widget->GetName() : "null";
  }
};

class ScriptedMenuTest : public MenuTest {
 protected:
  void SetUp() override {
    // The layout must be served before Init, because Init calls CallScriptInit and that loads it.
    Serve(kMenuLayout, kMenuDescription);
    ASSERT_TRUE(menu_.Init());
  }
  // Needs a layout root, so it must not be used before Init or after Cleanup.
  zrn::Widget* Find(const char* name) const { return menu_.GetLayoutRoot()->FindAnyWidget(name); }
  bool Click(const char* name) {
    zrn::WidgetEventClick click(Find(name), 0, 5, 6);
    return menu_.OnEvent(click);
  }

  TableScriptedMenu menu_;
};

TEST_F(ScriptedMenuTest, AClickOnLoadGameIsHandledWhateverTheScriptSays) {
  struct Case {
    const char* widget;
    std::optional<bool> script;  // none: the class has no "OnClick"
    bool handled;
  };
  // For LoadGame the click counts as handled even when the script answers false or has no OnClick.
  // For Quit the script's answer decides, and no method at all counts as not handled.
  const Case cases[] = {{"LoadGame", false, true},
                        {"LoadGame", std::nullopt, true},
                        {"Quit", false, false},
                        {"Quit", std::nullopt, false},
                        {"Quit", true, true}};
  for (const Case& c : cases) {
    // Without this an answer from an earlier case would remain, and the cases with no OnClick
    // would test something else.
    menu_.methods.clear();
    if (c.script.has_value()) menu_.methods["OnClick"] = *c.script;
    EXPECT_EQ(Click(c.widget), c.handled) << c.widget;
  }
}

TEST_F(ScriptedMenuTest, EventsReachTheirMethodsWithTheEventsFields) {
  // Drops the "Init" recorded during SetUp, which would shift the indices checked below.
  menu_.calls.clear();
  zrn::WidgetEventModalResult result(Find("Quit"), 1, 2);
  result.code = 12;
  result.result = 4;
  menu_.OnEvent(result);
  zrn::WidgetEventItemSelected selected(Find("Quit"), 3, 4);
  selected.row = 5;
  selected.column = 6;
  selected.oldRow = 7;
  selected.oldColumn = 8;
  menu_.OnEvent(selected);
  zrn::WidgetEventMouseLeave leave(Find("Quit"), 9, 10);
  leave.entered = Find("LoadGame");
  menu_.OnEvent(leave);
  // Three events make six calls, as each goes to the general OnEvent and then to its own method.
  // The odd indices are therefore the specific methods.
  ASSERT_EQ(menu_.calls.size(), 6u);
  EXPECT_EQ(menu_.calls[1], "OnModalResult Quit 1 2 12 4");
  EXPECT_EQ(menu_.calls[3], "OnItemSelected Quit 3 4 5 6 7 8");
  // The widget being entered comes before the coordinates, directly after the widget being left.
  EXPECT_EQ(menu_.calls[5], "OnMouseLeave Quit LoadGame 9 10");
  // rfind with position 0 tests for a prefix. OnEvent's remaining arguments are left open here.
  EXPECT_EQ(menu_.calls[0].rfind("OnEvent Quit ", 0), 0u) << "OnEvent comes first";
}

TEST_F(ScriptedMenuTest, AClosingMenuHandlesNothingAfterItsScript) {
  // The order tested is script OnEvent, then the closing check, then the LoadGame rule. With false
  // the event falls through to the closing panel, which declines even LoadGame. With true the
  // script has already handled it, so a click on Quit succeeds on the same closing menu.
  menu_.methods["OnEvent"] = false;
  menu_.Close();
  EXPECT_FALSE(Click("LoadGame")) << "the closing panel answers before the click rule";
  menu_.methods["OnEvent"] = true;
  EXPECT_TRUE(Click("Quit")) << "the script's own OnEvent still decides";
}

TEST_F(ScriptedMenuTest, AMouseEnteringMovesTheFocusUnlessTheWidgetRefusesIt) {
  struct Case {
    const char* widget;
    bool disabled;
    bool focused;
  };
  const Case cases[] = {{"Quit", false, true}, {"Quit", true, false}, {"Locked", false, false}};
  Find("Locked")->SetFlags(zrn::NOFOCUS);
  for (const Case& c : cases) {
    // Focus is cleared before each case. Otherwise the focus Quit gains in the first case would
    // still be there when the disabled Quit is tried.
    manager_.SetFocus(nullptr, true);
    zrn::Widget* const widget = Find(c.widget);
    widget->Enable(!c.disabled);
    zrn::WidgetEventMouseEnter enter(widget, 1, 1);
    // Entering is reported as not handled in each case, including the one that moves the focus.
    EXPECT_FALSE(menu_.OnEvent(enter));
    EXPECT_EQ(manager_.GetFocus() == widget, c.focused) << c.widget << c.disabled;
    widget->Enable(true);
  }
}

TEST_F(ScriptedMenuTest, TheLifecycleCallsTheScriptAroundThePanel) {
  // Kept in a local because GetLayoutRoot returns null after Cleanup. The pointer is not followed
  // after that point.
  zrn::Widget* const root = menu_.GetLayoutRoot();
  EXPECT_FALSE(root->IsVisible()) << "Init hides the root";
  EXPECT_EQ(root->GetUserData(), &menu_);
  menu_.calls.clear();
  menu_.Show(true);
  EXPECT_TRUE(root->IsVisible());
  EXPECT_EQ(root->GetParent(), Workspace());
  menu_.Update(0.5f);
  menu_.Show(false);
  EXPECT_FALSE(root->IsVisible());
  menu_.Cleanup();
  EXPECT_EQ(menu_.GetLayoutRoot(), nullptr);
  // Comparing the whole list pins the order and also shows that nothing else was called, such as a
  // second Init.
  EXPECT_EQ(menu_.calls,
            (std::vector<std::string>{"OnShow", "Update 0.500000", "OnHide", "Cleanup"}));
}

TEST_F(ScriptedMenuTest, ShowingTheMenuAgainKeepsItsOneLayout) {
  zrn::Widget* const root = menu_.GetLayoutRoot();
  // The count catches a second widget tree, which the root pointer alone would not reveal if a new
  // layout were loaded beside the old one.
  const size_t widgets = manager_.WidgetCount();
  menu_.calls.clear();
  ui_->ShowScriptedMenu(&menu_, nullptr);
  ui_->HideScriptedMenu(&menu_);
  ui_->ShowScriptedMenu(&menu_, nullptr);
  EXPECT_EQ(menu_.GetLayoutRoot(), root);
  EXPECT_EQ(manager_.WidgetCount(), widgets);
  EXPECT_EQ(std::count(menu_.calls.begin(), menu_.calls.end(), "Init"), 0);
  EXPECT_TRUE(root->IsVisible());
}

TEST_F(ScriptedMenuTest, OneFadingPanelSlidesUpFromItsHeightIn025Seconds) {
  zrn::Widget* const third = Find("Panel3");
  zrn::Widget* const first = Find("Panel1");
  // Null slots are skipped: five entries with one panel among them give a slide-in count of 1.
  zrn::Widget* const panels[] = {nullptr, nullptr, third, nullptr, nullptr};
  menu_.SetFadingPanels(panels);
  ASSERT_EQ(menu_.SlideInCount(), 1);
  EXPECT_FLOAT_EQ(third->GetPos()[0], 40.0f) << "x is kept";
  EXPECT_FLOAT_EQ(third->GetPos()[1], 100.0f) << "it starts a full height down";
  EXPECT_FLOAT_EQ(first->GetPos()[1], 0.0f) << "the others stay";

  // Two frames pass before a menu's panels move; then 4 x speed x dt each.
  const float expected[] = {100.0f, 100.0f, 64.0f, 36.0f, 16.0f, 4.0f, 0.0f, 0.0f};
  for (float y : expected) {
    menu_.Update(0.05f);
    EXPECT_NEAR(third->GetPos()[1], y, 1e-3f);
  }
  EXPECT_EQ(menu_.SlideInCount(), 0) << "a step that moves nothing ends the slide-in";
  EXPECT_FLOAT_EQ(Find("DemoLabel")->GetAlpha(), 1.0f);
}

TEST_F(ScriptedMenuTest, TheDemoLabelFadesWithTheFirstPanel) {
  zrn::Widget* const panels[] = {Find("Panel1")};
  menu_.SetFadingPanels(panels);
  EXPECT_FLOAT_EQ(Find("DemoLabel")->GetAlpha(), 0.0f);
  menu_.Update(0.05f);
  menu_.Update(0.05f);
  menu_.Update(0.05f);  // progress 0.2
  // The first two updates are the waiting frames, so just the third one counts. The alpha is the
  // progress squared, 0.2 x 0.2 = 0.04, not the progress itself.
  EXPECT_NEAR(Find("DemoLabel")->GetAlpha(), 0.04f, 0.005f);
}

TEST_F(ScriptedMenuTest, TheHintBarShowsTextsAndDimsTheIconsWithout) {
  // Hints are numbered from 1, so 1 is the A pair and 2 the B pair. A hint without a text hides
  // its label, but the icon stays and only changes colour.
  menu_.UpdateHint(1);
  EXPECT_FALSE(Find("XboxHintA")->IsVisible());
  EXPECT_EQ(Find("XboxHintA_icon")->GetColor(), UIScreen::kHintIconDimmed);
  menu_.UpdateHint(2);
  auto* const back = static_cast<zrn::TextWidget*>(Find("XboxHintB"));
  EXPECT_TRUE(back->IsVisible());
  EXPECT_FALSE(back->GetText().empty());
  EXPECT_EQ(back->GetColor(), UIScreen::kHintShown);
  EXPECT_EQ(Find("XboxHintB_icon")->GetColor(), UIScreen::kHintShown);
  menu_.UpdateHint(5);  // no such button: nothing to do
  // Zero elapsed time is enough, as hiding the bar does not wait for any timer.
  menu_.Update(0.0f);
  EXPECT_FALSE(Find("XboxHint")->IsVisible()) << "a screen that wants no hints hides the bar";
}

}  // namespace
}  // namespace menus_test
