// The layout arithmetic: fractions and pixels per axis, the alignments with
// their reference forms, the aspect modes, the safe zone, the rotation about
// the pivot, the order of update events, and the inverse ScreenToLocal.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "widgets/widget_manager.h"
#include "widgets/widget_types.h"

namespace zrn {
namespace {

// The three helpers shift a small code into its own field of the flags word, so their results can
// be joined with each other and with the EXACT flags. The tests use alignment codes 0 to 7 and
// aspect codes 1 to 3.
constexpr uint32_t HAlign(uint32_t code) {
  return code << kHAlignShift;
}
constexpr uint32_t VAlign(uint32_t code) {
  return code << kVAlignShift;
}
constexpr uint32_t Aspect(uint32_t code) {
  return code << kAspectShift;
}

class WidgetLayoutTest : public ::testing::Test {
 protected:
  // A root frame of the 1280 x 720 screen with the flags and stored rectangle.
  Widget* Root(uint32_t flags, const WidgetRect& stored) {
    Widget* const widget = manager_.CreateWidgetByType(&FrameWidget::kTypeInfo);
    widget->SetFlags(flags, false);
    widget->SetRect(stored, false);
    manager_.AddRoot(widget);
    return widget;
  }

  IWidgetManager manager_{nullptr, 1280, 720};
};

// The tolerance of a thousandth of a pixel absorbs float rounding in the fractions. Tests that
// need equality to the bit compare the fields themselves.
void ExpectRect(const WidgetRect& got, const WidgetRect& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3) << what;
  EXPECT_NEAR(got.w, want.w, 1e-3) << what;
  EXPECT_NEAR(got.h, want.h, 1e-3) << what;
}

// In the aspect cases the stored 2 and 1 act as a ratio: inside gives the largest 2:1 box in the
// screen, 1280 by 640, and outside the smallest that covers it, 1440 by 720. With fixwidth both
// sides come to 360, half of the height 720. An exact width turns the aspect off and stays 2
// pixels.
TEST_F(WidgetLayoutTest, RootsOfTheDefaultScreenGetThePixelRectangles) {
  struct Case {
    const char* what;
    uint32_t flags;
    WidgetRect stored;
    WidgetRect expected;
  };
  // The code tells what the stored position refers to. Code 5 centres: (1280 - 640) / 2 = 320.
  // Code 1 places the right edge: 100 - 50 = 50. Code 2 places the middle: 0.5 * 1280 - 320 = 320.
  // Code 4 is the gap to the far edge: 1280 - 640 - 128 = 512. The H flags leave the other axis in
  // fractions, so a stored height of 1 is the full 720.
  const Case cases[] = {
      {"left/top fractions", 0, {0.25f, 0.5f, 0.5f, 0.25f}, {320, 360, 640, 180}},
      {"center_ref at 0, 0", HAlign(5) | VAlign(5), {0, 0, 0.5f, 0.25f}, {320, 270, 640, 180}},
      {"right edge in pixels",
       HAlign(1) | HEXACTPOS | HEXACTSIZE,
       {100, 0, 50, 1},
       {50, 0, 50, 720}},
      {"center", HAlign(2) | VAlign(2), {0.5f, 0.5f, 0.5f, 0.5f}, {320, 180, 640, 360}},
      {"right_ref gap", HAlign(4) | VAlign(4), {0.1f, 0.1f, 0.5f, 0.5f}, {512, 288, 640, 360}},
      {"absolute codes 6 and 7",
       HAlign(6) | VAlign(7) | EXACTPOS,
       {7, 9, 0.5f, 0.5f},
       {7, 9, 640, 360}},
      {"inside (2, 1)", Aspect(2), {0, 0, 2, 1}, {0, 0, 1280, 640}},
      {"outside (2, 1)", Aspect(3), {0, 0, 2, 1}, {0, 0, 1440, 720}},
      {"fixwidth (0.5, 0.5)", Aspect(1), {0, 0, 0.5f, 0.5f}, {0, 0, 360, 360}},
      {"an exact size keeps its aspect out", Aspect(2) | HEXACTSIZE, {0, 0, 2, 1}, {0, 0, 2, 720}},
  };
  for (const Case& each : cases) {
    ExpectRect(Root(each.flags, each.stored)->GetRect(), each.expected, each.what);
  }
}

TEST_F(WidgetLayoutTest, TheSafeZoneKeepsAWidgetInsideFivePercentOfTheReference) {
  Widget* const corner = Root(KEEPSAFEZONE | EXACTSIZE, {0, 0, 100, 50});
  ExpectRect(corner->GetRect(), {0, 0, 100, 50}, "switch off");
  // The margins are 5 % of 1280 and of 720, so 64 and 36. The switch lays out existing roots at
  // once; no Update is called before the next check.
  manager_.SetSafeZone(true);
  ExpectRect(corner->GetRect(), {64, 36, 100, 50}, "pushed in from the top left");
  // The left limit moves it to 64, where it would end at 1264. The right limit of 1216 is applied
  // after that and pulls it back to 16.
  Widget* const wide = Root(KEEPSAFEZONE | EXACTSIZE, {0, 0, 1200, 50});
  // Wider than 90 %: it ends at the 95 % line and starts left of the 5 % line.
  ExpectRect(wide->GetRect(), {1216 - 1200, 36, 1200, 50}, "right limit applied last");
}

TEST_F(WidgetLayoutTest, ChildrenAreLaidOutInTheirParentsRectangle) {
  // This root covers 320, 360, 640, 180, so the child starts at 320 + 0.5 * 640 = 640 and 360 +
  // 0.5 * 180 = 450.
  Widget* const parent = Root(0, {0.25f, 0.5f, 0.5f, 0.25f});
  Widget* const child = manager_.CreateWidgetByType(&FrameWidget::kTypeInfo);
  child->SetRect({0.5f, 0.5f, 0.5f, 0.5f}, false);
  parent->AddChild(child, true);
  ExpectRect(child->GetRect(), {640, 450, 320, 90}, "half of the parent from its middle");
  // Halving the screen halves the child's pixels, while its stored fractions stay as they are.
  manager_.SetScreenSize(640, 360);
  ExpectRect(child->GetRect(), {320, 225, 160, 45}, "the screen change reaches the subtree");
}

TEST_F(WidgetLayoutTest, ScreenToLocalGivesBackTheStoredRectangleForEveryAlignment) {
  Widget* const parent = Root(0, {0.1f, 0.2f, 0.5f, 0.5f});
  const WidgetRect stored{0.125f, 0.25f, 0.5f, 0.25f};
  for (uint32_t code = 0; code < 8; ++code) {
    // Fractions and pixels take different paths in both directions, so the eight codes are tried
    // with each.
    for (const uint32_t exact : {0u, static_cast<uint32_t>(EXACTPOS | EXACTSIZE)}) {
      Widget* const child = manager_.CreateWidgetByType(&FrameWidget::kTypeInfo);
      child->SetFlags(HAlign(code) | VAlign(code) | exact, false);
      const WidgetRect given = exact != 0 ? WidgetRect{20, 30, 40, 50} : stored;
      child->SetRect(given, false);
      parent->AddChild(child, true);
      // The inverse uses the widget's own flags and its parent's rectangle. For code 0 in
      // fractions the parent starts at 128 and is 640 wide: 0.125 becomes 128 + 80 = 208, and (208
      // - 128) / 640 gives 0.125 back.
      ExpectRect(child->ScreenToLocal(child->GetRect()), given,
                 "code " + std::to_string(code) + (exact != 0 ? " in pixels" : ""));
    }
  }
}

// ScreenToLocal describes where the widget ended up, not what was stored. For such widgets,
// storing its result again would replace the wanted rectangle with the adjusted one.
TEST_F(WidgetLayoutTest, ScreenToLocalDoesNotInvertTheAspectOrTheSafeZone) {
  Widget* const inside = Root(Aspect(2), {0, 0, 2, 1});
  const WidgetRect local = inside->ScreenToLocal(inside->GetRect());
  EXPECT_FLOAT_EQ(local.w, 1.0f) << "1280 of 1280, not the stored 2";
  EXPECT_FLOAT_EQ(local.h, 640.0f / 720.0f);
  manager_.SetSafeZone(true);
  Widget* const kept = Root(KEEPSAFEZONE | EXACTPOS | EXACTSIZE, {0, 0, 10, 10});
  ExpectRect(kept->ScreenToLocal(kept->GetRect()), {64, 36, 10, 10}, "the clamped place");
}

TEST_F(WidgetLayoutTest, RotationTurnsAboutThePivotAndZeroAnglesKeepTheTransform) {
  Widget* const widget = Root(EXACTPOS | EXACTSIZE, {100, 100, 40, 20});
  // The pivot here is the middle of the rectangle: 100 + 40 / 2 and 100 + 20 / 2.
  widget->SetRotation(0, 0, 90, true);
  const Widget::Transform& turned = widget->GetTransform();
  // The pivot (120, 110) stays where it is.
  const float x = turned[0] * 120 + turned[1] * 110 + turned[3];
  // The transform is three rows of four numbers with the translation at the end of each row, so
  // indices 3 and 7 are the shifts in x and y.
  const float y = turned[4] * 120 + turned[5] * 110 + turned[7];
  EXPECT_NEAR(x, 120, 1e-3);
  EXPECT_NEAR(y, 110, 1e-3);
  // The absolute value leaves the direction of the turn open.
  EXPECT_NEAR(std::abs(turned[1]), 1, 1e-5) << "a quarter turn swaps the axes";
  EXPECT_FLOAT_EQ(turned[8], 0);
  EXPECT_FLOAT_EQ(turned[10], 1);
  // An identity with a shift of 5 and 6. The update that follows from the true argument must not
  // compute the transform afresh from the rectangle.
  Widget::Transform shifted{1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 0};
  widget->SetTransform(shifted, true);
  EXPECT_EQ(widget->GetTransform()[3], 5) << "an explicit transform survives Update";
}

// Notes the update events each widget's handler saw, in order.
class UpdateLog : public WidgetEventHandler {
 public:
  // The log is kept by reference and has to outlive the handler. The handles flag becomes the
  // result of OnUpdate: true ends the event at this widget, false lets it go on to the parent.
  UpdateLog(std::vector<std::string>& log, std::string name, bool handles)
      : log_(log), name_(std::move(name)), handles_(handles) {}
  // The name comes from the event's widget, which for a bubbling event is a descendant of the
  // widget that has this handler.
  bool OnUpdate(const WidgetEventUpdate& event) override {
    log_.push_back(name_ + " saw " + event.widget->GetName());
    return handles_;
  }

 private:
  std::vector<std::string>& log_;
  std::string name_;
  bool handles_;
};

TEST_F(WidgetLayoutTest, UpdateSendsTheChildsEventBeforeItsParents) {
  std::vector<std::string> log;
  UpdateLog parentLog(log, "parent", false);
  // If this handler returned false, "parent saw c" would stand between the two expected lines.
  UpdateLog childLog(log, "child", true);
  Widget* const parent = Root(0, {0, 0, 1, 1});
  parent->SetName("p");
  Widget* const child = manager_.CreateWidgetByType(&FrameWidget::kTypeInfo);
  child->SetName("c");
  parent->AddChild(child, false);
  parent->SetHandler(&parentLog);
  child->SetHandler(&childLog);
  parent->Update();
  // The child's handler takes its own event: it never reaches the parent.
  EXPECT_EQ(log, (std::vector<std::string>{"child saw c", "parent saw p"}));
  // The handlers are locals and go before the fixture's manager does, so the widgets must not keep
  // pointers to them.
  parent->SetHandler(nullptr);
  child->SetHandler(nullptr);
}

// Destroys its widget when told of its update.
class SelfDestroyer : public WidgetEventHandler {
 public:
  bool OnUpdate(const WidgetEventUpdate& event) override {
    // This runs in the middle of the layout walk, so the memory has to last until the walk no
    // longer needs the widget, its sibling link included.
    event.widget->Destroy();
    return true;
  }
};

TEST_F(WidgetLayoutTest, AWidgetDestroyedByItsUpdateHandlerIsFreedAfterTheWalk) {
  SelfDestroyer destroyer;
  Widget* const parent = Root(0, {0, 0, 1, 1});
  Widget* const first = manager_.CreateWidgetByType(&FrameWidget::kTypeInfo);
  Widget* const second = manager_.CreateWidgetByType(&FrameWidget::kTypeInfo);
  parent->AddChild(first, false);
  parent->AddChild(second, false);
  // A WidgetRef reads null once its widget is gone, which lets the test ask about the widget
  // without touching freed memory.
  const WidgetRef firstRef(first);
  first->SetHandler(&destroyer);
  parent->Update();  // ASan: the widget is not used after it is freed
  EXPECT_EQ(firstRef.Get(), nullptr);
  // The destroyed widget has also left its parent's list, and the next sibling now heads it.
  EXPECT_EQ(parent->GetChildren(), second);
}

// Destroys its widget when told of a resize, an event outside any input.
class ResizeDestroyer : public WidgetEventHandler {
 public:
  bool OnResize(const WidgetEventResize& event) override {
    event.widget->Destroy();
    // Returning false makes the event go on to the widget's own handling and then to its parents,
    // after Destroy() has been called. That is the longest stretch in which the widget is still
    // needed.
    return false;
  }
};

TEST_F(WidgetLayoutTest, AWidgetDestroyedByAnEventHandlerIsFreedWhenTheEventEnds) {
  ResizeDestroyer destroyer;
  Widget* const parent = Root(0, {0, 0, 1, 1});
  Widget* const child = manager_.CreateWidgetByType(&FrameWidget::kTypeInfo);
  parent->AddChild(child, false);
  const WidgetRef childRef(child);
  child->SetHandler(&destroyer);
  // No input frame surrounds this call, so the release cannot wait for the end of one; the end of
  // the outermost event has to do it.
  child->SetSize(0.5f, 0.5f, true);  // ASan: its own handling and the bubbling read no freed widget
  EXPECT_EQ(childRef.Get(), nullptr);
  EXPECT_EQ(parent->GetChildren(), nullptr);
}

// ---- Passes over a settled tree ---------------------------------------------
// Once a tree stays the same between two passes, passes walk it in a kept
// order; these compare what they do with the first, linked pass.

// Notes every update event a widget's handler sees and lets it bubble on;
// armed, it runs its action once, on its own widget's event.
class PassLog : public WidgetEventHandler {
 public:
  PassLog(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
  bool OnUpdate(const WidgetEventUpdate& event) override {
    log_.push_back(name_ + " saw " + event.widget->GetName());
    // The handler also hears the events of descendants as they bubble. Comparing handlers keeps
    // the action for the moment when its own widget is being updated.
    if (action && event.widget->GetHandler() == this) {
      // The action is moved to a local and cleared before it runs, so a nested pass started from
      // inside it does not run it again. The explicit null is needed because a moved-from
      // std::function may still hold something.
      auto run = std::move(action);
      action = nullptr;
      run();
    }
    return false;
  }
  // Empty until a test arms it, and empty again after it has run.
  std::function<void()> action;

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

class LayoutPassTest : public WidgetLayoutTest {
 protected:
  // The child is added without a layout, so its rectangle holds nothing useful until a pass has
  // run over the tree.
  Widget* Child(Widget* parent, const char* name, const WidgetRect& stored) {
    Widget* const widget = manager_.CreateWidgetByType(&FrameWidget::kTypeInfo);
    widget->SetName(name);
    widget->SetRect(stored, false);
    parent->AddChild(widget, false);
    return widget;
  }
  // root (a, with a1 and a2 under it, then b), settled by two passes.
  void SetUp() override {
    // After the layout root covers the screen and the others are: a at 0, 0, 640, 360; a1 at 320,
    // 0, 320, 180; a2 at 0, 180, 160, 90; b at 640, 360, 640, 360. The expected numbers in the
    // tests below start from these.
    root_ = Root(0, {0, 0, 1, 1});
    root_->SetName("root");
    a_ = Child(root_, "a", {0, 0, 0.5f, 0.5f});
    a1_ = Child(a_, "a1", {0.5f, 0, 0.5f, 0.5f});
    a2_ = Child(a_, "a2", {0, 0.5f, 0.25f, 0.25f});
    b_ = Child(root_, "b", {0.5f, 0.5f, 0.5f, 0.5f});
    root_->Update();
    // The second pass finds the tree unchanged, so the passes a test starts afterwards can use the
    // kept order.
    root_->Update();
  }
  void TearDown() override {
    // The handlers were locals of the test body and are gone by now, so the widgets drop their
    // pointers before the manager is destroyed. The five members must therefore point to live
    // widgets here, even after a test that destroys some.
    for (Widget* widget : {root_, a_, a1_, a2_, b_}) widget->SetHandler(nullptr);
  }

  Widget* root_ = nullptr;
  Widget* a_ = nullptr;
  Widget* a1_ = nullptr;
  Widget* a2_ = nullptr;
  Widget* b_ = nullptr;
};

TEST_F(LayoutPassTest, EveryPassSendsTheEventsInTheLinkedWalksOrder) {
  std::vector<std::string> log;
  PassLog rootLog(log, "root");
  PassLog aLog(log, "a");
  PassLog a2Log(log, "a2");
  root_->SetHandler(&rootLog);
  a_->SetHandler(&aLog);
  a2_->SetHandler(&a2Log);
  // Children go before their parent, and siblings follow list order. An event bubbles all the way
  // up before the next widget gets its own, so "a saw a1" and "root saw a1" stand together. a1 and
  // b have no handler, and the first to hear them are a and root.
  const std::vector<std::string> expected{"a saw a1",   "root saw a1", "a2 saw a2",
                                          "a saw a2",   "root saw a2", "a saw a",
                                          "root saw a", "root saw b",  "root saw root"};
  for (int pass = 0; pass < 3; ++pass) {
    log.clear();
    root_->Update();
    EXPECT_EQ(log, expected) << "pass " << pass;
  }
  log.clear();
  // A pass can begin at any widget. Root is not updated itself and b is not visited, yet root
  // still hears the events that bubble up from a's subtree.
  a_->Update();
  EXPECT_EQ(log, (std::vector<std::string>{"a saw a1", "root saw a1", "a2 saw a2", "a saw a2",
                                           "root saw a2", "a saw a", "root saw a"}))
      << "a subtree's pass";
}

TEST_F(LayoutPassTest, PlacementAndFlagsSetWithoutUpdateAreUsedByTheNextPass) {
  a1_->SetRect({0, 0, 1, 1}, false);
  // The stored position 0 now means the right edge, so a starts at 0 - 640 = -640, off the screen,
  // and takes its children along.
  a_->SetHAlign(1, false);
  b_->SetFlags(EXACTPOS | EXACTSIZE, false);
  b_->SetRect({10, 20, 30, 40}, false);
  root_->Update();
  ExpectRect(a_->GetRect(), {-640, 0, 640, 360}, "a right-aligned at 0");
  ExpectRect(a1_->GetRect(), {-640, 0, 640, 360}, "a1 fills a");
  ExpectRect(b_->GetRect(), {10, 20, 30, 40}, "b in pixels");
  // On the halved screen a covers -320, 0, 320, 180, so a2 lies at y = 0.5 * 180 = 90 with a size
  // of 0.25 * 320 by 0.25 * 180.
  manager_.SetScreenSize(640, 360);
  ExpectRect(a2_->GetRect(), {-320, 90, 80, 45}, "a screen change lays the settled tree out");
}

TEST_F(LayoutPassTest, AMovedWidgetIsLaidOutInItsNewParent) {
  // AddChild on a widget that already has a parent moves it. In b its stored half gives x = 640 +
  // 0.5 * 640 = 960, and a kept order from before the move would still place it in a.
  b_->AddChild(a1_, false);
  // The first pass meets the changed tree, the later ones a settled one again; they must agree.
  for (int pass = 0; pass < 3; ++pass) {
    root_->Update();
    ExpectRect(a1_->GetRect(), {960, 360, 320, 180}, "pass " + std::to_string(pass));
  }
  Widget* const c = Child(a2_, "c", {0, 0, 1, 1});
  root_->Update();
  root_->Update();
  ExpectRect(c->GetRect(), a2_->GetRect(), "a child added to a settled tree");
}

TEST_F(LayoutPassTest, AHandlerSetDuringAPassHearsTheRestOfIt) {
  std::vector<std::string> log;
  PassLog aLog(log, "a");
  PassLog rootLog(log, "root");
  a_->SetHandler(&aLog);
  root_->Update();
  root_->Update();
  log.clear();
  // The action runs at a's own event, after a1 and a2 are done, so root misses those two. The
  // event of a itself is still on its way up and finds the new handler, hence "root saw a". Who
  // listens must therefore be looked up during the pass and not remembered from before it.
  aLog.action = [&] { root_->SetHandler(&rootLog); };
  root_->Update();
  EXPECT_EQ(log, (std::vector<std::string>{"a saw a1", "a saw a2", "a saw a", "root saw a",
                                           "root saw b", "root saw root"}));
}

TEST_F(LayoutPassTest, AHandlerChangingTheTreeMidPassLeavesTheRestToTheLinkedWalk) {
  std::vector<std::string> log;
  PassLog a1Log(log, "a1");
  PassLog bLog(log, "b");
  a1_->SetHandler(&a1Log);
  b_->SetHandler(&bLog);
  root_->Update();
  root_->Update();
  log.clear();
  Widget* added = nullptr;
  // a2 leaves a for b, and b gets a new child: both are laid out in b.
  a1Log.action = [&] {
    // This runs during a1's event, when the walk has yet to visit a2. The kept order no longer
    // matches the tree from here on.
    b_->AddChild(a2_, false);
    added = manager_.CreateWidgetByType(&FrameWidget::kTypeInfo);
    added->SetName("added");
    added->SetRect({0, 0, 0.5f, 0.5f}, false);
    b_->AddChild(added, false);
  };
  root_->Update();
  ASSERT_NE(added, nullptr);
  // a2 was a's next child when the tree changed: a's list ends there.
  EXPECT_EQ(log, (std::vector<std::string>{"a1 saw a1", "b saw a2", "b saw added", "b saw b"}));
  // In b, which starts at 640, 360, the new child begins at the corner, and a2 at 360 + 0.5 * 360
  // = 540.
  ExpectRect(added->GetRect(), {640, 360, 320, 180}, "the new child");
  ExpectRect(a2_->GetRect(), {640, 540, 160, 90}, "the moved child");
}

TEST_F(LayoutPassTest, AHandlerDestroyingTheRestOfTheTreeEndsThePassSafely) {
  std::vector<std::string> log;
  PassLog a1Log(log, "a1");
  a1_->SetHandler(&a1Log);
  root_->Update();
  root_->Update();
  const WidgetRef bRef(b_);
  // The handler's own widget sits under a, so it destroys its parent while its event is being
  // handled, and then the part of the tree that the pass would visit next.
  a1Log.action = [&] {
    a_->Destroy();
    b_->Destroy();
  };
  root_->Update();  // ASan: nothing freed is read
  EXPECT_EQ(bRef.Get(), nullptr);
  EXPECT_EQ(root_->GetChildren(), nullptr);
  // TearDown calls SetHandler through all five members, so the ones that point to freed widgets
  // are set to the root, which is still alive.
  a_ = a1_ = a2_ = b_ = root_;
}

// A frame type of its own: its hook and its own handling count the passes.
class HookedFrame : public FrameWidget {
 public:
  // The hook without an argument and the event handler below are separate functions: a pass calls
  // the hook on the type and also sends the event, so the two are counted apart.
  void OnUpdate() override {
    ++hooks;
    if (hookAction) hookAction();
  }
  bool OnUpdate(const WidgetEventUpdate& event) override {
    // Events of children can bubble through here as well, so the widget is compared before
    // counting.
    if (event.widget == this) ++ownEvents;
    return false;
  }
  int hooks = 0;
  int ownEvents = 0;
  std::function<void()> hookAction;
};

TEST_F(LayoutPassTest, AWidgetTypeOfItsOwnGetsItsHookAndItsEventInEveryPass) {
  auto* const hooked = new HookedFrame();
  hooked->SetRect({0, 0, 0.5f, 0.5f}, false);
  b_->AddChild(hooked, false);
  // Adding the widget may already have called it, so the counts start over before the passes that
  // matter.
  hooked->hooks = hooked->ownEvents = 0;
  for (int pass = 0; pass < 3; ++pass) root_->Update();
  // Three passes give three of each, also when the tree has settled: a type that overrides these
  // may not be skipped, and it may not be called twice.
  EXPECT_EQ(hooked->hooks, 3);
  EXPECT_EQ(hooked->ownEvents, 3);
}

// Notes the update events and the child additions its widget's chain sends.
class ChainLog : public UpdateLog {
 public:
  // The base is told not to handle updates, so events go on to the widgets further up. Its own log
  // and name are private, hence the second pair of members here.
  ChainLog(std::vector<std::string>& log, std::string name)
      : UpdateLog(log, name, false), log_(log), name_(std::move(name)) {}
  // The addition is sent along the chain of the parent that got the child, so the note names the
  // child and not the widget that hears it.
  bool OnChildAdd(const WidgetEventChildAdd& event) override {
    log_.push_back(name_ + " heard " + event.child->GetName() + " added");
    return false;
  }

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

// A widget added with an immediate layout: a leaf nobody hears is placed
// alone, yet whoever can hear its update or the child addition, or runs a
// hook, is reached exactly as by a whole pass, and the rectangle is the same.
TEST(AddedChildLayoutTest, AnAddedChildIsPlacedAndHeardAsByAWholePass) {
  struct Case {
    const char* what;
    bool hookedLeaf;
    bool innerChild;
    bool leafHandler;
    bool topHandler;
    std::vector<std::string> heard;
  };
  // A handler on the leaf hears the leaf's update but not its addition, which goes to the parent
  // and upwards. With a child of its own the leaf cannot be placed alone: inner is updated first,
  // then the leaf, and the addition is told last.
  const Case cases[] = {
      {"nobody listens", false, false, false, false, {}},
      {"a handler two levels up",
       false,
       false,
       false,
       true,
       {"top saw leaf", "top heard leaf added"}},
      {"a handler on the leaf", false, false, true, false, {"leaf saw leaf"}},
      {"a type with its own hook", true, false, false, false, {}},
      {"a child of its own, a handler up top",
       false,
       true,
       false,
       true,
       {"top saw inner", "top saw leaf", "top heard leaf added"}},
  };
  for (const Case& c : cases) {
    IWidgetManager manager(nullptr, 1280, 720);
    std::vector<std::string> log;
    ChainLog topLog(log, "top");
    ChainLog leafLog(log, "leaf");
    Widget* const top = manager.CreateWidgetByType(&FrameWidget::kTypeInfo);
    // Top covers 640, 0, 640, 720 and middle its lower half from 640, 360. The leaf therefore
    // lands at x = 640 + 0.25 * 640 = 800 in each case.
    top->SetRect({0.5f, 0, 0.5f, 1}, false);
    manager.AddRoot(top);
    Widget* const middle = manager.CreateWidgetByType(&FrameWidget::kTypeInfo);
    middle->SetRect({0, 0.5f, 1, 0.5f}, false);
    top->AddChild(middle, true);
    HookedFrame* const hooked = c.hookedLeaf ? new HookedFrame() : nullptr;
    Widget* const leaf =
        hooked != nullptr ? hooked : manager.CreateWidgetByType(&FrameWidget::kTypeInfo);
    leaf->SetName("leaf");
    leaf->SetRect({0.25f, 0, 0.5f, 0.5f}, false);
    Widget* const inner =
        c.innerChild ? manager.CreateWidgetByType(&FrameWidget::kTypeInfo) : nullptr;
    if (inner != nullptr) {
      inner->SetName("inner");
      inner->SetRect({0, 0, 1, 1}, false);
      leaf->AddChild(inner, false);
    }
    // The handlers are set after the tree above is built, so the log holds nothing but what adding
    // the leaf causes.
    if (c.topHandler) top->SetHandler(&topLog);
    if (c.leafHandler) leaf->SetHandler(&leafLog);
    if (hooked != nullptr) hooked->hooks = hooked->ownEvents = 0;
    middle->AddChild(leaf, true);
    EXPECT_EQ(log, c.heard) << c.what;
    if (hooked != nullptr) {
      // Exactly one: a leaf placed alone and then again by a whole pass would count two.
      EXPECT_EQ(hooked->hooks, 1) << c.what;
      EXPECT_EQ(hooked->ownEvents, 1) << c.what;
    }
    ExpectRect(leaf->GetRect(), {800, 360, 320, 180}, c.what);
    if (inner != nullptr) ExpectRect(inner->GetRect(), {800, 360, 320, 180}, "inner");
    top->SetHandler(nullptr);
    leaf->SetHandler(nullptr);
  }
}

// Children appended one after another to the same parent: what the first
// quiet append found must not hide a change made before the next one.
TEST(AddedChildLayoutTest, AChangeBetweenTwoAppendsIsHeardByTheSecond) {
  struct Case {
    const char* what;
    // A null function stands for setting the handler on top. That needs topLog, which is made
    // inside the loop below, out of reach of the functions in this table.
    std::function<void(Widget& top, Widget& middle, Widget& elsewhere)> change;
    bool hookedSecond;
    int32_t secondSort;
    std::vector<std::string> heard;
    std::vector<std::string> children;
  };
  // The changes cover what a remembered answer could depend on: the handlers up the chain, the
  // chain itself after a move, the type of the new child, and its place among its siblings.
  const Case cases[] = {
      {"nothing changes", [](Widget&, Widget&, Widget&) {}, false, 0, {}, {"first", "second"}},
      {"a handler set two levels up",
       nullptr,
       false,
       0,
       {"top saw second", "top heard second added"},
       {"first", "second"}},
      {"the parent moved under a listening widget",
       [](Widget&, Widget& middle, Widget& elsewhere) { elsewhere.AddChild(&middle, false); },
       false,
       0,
       {"elsewhere saw second", "elsewhere heard second added"},
       {"first", "second"}},
      {"a second child whose type hooks its update",
       [](Widget&, Widget&, Widget&) {},
       true,
       0,
       {},
       {"first", "second"}},
      {"a second child that sorts first",
       [](Widget&, Widget&, Widget&) {},
       false,
       -1,
       {},
       {"second", "first"}},
  };
  for (const Case& c : cases) {
    IWidgetManager manager(nullptr, 1280, 720);
    std::vector<std::string> log;
    ChainLog topLog(log, "top");
    ChainLog elsewhereLog(log, "elsewhere");
    // Makes a widget with a stored rectangle but no layout and no parent.
    const auto frame = [&manager](const WidgetRect& stored) {
      Widget* const widget = manager.CreateWidgetByType(&FrameWidget::kTypeInfo);
      widget->SetRect(stored, false);
      return widget;
    };
    Widget* const top = frame({0.5f, 0, 0.5f, 1});
    manager.AddRoot(top);
    // The same rectangle as top, so the second child is expected at the same pixels whether or not
    // the change has moved the parent here.
    Widget* const elsewhere = frame({0.5f, 0, 0.5f, 1});
    manager.AddRoot(elsewhere);
    elsewhere->SetHandler(&elsewhereLog);
    Widget* const middle = frame({0, 0.5f, 1, 0.5f});
    top->AddChild(middle, true);
    Widget* const first = frame({0.25f, 0, 0.5f, 0.5f});
    first->SetName("first");
    // Both children are made first, as a caller filling a list makes its
    // rows, so that nothing but the change comes between the appends.
    HookedFrame* const hooked = c.hookedSecond ? new HookedFrame() : nullptr;
    if (hooked != nullptr) manager.AttachWidget(*hooked);
    Widget* const second = hooked != nullptr ? hooked : frame({});
    second->SetRect({0.25f, 0, 0.5f, 0.5f}, false);
    second->SetName("second");
    // Siblings are listed by ascending sort value, so -1 goes before the first child, whose sort
    // was left alone. Setting it before the append makes the append find the place.
    second->SetSort(c.secondSort, false);
    // Nobody up the chain listens at this point, so this is the quiet append whose finding must
    // not be used again blindly.
    middle->AddChild(first, true);
    if (c.change) {
      c.change(*top, *middle, *elsewhere);
    } else {
      top->SetHandler(&topLog);
    }
    // The change itself may send events, such as the addition of the moved parent. They are not
    // part of what the second append is checked for.
    log.clear();
    if (hooked != nullptr) hooked->hooks = hooked->ownEvents = 0;
    middle->AddChild(second, true);
    EXPECT_EQ(log, c.heard) << c.what;
    if (hooked != nullptr) {
      EXPECT_EQ(hooked->hooks, 1) << c.what;
      EXPECT_EQ(hooked->ownEvents, 1) << c.what;
    }
    std::vector<std::string> children;
    // The list is walked by its sibling links, which also shows that the append left them joined
    // in the right order.
    for (const Widget* child = middle->GetChildren(); child != nullptr; child = child->GetSibling())
      children.push_back(child->GetName());
    EXPECT_EQ(children, c.children) << c.what;
    EXPECT_EQ(second->GetParent(), middle) << c.what;
    ExpectRect(second->GetRect(), {800, 360, 320, 180}, c.what);
    top->SetHandler(nullptr);
    elsewhere->SetHandler(nullptr);
  }
}

// A leaf placed as it is appended lands exactly where a whole pass puts
// it, to the bit, whatever its layout flags.
TEST(AddedChildLayoutTest, AnAppendedLeafLandsWhereAWholePassPutsIt) {
  struct Case {
    const char* what;
    uint32_t flags;
    WidgetRect stored;
  };
  // Fractions such as 0.3 and 0.7 have no exact float form, so computing the same place by another
  // order of operations could differ in the last bit. The case at -5, -5 lies outside the safe
  // zone and needs the clamp as well.
  const Case cases[] = {
      {"fractions", 0, {0.3f, 0.7f, 0.45f, 0.15f}},
      {"pixels", EXACTPOS | EXACTSIZE, {3.3f, 7.7f, 380.1f, 20.3f}},
      {"pixels across, fractions down", HEXACTPOS | HEXACTSIZE, {3.3f, 0.7f, 380.1f, 0.15f}},
      {"a pixel top in a fraction", VEXACTPOS, {0.3f, 7.7f, 0.45f, 0.15f}},
      {"right aligned", HAlign(1), {0.1f, 0.2f, 0.3f, 0.4f}},
      {"kept in the safe zone", KEEPSAFEZONE | EXACTPOS | EXACTSIZE, {-5.0f, -5.0f, 40, 20}},
      {"an aspect mode", Aspect(1), {0.1f, 0.2f, 0.3f, 0.4f}},
  };
  for (const Case& c : cases) {
    IWidgetManager manager(nullptr, 1280, 720);
    manager.SetSafeZone(true);
    Widget* const top = manager.CreateWidgetByType(&FrameWidget::kTypeInfo);
    top->SetRect({0.13f, 0.07f, 0.71f, 0.83f}, false);
    manager.AddRoot(top);
    Widget* const leaf = manager.CreateWidgetByType(&FrameWidget::kTypeInfo);
    leaf->SetFlags(c.flags, false);
    leaf->SetRect(c.stored, false);
    // The parent is laid out before the append, so the leaf is placed from a finished rectangle.
    top->Update();
    top->AddChild(leaf, true);
    // A copy, because the pass that follows writes the leaf's rectangle again.
    const WidgetRect appended = leaf->GetRect();
    top->Update();
    const WidgetRect passed = leaf->GetRect();
    // Plain equality instead of ExpectRect: a difference in the last bit would make a widget shift
    // on the next pass.
    EXPECT_EQ(appended.x, passed.x) << c.what;
    EXPECT_EQ(appended.y, passed.y) << c.what;
    EXPECT_EQ(appended.w, passed.w) << c.what;
    EXPECT_EQ(appended.h, passed.h) << c.what;
  }
}

TEST_F(LayoutPassTest, AHookLayingOutItsParentAgainIsSeenByTheLaterSiblings) {
  auto* const hooked = new HookedFrame();
  hooked->SetRect({0, 0, 0.5f, 0.5f}, false);
  a_->AddChild(hooked, false);  // after a2 in a's list
  Widget* const last = Child(a_, "last", {0, 0, 1, 1});
  // Sort 1 puts it behind the hooked frame, so it is still waiting to be placed when the hook
  // runs.
  last->SetSort(1, false);
  root_->Update();
  root_->Update();
  // The hook moves a and lays it out at once, mid-pass: the pass goes on
  // from the rectangle that leaves.
  hooked->hookAction = [&] {
    hooked->hookAction = nullptr;
    // With true this starts a nested layout of a from inside the outer pass. It places a at 640
    // and a1 at 640 + 0.5 * 640 = 960, although the outer pass had already put a1 at 320.
    a_->SetPos(0.5f, 0, true);
  };
  root_->Update();
  ExpectRect(a_->GetRect(), {640, 0, 640, 360}, "a moved");
  // Had the outer pass gone on with the rectangle of a it read before the hook, last would lie at
  // x = 0.
  ExpectRect(last->GetRect(), {640, 0, 640, 360}, "last in a's new rectangle");
  ExpectRect(a1_->GetRect(), {960, 0, 320, 180}, "a1 laid out again by a's own pass");
}

}  // namespace
}  // namespace zrn
