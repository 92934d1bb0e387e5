// Debug output, input and widget natives from script: what reaches the
// script log, the VM errors they raise, the neutral answers of a server
// without widgets or input, and what the widget natives store in widgets of
// a real widget manager (the render target's family is a test type here).

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <tuple>
#include <vector>

#include "src/script/engine/engine_natives.h"
#include "src/script/engine/input_device.h"
#include "src/script/vm/weak_ptr.h"
#include "src/system/log_print.h"
#include "tests/src/script/engine/engine_natives_fixture.h"
#include "tests/src/script/support/compile_source.h"
#include "widgets/button_widget.h"
#include "widgets/check_box_widget.h"
#include "widgets/combo_box_widget.h"
#include "widgets/edit_box_widget.h"
#include "widgets/multiline_edit_box.h"
#include "widgets/render_target_widgets.h"
#include "widgets/rich_text_widget.h"
#include "widgets/slider_widgets.h"
#include "widgets/text_listbox_widget.h"
#include "widgets/text_widget.h"
#include "widgets/video_widget.h"
#include "widgets/widget_manager.h"

namespace zrn {
namespace {

// Compiles engine_debug.c before each test body and runs the script's FreeWidgets after it.
// Derived fixtures call both steps from their own: they bind script globals after the compile,
// because only then do the globals exist, and empty them before FreeWidgets runs.
class DebugWidgetNativesTest : public test::EngineNativesFixture {
 protected:
  void SetUp() override { ASSERT_TRUE(CompileCorpus("engine_debug.c")) << ScriptErrors(); }
  void TearDown() override { Call("FreeWidgets"); }

  // Runs a void script function with arguments; the machine's error.
  std::string Call(const char* name, ScriptArgs args = {}) {
    // An error flag still set by an earlier call would otherwise be returned as the error of this
    // one.
    context_->ClearErrorFlag();
    context_->CallFunction(name, args);
    return context_->ErrorFlag() ? context_->LastError() : "";
  }
  static std::vector<std::string> ScriptLinesAt(uint32_t level) { return ScriptLines(level); }
};

TEST_F(DebugWidgetNativesTest, PrintWritesTheValuePrintersTextAtTheNormalLevel) {
  // SetUp has just compiled the scripts, and a line logged by that at this level would upset the
  // exact count below.
  ClearLogs();
  int32_t failed = -1;
  ASSERT_EQ(Run("CheckPrint", failed), "");
  const std::vector<std::string> lines = ScriptLinesAt(kLogInformation);
  ASSERT_EQ(lines.size(), 4u) << testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "42");
  EXPECT_NE(lines[1].find("<1,2,3>"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2], "'text'");
  // With position 0, rfind can match only at the start, so this tests a prefix; what follows the
  // "<" is not checked.
  EXPECT_EQ(lines[3].rfind("PrintedThing<", 0), 0u) << lines[3];
}

TEST_F(DebugWidgetNativesTest, DPrintLogsOnlyTheStackAsDumpStackDoes) {
  ClearLogs();
  ASSERT_EQ(Call("DebugPrint"), "");
  for (const test::LoggedLine& line : Logged())
    EXPECT_EQ(line.text.find("hidden text"), std::string::npos) << "level " << line.level;
  const std::vector<std::string> dumped = ScriptLinesAt(kLogError);
  ClearLogs();
  ASSERT_EQ(Call("DumpStackHere"), "");
  // Two empty dumps would compare equal as well, so the comparison below says something only if
  // the first dump has lines.
  EXPECT_FALSE(dumped.empty());
  EXPECT_EQ(dumped, ScriptLinesAt(kLogError)) << "the same dump as \"DumpStack\" writes";
}

// The outcome is a machine error and not a log line: Call returns LastError, here the title, a
// line feed and the text.
TEST_F(DebugWidgetNativesTest, Error2RaisesTitleLineBreakText) {
  EXPECT_EQ(Call("Fail"), "Broken\nthe reason");
}

TEST_F(DebugWidgetNativesTest, AServerWithoutDevicesAnswersZeroEverywhere) {
  ASSERT_EQ(Call("MakeWidgets"), "");
  // Each of these script functions answers with a number, 0 when no check failed. Run stores -1 if
  // there is no result, so a function that gave no answer fails the second expectation.
  for (const char* check : {"CheckInput", "CheckVector", "NoManager"}) {
    int32_t failed = -1;
    EXPECT_EQ(Run(check, failed), "") << check;
    EXPECT_EQ(failed, 0) << check << ": the number of the failing check in engine_debug.c";
  }
  EXPECT_EQ(Call("ActivateNothing"), "NULL pointer to Widget");
}

// Answers with values that tell the sources apart: a button gives 10 plus its index, X is positive
// and Y negative, and both have a fraction that shows how a float becomes an int.
class FakeInput : public InputDevice {
 public:
  uint8_t KeyState(int32_t) const override { return 0x80; }
  void ClearKey(int32_t) override {}
  int32_t MouseButton(int32_t button) const override { return 10 + button; }
  float MouseX() const override { return 12.75f; }
  float MouseY() const override { return -3.5f; }
  float MouseWheel() const override { return 0; }
};

TEST_F(DebugWidgetNativesTest, MouseStateReadsButtonsAndAxesAndNothingElse) {
  FakeInput input;
  SetInputDevice(&input);
  // Axes 0 to 2 are buttons, so 2 expects 10 + 2 = 12. Axes 3 and 4 are X and Y cut toward zero:
  // 12.75 gives 12, where rounding would give 13, and -3.5 gives -3, where flooring would give -4.
  // The rest expect 0; if 99 were passed on as a button, the fake would answer 109.
  const std::pair<int32_t, int32_t> cases[] = {{0, 10}, {1, 11}, {2, 12}, {3, 12},
                                               {4, -3}, {5, 0},  {99, 0}, {-1, 0}};
  for (const auto& [axis, state] : cases) {
    const Variable* const result = context_->CallFunction("MouseAxis", {axis});
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->value.i, state) << "axis " << axis;
  }
  SetInputDevice(nullptr);
}

// Points a script global of a managed class at a widget (null lets go).
void PointGlobalAt(Variable* global, Widget* widget) {
  // The global holds the address of a weak-pointer tracker, not of the widget. The reference is to
  // the slot itself, so the writes below change the script's variable.
  auto*& cell = reinterpret_cast<WeakPtrTracker*&>(global->value.p);
  // The old tracker is released before the slot is overwritten, as its address is kept nowhere
  // else in this function.
  if (cell != nullptr) cell->Release();
  cell = nullptr;
  // Acquire is given the widget as its ManagedInstance base, hence the cast. For a null widget the
  // slot simply stays empty.
  if (widget != nullptr) WeakPtrTracker::Acquire(cell, static_cast<ManagedInstance*>(widget));
}

// Adds a slider and a render target that are made in C++ and reach the script through globals. As
// members they exist before SetUp, and manager_ is destroyed only after TearDown, so the globals
// are emptied while the manager still lives.
class WidgetNativesTest : public DebugWidgetNativesTest {
 protected:
  void SetUp() override {
    DebugWidgetNativesTest::SetUp();
    // Methods are called through the object's own script class.
    slider_->SetClass(engine_natives::DeclaredClass(*context_, "SliderWidget"));
    target_->SetClass(engine_natives::DeclaredClass(*context_, "RenderTargetWidget"));
    PointGlobalAt(test::GlobalOf(*context_, "g_Slider"), slider_);
    PointGlobalAt(test::GlobalOf(*context_, "g_Target"), target_);
  }
  void TearDown() override {
    // The script's references are dropped before the base class runs FreeWidgets and before
    // manager_ is destroyed with the fixture.
    PointGlobalAt(test::GlobalOf(*context_, "g_Slider"), nullptr);
    PointGlobalAt(test::GlobalOf(*context_, "g_Target"), nullptr);
    DebugWidgetNativesTest::TearDown();
  }
  // Whether another thread can take the tree lock now.
  bool TreeLockIsFree() {
    // A lock that lets its owner in twice would look free from the thread that still holds it. The
    // async policy forces a separate thread, and get() waits for its answer.
    return std::async(std::launch::async,
                      [this] {
                        const bool free = manager_.TryLockTree();
                        if (free) manager_.UnlockTree();
                        return free;
                      })
        .get();
  }
  SliderWidget& Slider() { return *slider_; }
  RenderTargetWidget& Target() { return *target_; }

  // Declared ahead of the widgets because members are initialised in declaration order and both
  // initialisers below use it.
  IWidgetManager manager_{nullptr, 1280, 720};
  // A slider of the toolkit, over 0 to 100.
  SliderWidget* slider_ = static_cast<SliderWidget*>(
      manager_.CreateWidget(&SliderWidget::kTypeInfo, nullptr, {0, 0, 200, 20},
                            VISIBLE | EXACTPOS | EXACTSIZE, 0xFFFFFFFF, 0));
  RenderTargetWidget* target_ = static_cast<RenderTargetWidget*>(
      manager_.CreateWidget(&RenderTargetWidget::kTypeInfo, nullptr, {0, 0, 64, 64},
                            VISIBLE | EXACTPOS | EXACTSIZE, 0xFFFFFFFF, 0));
};

TEST_F(WidgetNativesTest, SliderValuesAreClampedToTheRange) {
  const std::pair<float, float> cases[] = {{-5, 0}, {12.5f, 12.5f}, {250, 100}, {100, 100}};
  for (const auto& [given, stored] : cases) {
    ASSERT_EQ(Call("SetSlider", {given}), "");
    EXPECT_EQ(Slider().GetCurrent(), stored) << given;
  }
  EXPECT_TRUE(TreeLockIsFree()) << "every operation let go of the tree lock";
}

TEST_F(WidgetNativesTest, RefreshOffsetIsTakenModuloThePeriod) {
  struct Case {
    int32_t period;
    int32_t offset;
    int32_t stored;
  };
  // 7 modulo 5 stores 2, 3 is already below its period, and 8 modulo 4 wraps to 0. Period 0 has no
  // remainder to take, and the offset 7 is then stored as 0.
  const Case cases[] = {{5, 7, 2}, {5, 3, 3}, {0, 7, 0}, {4, 8, 0}};
  for (const Case& each : cases) {
    ASSERT_EQ(Call("SetRefresh", {each.period, each.offset}), "");
    EXPECT_EQ(Target().GetRefresh(), static_cast<uint32_t>(each.period));
    EXPECT_EQ(Target().GetFrameCounter(), static_cast<uint32_t>(each.stored))
        << each.period << " " << each.offset;
  }
}

TEST_F(WidgetNativesTest, ResolutionScaleIsClampedBetweenOne256thAnd256) {
  // Both bounds are powers of two, which a float holds exactly, so plain equality works: 0 and -4
  // rise to 0.00390625, 1000 drops to 256 and 2 passes unchanged.
  const std::pair<float, float> cases[] = {{0, 1.0f / 256}, {1000, 256}, {2, 2}, {-4, 1.0f / 256}};
  for (const auto& [given, stored] : cases) {
    ASSERT_EQ(Call("SetScale", {given, given}), "");
    EXPECT_EQ(Target().GetResolutionScale()[0], stored) << given;
    EXPECT_EQ(Target().GetResolutionScale()[1], stored) << given;
  }
}

// The text, rich-text and multi-line edit widgets of the toolkit, whose
// methods their natives call directly.
class TextWidgetNativesTest : public DebugWidgetNativesTest {
 protected:
  void SetUp() override {
    DebugWidgetNativesTest::SetUp();
    // The first entry spells out the tuple type because the element type of the list cannot be
    // deduced from the bare braces of the other two.
    for (const auto& [widget, className, global] :
         {std::tuple<Widget*, const char*, const char*>{text_, "TextWidget", "g_Text"},
          {rich_, "RichTextWidget", "g_Rich"},
          {box_, "MultilineEditBoxWidget", "g_Box"}}) {
      widget->SetClass(engine_natives::DeclaredClass(*context_, className));
      PointGlobalAt(test::GlobalOf(*context_, global), widget);
    }
  }
  void TearDown() override {
    for (const char* global : {"g_Text", "g_Rich", "g_Box"}) {
      PointGlobalAt(test::GlobalOf(*context_, global), nullptr);
    }
    DebugWidgetNativesTest::TearDown();
  }
  Widget* Make(const TypeInfo* type) {
    return manager_.CreateWidget(type, nullptr, {0, 0, 200, 100}, VISIBLE | EXACTPOS | EXACTSIZE,
                                 0xFFFFFFFF, 0);
  }

  IWidgetManager manager_{nullptr, 1280, 720};
  TextWidget* text_ = static_cast<TextWidget*>(Make(&TextWidget::kTypeInfo));
  RichTextWidget* rich_ = static_cast<RichTextWidget*>(Make(&RichTextWidget::kTypeInfo));
  MultilineEditBoxWidget* box_ =
      static_cast<MultilineEditBoxWidget*>(Make(&MultilineEditBoxWidget::kTypeInfo));
};

TEST_F(TextWidgetNativesTest, ScriptsSetAndReadTheTextWidgetsThemselves) {
  int32_t failed = -1;
  ASSERT_EQ(Run("TextMethods", failed), "");
  EXPECT_EQ(failed, 0) << "the number of the failing check in engine_debug.c";
  // The four numbers differ, so swapped coordinates or an offset stored as spacing would show up.
  EXPECT_EQ(text_->GetTextOffset(), (std::array<int32_t, 2>{3, 4}));
  EXPECT_EQ(text_->GetTextSpacing(), (std::array<int32_t, 2>{5, 6}));
  EXPECT_EQ(text_->GetText(), u"plain");
  EXPECT_EQ(box_->GetLine(0), "first line");
  EXPECT_EQ(rich_->GetContentOffset(), 10.0f);
}

// The interactive widgets of the toolkit, whose methods their natives call
// directly.
class InteractiveWidgetNativesTest : public DebugWidgetNativesTest {
 protected:
  struct Bound {
    const TypeInfo* type;
    const char* className;
    const char* global;
  };
  // The order matters: SetUp fills widgets_ in step with this table, and the test below casts by
  // index without a runtime check, for instance 5 to TextListboxWidget and 6 to VideoWidget. A new
  // row belongs at the end, or those indices must change too.
  static constexpr Bound kBound[] = {
      {&ButtonWidget::kTypeInfo, "ButtonWidget", "g_Button"},
      {&CheckBoxWidget::kTypeInfo, "CheckBoxWidget", "g_Check"},
      {&EditBoxWidget::kTypeInfo, "EditBoxWidget", "g_Edit"},
      {&XComboBoxWidget::kTypeInfo, "XComboBoxWidget", "g_Combo"},
      {&SimpleProgressBarWidget::kTypeInfo, "SimpleProgressBarWidget", "g_Bar"},
      {&TextListboxWidget::kTypeInfo, "TextListboxWidget", "g_List"},
      {&VideoWidget::kTypeInfo, "VideoWidget", "g_Video"}};

  void SetUp() override {
    DebugWidgetNativesTest::SetUp();
    for (const Bound& bound : kBound) {
      Widget* const widget = manager_.CreateWidget(bound.type, nullptr, {0, 0, 200, 40},
                                                   VISIBLE | EXACTPOS | EXACTSIZE, 0xFFFFFFFF, 0);
      ASSERT_NE(widget, nullptr) << bound.className;
      widget->SetClass(engine_natives::DeclaredClass(*context_, bound.className));
      PointGlobalAt(test::GlobalOf(*context_, bound.global), widget);
      widgets_.push_back(widget);
    }
  }
  void TearDown() override {
    for (const Bound& bound : kBound)
      PointGlobalAt(test::GlobalOf(*context_, bound.global), nullptr);
    DebugWidgetNativesTest::TearDown();
  }

  IWidgetManager manager_{nullptr, 1280, 720};
  std::vector<Widget*> widgets_;
};

TEST_F(InteractiveWidgetNativesTest, ScriptsSetAndReadTheInteractiveWidgetsThemselves) {
  int32_t failed = -1;
  ASSERT_EQ(Run("InteractiveMethods", failed), "");
  EXPECT_EQ(failed, 0) << "the number of the failing check in engine_debug.c";
  const auto& rows = static_cast<const TextListboxWidget&>(*widgets_[5]);
  EXPECT_EQ(rows.GetNumItems(), 3);
  EXPECT_EQ(rows.GetItem(0, 0), "top");
  EXPECT_EQ(static_cast<const VideoWidget&>(*widgets_[6]).GetVideoName(), "clip.wmv");
  const auto& button = static_cast<const ButtonWidget&>(*widgets_[0]);
  EXPECT_EQ(button.GetText(), u"Go");
  EXPECT_EQ(button.GetTextColor(), 0xFF00FF00u);
  EXPECT_EQ(static_cast<const EditBoxWidget&>(*widgets_[2]).GetText(), u"typed");
  EXPECT_EQ(static_cast<const XComboBoxWidget&>(*widgets_[3]).GetItems(),
            (std::vector<std::u16string>{u"a", u"b"}))
      << "an index outside the list changes nothing";
}

}  // namespace
}  // namespace zrn
