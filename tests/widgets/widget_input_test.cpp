// Pointer frames through the widget manager: hover, presses, double clicks,
// dragging and dropping, the focus on a click, the modal widget, the active
// window with its focus memory, and the controller's focus navigation.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "resources/textures/null_texture_device.h"
#include "resources/textures/texture_flags.h"
#include "resources/textures/zrn_texture.h"
#include "tests/widgets/widget_test_support.h"
#include "widgets/image_widget.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_types.h"

namespace zrn {
namespace {

// The function-local static is one log for the whole test program, since frames made with a plain
// new have no constructor argument to receive one. It outlives a fixture, so WidgetInputTest
// clears it at the start and Taken() empties it between steps.
std::vector<std::string>& EventLog() {
  static std::vector<std::string> log;
  return log;
}

// The time the manager sees, in performance counter ticks. It moves when a test adds to it, so
// double click timing does not depend on how fast the test runs. SetClock takes a function
// pointer, which is why this is a global and not a fixture member.
int64_t gNow = 0;
int64_t TestClock() {
  return gNow;
}
constexpr int64_t kMillisecond = platform::kPerformanceFrequency / 1000;

// A frame that notes every event it gets as "name:Event@x,y".
class LoggedFrame : public FrameWidget {
 public:
  // Events bubble from a child to its parent, so the first condition keeps a parent from noting
  // its children's events as its own. DropReceived is let through whatever widget it names. The
  // base call at the end keeps the usual dispatch working, and its result decides whether the
  // event counts as handled.
  bool OnEvent(const WidgetEvent& event) override {
    if (event.widget == this || event.IsKindOf(&WidgetEventDropReceived::kTypeInfo)) {
      std::string line = GetName() + ":" + event.GetClassName();
      // IsKindOf also accepts derived events: a WidgetEventMouseButtonDown passes as a
      // WidgetEventMouseButton, while GetClassName() above gives the derived name.
      if (event.IsKindOf(&WidgetEventMouseButton::kTypeInfo) ||
          event.IsKindOf(&WidgetEventDrag::kTypeInfo) ||
          event.IsKindOf(&WidgetEventDrop::kTypeInfo) ||
          event.IsKindOf(&WidgetEventDropReceived::kTypeInfo)) {
        line += "@" + std::to_string(event.x) + "," + std::to_string(event.y);
      }
      // Layout passes and pointer moves would add lines that the expected lists do not care about,
      // so these two kinds stay out of the log but are still dispatched.
      if (!event.IsKindOf(&WidgetEventUpdate::kTypeInfo) &&
          !event.IsKindOf(&WidgetEventMouseMove::kTypeInfo)) {
        EventLog().push_back(line);
      }
    }
    return FrameWidget::OnEvent(event);
  }
};

// A control: what the focus moves between.
class LoggedControl : public LoggedFrame {
 public:
  // Being a control class makes the widget a candidate for the focus; the plain LoggedFrame
  // windows in these tests hold controls without being chosen themselves.
  bool IsControlClass() const override { return true; }
  // The pointer refers into the member string, so it is good until nextRight is assigned again or
  // the widget is freed.
  const char* GetNextRight() const override { return nextRight.c_str(); }
  const char* GetNextDown() const override { return nextDown.c_str(); }
  std::string nextRight;
  std::string nextDown;
};

// Entry 0 is the left button. A frame carries the state of the buttons, not a change: 0 is up and
// -1 is held.
constexpr std::array<int32_t, 3> kUp{0, 0, 0};
constexpr std::array<int32_t, 3> kLeftDown{-1, 0, 0};

class WidgetInputTest : public ::testing::Test {
 protected:
  // The clock is installed before a test can send input, so no press is stamped with real time.
  WidgetInputTest() {
    EventLog().clear();
    gNow = 1000 * kMillisecond;
    manager_.SetClock(&TestClock);
  }

  // The rectangle is in pixels relative to the parent, because both EXACT flags are added for the
  // caller. An explicit flags argument replaces VISIBLE, so a caller who wants a visible widget
  // has to repeat it; passing 0 gives a hidden one. Flags and rectangle are set without a layout,
  // and adding the widget to the tree then places it once.
  template <typename Type = LoggedFrame>
  Type* Add(const char* name, const WidgetRect& pixels, Widget* parent = nullptr,
            uint32_t flags = VISIBLE) {
    auto* const widget = new Type();
    manager_.AttachWidget(*widget);
    widget->SetName(name);
    widget->SetFlags(flags | EXACTPOS | EXACTSIZE, false);
    widget->SetRect(pixels, false);
    if (parent != nullptr) {
      parent->AddChild(widget, true);
    } else {
      manager_.AddRoot(widget);
    }
    return widget;
  }
  // Presses and releases come from the difference to the previous frame, so two frames with the
  // same buttons make one press at most.
  void Frame(int32_t x, int32_t y, const std::array<int32_t, 3>& buttons = kUp) {
    manager_.OnMouseInput(x, y, buttons, 0, nullptr);
  }
  // If the pointer was elsewhere before, the first of the two frames also brings the enter and
  // leave events of the move.
  void Click(int32_t x, int32_t y) {
    Frame(x, y, kLeftDown);
    Frame(x, y, kUp);
  }
  // Swapping leaves the log empty, so a call returns just what happened since the last one.
  // Calling it for its side effect discards the events of the setup.
  static std::vector<std::string> Taken() {
    std::vector<std::string> taken;
    taken.swap(EventLog());
    return taken;
  }

  IWidgetManager manager_{nullptr, 1280, 720};
};

TEST_F(WidgetInputTest, HoverAndButtonsReachTheWidgetUnderThePointer) {
  Add("a", {0, 0, 100, 100});
  Add("b", {200, 0, 100, 100});
  // The hover frame comes first, so the enter event belongs to it and the press adds a button
  // event alone. On the way to b, the old widget hears its leave before the new one hears its
  // enter.
  Frame(50, 50);
  Frame(50, 50, kLeftDown);
  Frame(50, 50, kUp);
  Frame(250, 50);
  EXPECT_EQ(Taken(), (std::vector<std::string>{
                         "a:WidgetEventMouseEnter", "a:WidgetEventMouseButtonDown@50,50",
                         "a:WidgetEventMouseButtonUp@50,50", "a:WidgetEventMouseLeave",
                         "b:WidgetEventMouseEnter"}));
  EXPECT_EQ(manager_.GetWidgetUnderCursor()->GetName(), "b");
}

TEST_F(WidgetInputTest, TwoPressesCloseInTimeAndPlaceMakeADoubleClick) {
  struct Case {
    int32_t secondX;
    int64_t milliseconds;
    bool doubleClick;
  };
  // The cases sit on both sides of the limits: 2 pixels from the first press still counts and 3
  // does not; 499 ms is in time and 500 ms is too late.
  const Case cases[] = {{52, 200, true}, {53, 200, false}, {50, 499, true}, {50, 500, false}};
  Add("a", {0, 0, 100, 100});
  for (const Case& each : cases) {
    // Ten seconds between cases keep the last press of one case from pairing with the first press
    // of the next.
    gNow += 10'000 * kMillisecond;
    Click(50, 50);
    gNow += each.milliseconds * kMillisecond;
    // The pointer moves to the second place with the button up and those events are dropped, so
    // that the list taken below holds the second press alone.
    Frame(each.secondX, 50);
    Taken();
    Frame(each.secondX, 50, kLeftDown);
    const std::vector<std::string> taken = Taken();
    // A double click comes in addition to the button down and after it, hence two entries. The
    // size is tested first because taken[1] exists just in that case. Matching the start leaves
    // the coordinates out of the comparison.
    const bool doubled = taken.size() == 2 && taken[1].starts_with("a:WidgetEventMouseDoubleClick");
    EXPECT_EQ(doubled, each.doubleClick) << each.secondX << " after " << each.milliseconds;
    EXPECT_TRUE(taken[0].starts_with("a:WidgetEventMouseButtonDown"));
    // Without this release the button would still be held, and the next case's Click would begin
    // with no new press.
    Frame(each.secondX, 50, kUp);
  }
}

TEST_F(WidgetInputTest, ADraggedWidgetIsDroppedOnTheWidgetUnderThePointerAndPutBack) {
  Widget* const item = Add("item", {0, 0, 50, 50}, nullptr, VISIBLE | DRAGGABLE);
  Add("bin", {300, 0, 100, 100});
  Frame(10, 10, kLeftDown);
  Frame(15, 15, kLeftDown);  // 10 pixels (Manhattan): no drag yet
  EXPECT_EQ(manager_.GetDragged(), nullptr);
  // From the press at 10,10 this is 6 + 5 = 11 pixels, one more than the frame before, and the
  // drag begins.
  Frame(16, 15, kLeftDown);
  EXPECT_EQ(manager_.GetDragged(), item);
  // The item's corner lands on the pointer itself: x is 350, not 340, so the 10 pixels between
  // corner and press are not kept.
  Frame(350, 50, kLeftDown);
  EXPECT_FLOAT_EQ(item->GetRect().x, 350) << "the corner follows the pointer";
  Taken();
  // The release reaches the bin as an ordinary button up first, then as a received drop, and the
  // dragged item hears of its own drop last.
  Frame(350, 50, kUp);
  EXPECT_EQ(Taken(), (std::vector<std::string>{"bin:WidgetEventMouseButtonUp@350,50",
                                               "bin:WidgetEventDropReceived@350,50",
                                               "item:WidgetEventDrop@350,50"}));
  EXPECT_EQ(manager_.GetDragged(), nullptr);
  EXPECT_FLOAT_EQ(item->GetRect().x, 0) << "put back where the drag began";
}

TEST_F(WidgetInputTest, TheDragEventCarriesThePressPosition) {
  Add("item", {0, 0, 50, 50}, nullptr, VISIBLE | DRAGGABLE);
  Frame(10, 10, kLeftDown);
  Taken();
  // 20 pixels are enough to start the drag. Its event has to name 10,10, where the button went
  // down, and not 30,10, where the drag was noticed. The search allows for other events in the
  // same frame.
  Frame(30, 10, kLeftDown);
  const std::vector<std::string> taken = Taken();
  EXPECT_NE(std::find(taken.begin(), taken.end(), "item:WidgetEventDrag@10,10"), taken.end())
      << testing::PrintToString(taken);
}

TEST_F(WidgetInputTest, HitTestingSkipsIgnoredWidgetsClipsChildrenAndPrefersLaterSiblings) {
  // IGNOREPOINTER takes out the widget itself but not its subtree: 100,100 hits nothing, while
  // 15,15 finds the child that covers 10 to 30.
  Widget* const ignored = Add("ignored", {0, 0, 200, 200}, nullptr, VISIBLE | IGNOREPOINTER);
  Widget* const inner = Add("inner", {10, 10, 20, 20}, ignored);
  Widget* const clip = Add("clip", {300, 0, 50, 50}, nullptr, VISIBLE | CLIPCHILDREN);
  // The child covers 340 to 390 on screen and its parent ends at 350. So 345 is inside both and
  // hits the child, while 370 is inside the child but clipped away.
  Add("outside", {40, 0, 50, 50}, clip);  // relative to the parent
  Widget* const under = Add("under", {500, 0, 50, 50});
  // Same rectangle as the one before it; the widget added later wins the hit.
  Widget* const over = Add("over", {500, 0, 50, 50});
  EXPECT_EQ(manager_.GetWidgetAt(100, 100, nullptr), nullptr);
  EXPECT_EQ(manager_.GetWidgetAt(15, 15, nullptr), inner);
  EXPECT_EQ(manager_.GetWidgetAt(370, 10, nullptr), nullptr) << "the child's part outside";
  EXPECT_EQ(manager_.GetWidgetAt(345, 10, nullptr)->GetName(), "outside");
  EXPECT_EQ(manager_.GetWidgetAt(510, 10, nullptr), over);
  (void)under;
}

TEST_F(WidgetInputTest, APressOnAControlGivesItTheFocusBeforeItsButtonDown) {
  Add<LoggedControl>("button", {0, 0, 100, 100});
  Frame(50, 50);
  Taken();
  // The order matters to a control's button handler: by the time it runs, the control already has
  // the focus.
  Frame(50, 50, kLeftDown);
  EXPECT_EQ(Taken(), (std::vector<std::string>{"button:WidgetEventFocus",
                                               "button:WidgetEventMouseButtonDown@50,50"}));
}

TEST_F(WidgetInputTest, AModalWidgetKeepsThePointerAwayFromOthers) {
  Add("behind", {0, 0, 400, 400});
  Widget* const dialog = Add("dialog", {500, 0, 100, 100});
  manager_.SetModal(dialog);
  // A point outside the modal widget gives null; the search does not fall back to the widget
  // behind it.
  EXPECT_EQ(manager_.GetWidgetAt(50, 50, nullptr), nullptr);
  EXPECT_EQ(manager_.GetWidgetAt(550, 50, nullptr), dialog);
  // SetModal returns the modal widget it replaces, so a caller can put the earlier one back. Null
  // ends the modal state.
  EXPECT_EQ(manager_.SetModal(nullptr), dialog);
  EXPECT_EQ(manager_.GetWidgetAt(50, 50, nullptr)->GetName(), "behind");
}

TEST_F(WidgetInputTest, AWindowRemembersItsFocusAndAWorkspaceIsNoWindow) {
  Widget* const left = Add("left", {0, 0, 400, 400});
  Widget* const right = Add("right", {500, 0, 400, 400});
  Widget* const a = Add<LoggedControl>("a", {0, 0, 10, 10}, left);
  Widget* const b = Add<LoggedControl>("b", {20, 0, 10, 10}, left);
  Widget* const c = Add<LoggedControl>("c", {0, 0, 10, 10}, right);
  // The result tells whether the active window changed, which is why the repeated call and the
  // workspace further down give false.
  EXPECT_TRUE(manager_.SetActiveWindow(left, false));
  EXPECT_EQ(manager_.GetFocus(), a) << "the first control";
  // The focus moves to the second control, so that coming back to this window can be told from a
  // first visit, which would pick a.
  manager_.SetFocus(b, false);
  EXPECT_TRUE(manager_.SetActiveWindow(right, false));
  EXPECT_EQ(manager_.GetFocus(), c);
  EXPECT_TRUE(manager_.SetActiveWindow(left, false));
  EXPECT_EQ(manager_.GetFocus(), b) << "the window's focus memory";
  EXPECT_FALSE(manager_.SetActiveWindow(left, false)) << "already active";
  EXPECT_FALSE(manager_.SetActiveWindow(manager_.CreateWorkspace(), false));
}

TEST_F(WidgetInputTest, NoFocusAndDisabledWidgetsNeverTakeTheFocus) {
  Widget* const plain = Add<LoggedControl>("plain", {0, 0, 10, 10});
  Widget* const refused =
      Add<LoggedControl>("refused", {20, 0, 10, 10}, nullptr, VISIBLE | NOFOCUS);
  manager_.SetFocus(plain, false);
  Taken();
  // A refused request changes nothing: the old holder keeps the focus and hears no loss, and the
  // refusing widget hears nothing either. The events of the first SetFocus were discarded above.
  manager_.SetFocus(refused, false);
  EXPECT_EQ(manager_.GetFocus(), plain);
  EXPECT_TRUE(Taken().empty()) << "no focus events";
}

TEST_F(WidgetInputTest, DestroyingAWidgetDuringItsButtonDownFreesItAfterTheFrame) {
  class SelfDestroying : public FrameWidget {
   public:
    // The widget asks for its own end while its member function is still running, so its memory
    // has to last until the dispatch has returned.
    bool OnMouseButtonDown(const WidgetEventMouseButtonDown&) override {
      Destroy();
      return true;
    }
  };
  Add<SelfDestroying>("doomed", {0, 0, 100, 100});
  Frame(50, 50);
  Frame(50, 50, kLeftDown);
  EXPECT_EQ(manager_.GetWidgetUnderCursor(), nullptr) << "the hover reference reads null";
  // The release arrives after the widget that took the press is gone, so the manager must get
  // through this frame without it.
  Frame(50, 50, kUp);
}

// ---- Controller navigation -------------------------------------------------

constexpr uint32_t Control(int32_t number) {
  // Control numbers are bit positions from 0 to 31: control 4 is 16 and control 6 is 64.
  return 1u << number;
}

class ControllerNavigationTest : public WidgetInputTest {
 protected:
  // The second call reports nothing held. Without it a repeated Press of the same control would
  // look like one long hold and send no new press.
  void Press(int32_t control) {
    manager_.OnControllerInput(Control(control), -1);
    manager_.OnControllerInput(0, -1);
  }
};

TEST_F(ControllerNavigationTest, NamedNeighboursAreFollowedThroughOnesThatCannotTakeTheFocus) {
  Widget* const window = Add("window", {0, 0, 1000, 700});
  auto* const start = Add<LoggedControl>("start", {0, 0, 10, 10}, window);
  // The flags are 0, so this control is not visible and cannot take the focus, yet its own
  // nextRight is still followed.
  auto* const hidden = Add<LoggedControl>("hidden", {100, 0, 10, 10}, window, 0);
  Widget* const target = Add<LoggedControl>("target", {900, 600, 10, 10}, window);
  // The nearest control to the right by position. Ending on target instead shows that a named
  // neighbour goes before the geometric search.
  Add<LoggedControl>("near", {20, 0, 10, 10}, window);
  start->nextRight = "hidden";
  hidden->nextRight = "target";
  manager_.SetActiveWindow(window, false);
  ASSERT_EQ(manager_.GetFocus(), start);
  Press(4);
  EXPECT_EQ(manager_.GetFocus(), target);
}

TEST_F(ControllerNavigationTest, DownPrefersTheOverlappingControlBelowAndWrapsAround) {
  Widget* const window = Add("window", {0, 0, 1000, 700});
  Widget* const top = Add<LoggedControl>("top", {100, 10, 50, 20}, window);
  // Its top at 60 is nearer than the one at 200, but 300 to 350 shares no column with the top
  // control's 100 to 150. The control below spans 110 to 160 and overlaps.
  Add<LoggedControl>("diagonal", {300, 60, 50, 20}, window);
  Widget* const below = Add<LoggedControl>("below", {110, 200, 50, 20}, window);
  // This one and the next lie straight below and nearer than the expected target, so they would
  // win if the search did not pass over controls that cannot take the focus.
  Add<LoggedControl>("disabled", {100, 100, 50, 20}, window, VISIBLE | DISABLED);
  Add<LoggedControl>("nofocus", {100, 150, 50, 20}, window, VISIBLE | NOFOCUS);
  manager_.SetActiveWindow(window, false);
  manager_.SetFocus(top, false);
  Press(6);
  EXPECT_EQ(manager_.GetFocus(), below) << "score 1 before the diagonal one";
  Press(6);
  EXPECT_EQ(manager_.GetFocus()->GetName(), "top") << "nothing below: round to the top";
}

TEST_F(ControllerNavigationTest, HeldControlsSendOnePressAndOneRelease) {
  Widget* const window = Add("window", {0, 0, 1000, 700});
  Add<LoggedControl>("only", {0, 0, 10, 10}, window);
  manager_.SetActiveWindow(window, false);
  Taken();
  // The same bits twice are one hold: the first call sends the press, the second nothing, and the
  // 0 sends the release, which makes two events.
  manager_.OnControllerInput(Control(4), -1);
  manager_.OnControllerInput(Control(4), -1);
  manager_.OnControllerInput(0, -1);
  const std::vector<std::string> taken = Taken();
  EXPECT_EQ(std::count(taken.begin(), taken.end(), "only:WidgetEventController"), 2);
}

TEST_F(ControllerNavigationTest, InputWithoutFocusOrWindowIsIgnoredAndNotRemembered) {
  // With no active window this input is dropped and not stored as held. Had it been stored, the
  // same bits further down would look like a hold and give no event.
  manager_.OnControllerInput(Control(4), -1);
  Widget* const window = Add("window", {0, 0, 1000, 700});
  Add<LoggedControl>("only", {0, 0, 10, 10}, window);
  manager_.SetActiveWindow(window, false);
  Taken();
  manager_.OnControllerInput(Control(4), -1);
  EXPECT_EQ(Taken().size(), 1u) << "the earlier press was never held";
}

TEST_F(ControllerNavigationTest, ADisabledActiveWindowDoesNotNavigate) {
  Widget* const window = Add("window", {0, 0, 1000, 700});
  Widget* const first = Add<LoggedControl>("first", {0, 0, 10, 10}, window);
  Add<LoggedControl>("second", {0, 100, 10, 10}, window);
  manager_.SetActiveWindow(window, false);
  // The second control lies straight below the first, so the disabled window is what keeps the
  // focus from moving.
  window->Enable(false);
  Press(6);
  EXPECT_EQ(manager_.GetFocus(), first);
}

// ---- The hardware cursor ------------------------------------------------------

// Notes every call in order, answering 7 for each.
class RecordingCursor : public WidgetHardwareCursor {
 public:
  void SetPosition(int32_t x, int32_t y) override {
    calls.push_back("at " + std::to_string(x) + "," + std::to_string(y));
  }
  int32_t Show(bool show) override {
    calls.push_back(show ? "show" : "hide");
    // Without a hardware cursor the manager answers 0, so a 7 shows that the answer was passed
    // through from here.
    return 7;
  }
  int32_t SelectImage(int32_t image) override {
    calls.push_back("image " + std::to_string(image));
    return 7;
  }
  // The notes hold the texture's width, the four edges and the hot spot, in argument order after
  // the texture.
  int32_t MakeImage(Texture& texture, int32_t left, int32_t top, int32_t right, int32_t bottom,
                    int32_t hotSpotX, int32_t hotSpotY) override {
    calls.push_back("make " + std::to_string(texture.Width()) + " " + std::to_string(left) + " " +
                    std::to_string(top) + " " + std::to_string(right) + " " +
                    std::to_string(bottom) + " hot " + std::to_string(hotSpotX) + "," +
                    std::to_string(hotSpotY));
    return 7;
  }
  std::vector<std::string> calls;
};

TextureRef CursorSetTexture(const char* file, uint32_t) {
  // Static, so that the device is still there after this call returns and the texture is in use.
  static NullTextureDevice device;
  return CreateTexture2D(device, ResourceName::FromName(file), 256, 128, 87, TEXFLAG_IMMUTABLE, 0);
}

TEST_F(WidgetInputTest, TheHardwareCursorFollowsThePointerAndAnswersForTheManager) {
  EXPECT_EQ(manager_.ShowCursor(true), 0) << "no cursor: no answer";
  RecordingCursor cursor;
  manager_.SetHardwareCursor(&cursor);
  manager_.OnMouseInput(12, 34, kUp, 0, nullptr);
  EXPECT_EQ(manager_.ShowCursor(false), 7);
  // The cursor widget shows image n - 1 of its own, the hardware cursor image n.
  auto* const image = static_cast<ImageWidget*>(
      manager_.CreateWidget(&ImageWidget::kTypeInfo, nullptr, {0, 0, 8, 8},
                            VISIBLE | EXACTPOS | EXACTSIZE, 0xFFFFFFFF, 0));
  manager_.SetCursorWidget(image);
  EXPECT_EQ(manager_.SetCursorImageIndex(3), 7);
  // The loader has to be in place before an image of the set is used, since the set names its
  // texture by file.
  manager_.SetTextureLoader(&CursorSetTexture);
  ASSERT_TRUE(manager_.LoadImageSet(
      WriteWidgetTestFile("cursor.imageset",
                          "<ImageSet Name=\"cursors\" Imagefile=\"gui/cursors.edds\">"
                          "<Image Name=\"arrow\" XPos=\"128\" YPos=\"64\" Width=\"64\" "
                          "Height=\"32\" XOffset=\"2.5\" YOffset=\"3.9\"/></ImageSet>")
          .c_str(),
      false));
  EXPECT_EQ(manager_.SetCursorImage("set:cursors image:arrow"), 7);
  // An unknown image gives 0 and does not reach the hardware cursor: the list of calls below ends
  // with the arrow.
  EXPECT_EQ(manager_.SetCursorImage("set:cursors image:missing"), 0);
  // The arrow at 128,64 with size 64 by 32 is passed with right and bottom one past its extent:
  // 128 + 64 + 1 = 193 and 64 + 32 + 1 = 97. The offsets 2.5 and 3.9 lose their fractions and
  // become 2,3.
  EXPECT_EQ(cursor.calls, (std::vector<std::string>{"at 12,34", "hide", "image 3",
                                                    "make 256 128 64 193 97 hot 2,3"}));
  // The manager belongs to the fixture and outlives this local cursor, so it must let go of the
  // pointer first.
  manager_.SetHardwareCursor(nullptr);
}

}  // namespace
}  // namespace zrn
