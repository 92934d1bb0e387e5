// Script classes extending "ScriptedWidgetEventHandler" as the user handlers
// of real widgets: which script method each event reaches with which
// arguments, handled events against bubbling ones, the look-up of methods
// in classes that lay them out differently, and a method that waits.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "src/script/classes/engine_types.h"
#include "src/script/engine/engine_natives.h"
#include "src/system/log_print.h"
#include "tests/src/script/engine/engine_natives_fixture.h"
#include "widgets/scripted_widget_event_handler.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_types.h"

namespace zrn {
namespace {

// Handed to the script's Attach as a plain int32_t, 0 for kRecorders up to 4 for kSleeper, so
// reordering the names changes which handlers the script attaches.
enum HandlerKind : int32_t { kRecorders, kLateClicker, kQuietRecorder, kScreener, kSleeper };

// The child lies inside the parent, so an event the child's handler leaves unhandled can go up one
// level. The third widget stands outside that pair and serves as the value of widget fields in
// events.
class ScriptedWidgetHandlerTest : public test::EngineNativesFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CompileCorpus("engine_widget_handlers.c")) << ScriptErrors();
    // The script prints these names, which is how an expected line such as "OnDrop Child 12 13
    // Other" tells the widgets apart.
    parent_->SetName("Parent");
    child_->SetName("Child");
    other_->SetName("Other");
    for (Widget* widget : {parent_, child_, other_})
      widget->SetClass(engine_natives::DeclaredClass(*context_, "Widget"));
  }
  // Runs before the fixture's members are destroyed, so the script is told to drop its handlers
  // while the widget manager still exists.
  void TearDown() override { context_->CallFunction("DropHandlers", {}); }

  // Child handled by the first handler, its parent by the second.
  void Attach(HandlerKind kind) {
    // Clears an error left by an earlier call, so that the check below speaks of this call alone.
    context_->ClearErrorFlag();
    context_->CallFunction(
        "Attach", {static_cast<Instance*>(child_), static_cast<Instance*>(parent_), int32_t{kind}});
    ASSERT_FALSE(context_->ErrorFlag()) << context_->LastError();
    ASSERT_NE(child_->GetHandler(), nullptr) << "SetHandler took the scripted handler";
  }
  // Sets the number the recorder methods return: with 1 SendEvent reports the event as handled,
  // with 0 the event goes on to the parent.
  void Answer(int32_t answer) { context_->CallFunction("SetAnswer", {answer}); }
  int32_t Calls() { return context_->CallFunction("Calls", {})->value.i; }
  int32_t Naps() { return context_->CallFunction("Naps", {})->value.i; }
  // The script's printed lines since the last call, quotes taken off.
  std::vector<std::string> Printed() {
    std::vector<std::string> lines;
    for (std::string line : ScriptLines(kLogInformation)) {
      // The length check keeps a line of one single quote from counting as both ends. For example,
      // 'OnUpdate Child' with its quotes becomes OnUpdate Child without them, and unquoted lines
      // pass unchanged.
      if (line.size() >= 2 && line.front() == '\'' && line.back() == '\'')
        line = line.substr(1, line.size() - 2);
      lines.push_back(line);
    }
    // Clearing here makes each call return only what came after the one before. Tests also call
    // this and ignore the result, just to start from an empty log.
    ClearLogs();
    return lines;
  }

  // Must be declared before the widgets: members are initialised in order of declaration, and the
  // widgets' initialisers call it.
  IWidgetManager manager_{nullptr, 1280, 720};
  Widget* parent_ = manager_.CreateWidget(&FrameWidget::kTypeInfo, nullptr, {0, 0, 100, 100},
                                          VISIBLE | EXACTPOS | EXACTSIZE, 0xFFFFFFFF, 0);
  Widget* child_ = manager_.CreateWidget(&FrameWidget::kTypeInfo, parent_, {0, 0, 50, 50},
                                         VISIBLE | EXACTPOS | EXACTSIZE, 0xFFFFFFFF, 0);
  Widget* other_ = manager_.CreateWidget(&FrameWidget::kTypeInfo, nullptr, {0, 0, 10, 10},
                                         VISIBLE | EXACTPOS | EXACTSIZE, 0xFFFFFFFF, 0);
};

TEST_F(ScriptedWidgetHandlerTest, EachEventReachesItsMethodWithItsFieldsInOrder) {
  Attach(kRecorders);
  Answer(1);
  // One event and the single line the script must print for it. Most fields get different numbers
  // within a case, so swapped arguments show up in the text.
  struct Case {
    std::function<bool(Widget&)> send;
    const char* printed;
  };
  // A local copy, so that the lambdas can capture the pointer by value without capturing the
  // fixture.
  Widget* const other = other_;
  const Case cases[] = {
      {[](Widget& w) { return w.SendEvent(WidgetEventClick(&w, 1, 7, 9)); }, "OnClick Child 7 9 1"},
      {[](Widget& w) {
         // The 3 and 4 given to the constructor do not appear in the expected line; only the code
         // and the result reach the script.
         WidgetEventModalResult event(&w, 3, 4);
         event.code = 11;
         event.result = 22;
         return w.SendEvent(event);
       },
       "OnModalResult Child 11 22"},
      {[other](Widget& w) {
         // The entered widget comes before the coordinates here, whereas the drop event below
         // passes its target after them.
         WidgetEventMouseLeave event(&w, 5, 6);
         event.entered = other;
         return w.SendEvent(event);
       },
       "OnMouseLeave Child Other 5 6"},
      {[](Widget& w) {
         WidgetEventController event(&w, 40, 41);
         event.control = 8;
         event.value = -1;
         return w.SendEvent(event);
       },
       "OnController Child 8 -1"},
      {[](Widget& w) {
         WidgetEventChange event(&w, 2, 3);
         // The flag reaches the script as a number, so true is printed as 1.
         event.finished = true;
         return w.SendEvent(event);
       },
       "OnChange Child 2 3 1"},
      {[](Widget& w) {
         WidgetEventItemSelected event(&w, 1, 2);
         event.row = 3;
         event.column = 4;
         event.oldRow = -1;
         event.oldColumn = 0;
         return w.SendEvent(event);
       },
       "OnItemSelected Child 1 2 3 4 -1 0"},
      {[other](Widget& w) {
         WidgetEventDrop event(&w, 12, 13);
         event.target = other;
         return w.SendEvent(event);
       },
       "OnDrop Child 12 13 Other"},
      {[other](Widget& w) {
         WidgetEventChildAdd event(&w);
         event.child = other;
         return w.SendEvent(event);
       },
       "OnChildAdd Child Other"},
      {[](Widget& w) { return w.SendEvent(WidgetEventResize(&w, 640, 480)); },
       "OnResize Child 640 480"},
      {[](Widget& w) {
         WidgetEventKeyPress event(&w);
         // The character arrives as its code, so 'a' is printed as 97.
         event.character = 'a';
         return w.SendEvent(event);
       },
       "OnKeyPress Child 97"},
      {[](Widget& w) { return w.SendEvent(WidgetEventUpdate(&w)); }, "OnUpdate Child"},
  };
  for (const Case& each : cases) {
    // Empties the log, so lines from attaching or from the previous case are not counted for this
    // one.
    Printed();
    EXPECT_TRUE(each.send(*child_)) << each.printed;
    // Comparing the whole list also shows that no second method ran and that the parent's handler,
    // which would print a line of its own, was not asked.
    EXPECT_EQ(Printed(), std::vector<std::string>{each.printed});
  }
}

TEST_F(ScriptedWidgetHandlerTest, ANonZeroAnswerIsHandledAndZeroBubblesToTheParent) {
  Attach(kRecorders);
  Answer(0);
  Printed();
  EXPECT_FALSE(child_->SendEvent(WidgetEventClick(child_, 0, 1, 2)));
  EXPECT_EQ(Printed(), (std::vector<std::string>{"OnClick Child 1 2 0", "OnClick Child 1 2 0"}))
      << "the child's handler, then the parent's, each for the child's event";
  // The Printed call above has already emptied the log, so the count below covers the second click
  // only.
  Answer(1);
  EXPECT_TRUE(child_->SendEvent(WidgetEventClick(child_, 0, 1, 2)));
  EXPECT_EQ(Printed().size(), 1u) << "handled by the child's handler alone";
}

TEST_F(ScriptedWidgetHandlerTest, EventsWithoutAMethodAndMouseMovesNeverReachScript) {
  Attach(kRecorders);
  // With 1 as the answer, a recorder method reached by mistake would make SendEvent return true,
  // so the false results below carry weight.
  Answer(1);
  const int32_t before = Calls();
  EXPECT_FALSE(child_->SendEvent(WidgetEventMouseMove(child_, 3, 4)));
  EXPECT_FALSE(child_->SendEvent(WidgetEventFocus(child_, 3, 4)));
  EXPECT_FALSE(child_->SendEvent(WidgetEventMouseWheel(child_, 3, 4)));
  EXPECT_EQ(Calls(), before);
}

TEST_F(ScriptedWidgetHandlerTest, EveryClassFindsItsOwnMethodWhereverItLies) {
  // The first click looks "OnClick" up in a class that holds it behind two
  // other methods; a class holding it first must still call its own.
  Attach(kLateClicker);
  Answer(0);
  Printed();
  // True although the answer is set to 0: this class's own method decides the result. The recorder
  // on the parent does follow the answer, hence the false for the next click.
  EXPECT_TRUE(child_->SendEvent(WidgetEventClick(child_, 0, 0, 0)));
  EXPECT_FALSE(parent_->SendEvent(WidgetEventClick(parent_, 0, 5, 5)));
  EXPECT_EQ(Printed(), (std::vector<std::string>{"LateClicker Child", "OnClick Parent 5 5 0"}));
  // The first pair of handlers is dropped before another pair is attached to the same two widgets.
  context_->CallFunction("DropHandlers", {});
  // An override is called in place of the inherited method; the methods it
  // does not override are its base's.
  Attach(kQuietRecorder);
  EXPECT_TRUE(child_->SendEvent(WidgetEventClick(child_, 0, 0, 0)));
  // The inherited update method returns the answer 0, so the event goes on to the parent. Both
  // lines name the child, because the parent's handler is given the widget the event was made for.
  EXPECT_FALSE(child_->SendEvent(WidgetEventUpdate(child_)));
  EXPECT_EQ(Printed(),
            (std::vector<std::string>{"QuietRecorder Child", "OnUpdate Child", "OnUpdate Child"}));
}

TEST_F(ScriptedWidgetHandlerTest, TheGenericMethodSeesEveryEventFirstAndCanStopIt) {
  Attach(kScreener);
  Printed();
  Answer(1);
  EXPECT_TRUE(child_->SendEvent(WidgetEventClick(child_, 0, 4, 5)));
  EXPECT_EQ(Printed(), std::vector<std::string>{"OnEvent 0 Child 0 0"})
      << "the type, the widget and two zeros; the specific method is not called";
  Answer(0);
  // The generic method returns 0 and lets the event through to the specific one. That method
  // handles the event by itself, so the result is true even with the answer at 0.
  EXPECT_TRUE(child_->SendEvent(WidgetEventItemSelected(child_, 0, 0)));
  EXPECT_EQ(Printed(),
            (std::vector<std::string>{"OnEvent 27 Child 0 0", "Screener OnItemSelected"}))
      << "a type scripts have an identity of passes it";
}

TEST_F(ScriptedWidgetHandlerTest, AWaitingMethodIsNotEnteredAgainAndItsLateAnswerIsDropped) {
  Attach(kSleeper);
  Answer(0);
  // The counter belongs to the class and not to a handler, so it may already hold counts from
  // earlier tests. Only the growth is compared: three refused clicks must add exactly 3.
  const uint64_t refusedBefore = ScriptedWidgetEventHandler::RefusedWhileWaiting();
  const int32_t before = Naps();
  ClearLogs();
  EXPECT_FALSE(child_->SendEvent(WidgetEventClick(child_, 0, 0, 0)))
      << "its answer comes too late for this event, which goes on to the parent";
  EXPECT_EQ(Naps(), before + 1);
  for (int n = 0; n < 3; ++n) {
    EXPECT_FALSE(child_->SendEvent(WidgetEventClick(child_, 0, 0, 0)));
  }
  EXPECT_EQ(Naps(), before + 1) << "not entered again while it waits";
  EXPECT_EQ(ScriptedWidgetEventHandler::RefusedWhileWaiting(), refusedBefore + 3);
  size_t reports = 0;
  for (const test::LoggedLine& line : Logged())
    reports += line.text.find("while one of its methods still waits") != std::string::npos;
  EXPECT_LE(reports, 1u) << "one line for the process, however many events";
  // Lets the waiting method run to its end. Without this step the click below would be refused
  // like the three before it.
  context_->ProcessThreads(150, nullptr);
  const std::vector<std::string> printed = ScriptLines(kLogInformation);
  // ScriptLines returns the lines as they were logged, so the quotes that Printed would strip are
  // part of the text searched for.
  ASSERT_NE(std::find(printed.begin(), printed.end(), "'Sleeper woke'"), printed.end());
  EXPECT_FALSE(child_->SendEvent(WidgetEventClick(child_, 0, 0, 0)));
  EXPECT_EQ(Naps(), before + 2) << "called again once it returned";
}

TEST_F(ScriptedWidgetHandlerTest, AWidgetOutlivingItsHandlerSendsPastIt) {
  Attach(kRecorders);
  // Any recorder still attached to the child or the parent would now handle the click, so the
  // false result below shows that neither is reached.
  Answer(1);
  context_->CallFunction("DropHandlers", {});
  EXPECT_EQ(child_->GetHandler(), nullptr);
  EXPECT_FALSE(child_->SendEvent(WidgetEventClick(child_, 0, 0, 0)));
}

TEST_F(ScriptedWidgetHandlerTest, TheHandlerClassesBuildTheToolkitsHandlerPart) {
  Class* const base = context_->FindClass("ScriptedWidgetEventHandler", false);
  Class* const derived = context_->FindClass("QuietRecorder", false);
  ASSERT_NE(base, nullptr);
  ASSERT_NE(derived, nullptr);
  EXPECT_NE(dynamic_cast<ScriptedWidgetEventHandlerClass*>(derived), nullptr)
      << "a class two steps down the family has the family's descriptor";
  EXPECT_EQ(derived->NativeSize(), ScriptedWidgetEventHandlerClass::kNativeSize);
  // Builds the instance from C++ with no widget attached, to show that the native handler part
  // comes from the class itself and can be recovered from a bare instance.
  Instance* const made = context_->NewInstanceVarArgs(*derived, {});
  ASSERT_NE(made, nullptr);
  EXPECT_NE(ScriptedWidgetEventHandler::FromInstance(made), nullptr);
  made->Release();
}

}  // namespace
}  // namespace zrn
