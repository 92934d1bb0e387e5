// The widget tree: child order by sort key, the child and resize events,
// searches by name and id, colour and alpha, and destruction with weak
// references and deferred freeing.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "widgets/widget_manager.h"
#include "widgets/widget_types.h"

namespace zrn {
namespace {

// Records the events a widget's user handler sees, by class name.
class RecordingHandler : public WidgetEventHandler {
 public:
  // Forwards to the base after recording, so the type-specific operations still run and the result
  // is the one an ordinary handler would give.
  bool OnEvent(const WidgetEvent& event) override {
    seen.push_back(event.GetClassName());
    return WidgetEventHandler::OnEvent(event);
  }
  // Names stay in order of arrival and pile up until a test clears them.
  std::vector<std::string> seen;
};

class WidgetTreeTest : public ::testing::Test {
 protected:
  // The sort key is set before the widget is linked, because AddChild picks the place by it.
  // Without a parent the widget is in no list, but the manager still owns and frees it.
  Widget* Frame(const char* name, int32_t sort = 0, Widget* parent = nullptr) {
    Widget* widget = manager_.CreateWidgetByType(&FrameWidget::kTypeInfo);
    widget->SetName(name);
    widget->SetSort(sort, false);
    if (parent != nullptr) parent->AddChild(widget, false);
    return widget;
  }
  static std::vector<std::string> ChildNames(const Widget& parent) {
    std::vector<std::string> names;
    // Following the sibling links gives the real list order, which is what the order tests
    // compare.
    for (Widget* at = parent.GetChildren(); at != nullptr; at = at->GetSibling()) {
      names.push_back(at->GetName());
    }
    return names;
  }

  // The screen size is the base for the pixel values expected below, such as 0.5 of the width
  // being 640.
  IWidgetManager manager_{nullptr, 1280, 720};
};

// Keys arrive as 5, 1, 5, 3. The second 5 goes behind the first, which the names 5a and 5b make
// visible.
TEST_F(WidgetTreeTest, ChildrenOrderBySortKeyAndEqualKeysKeepInsertionOrder) {
  Widget* const root = Frame("root");
  manager_.AddRoot(root);
  Frame("5a", 5, root);
  Frame("1", 1, root);
  Frame("5b", 5, root);
  Frame("3", 3, root);
  EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"1", "3", "5a", "5b"}));
}

// Removes from both ends of the list, where remembered first and last links could go stale. The
// keys run 2 4, then 2, 2 3, 1 2 3, 2 3 and finally 2 3 9.
TEST_F(WidgetTreeTest, ChildrenAddedAfterRemovalsStillKeepTheSortOrder) {
  Widget* const root = Frame("root");
  manager_.AddRoot(root);
  Frame("2", 2, root);
  Widget* const last = Frame("4", 4, root);
  root->RemoveChild(last);
  // The end of the list moved back to "2": "3" follows it, "1" goes first.
  Frame("3", 3, root);
  Frame("1", 1, root);
  Widget* const first = root->GetChildren();
  root->RemoveChild(first);
  Frame("9", 9, root);
  // Removed children still belong to the manager. Destroying them while unlinked must leave the
  // root's list untouched.
  first->Destroy();
  last->Destroy();
  EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"2", "3", "9"}));
  for (Widget* child = root->GetChildren(); child != nullptr;) {
    // The sibling is read first, since child may be freed by Destroy.
    Widget* const next = child->GetSibling();
    child->Destroy();
    child = next;
  }
  // An emptied list must accept a new first child without following a link to a destroyed one.
  Frame("only", 0, root);
  EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"only"}));
}

TEST_F(WidgetTreeTest, SortChangeSendsRemoveThenAddAndReinserts) {
  Widget* const root = Frame("root");
  Frame("a", 1, root);
  Widget* const b = Frame("b", 2, root);
  RecordingHandler handler;
  // The handler is set after both children were added, so it records only what the key change
  // sends. Moving b from 2 to 0 puts it ahead of a.
  root->SetHandler(&handler);
  b->SetSort(0, false);
  EXPECT_EQ(handler.seen,
            (std::vector<std::string>{"WidgetEventChildRemove", "WidgetEventChildAdd"}));
  EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"b", "a"}));
}

// Only the old parent has a handler, so one remove event is expected; the add goes to the second
// parent, which is not recorded.
TEST_F(WidgetTreeTest, AddingAChildOfAnotherParentMovesIt) {
  Widget* const first = Frame("first");
  Widget* const second = Frame("second");
  Widget* const child = Frame("child", 0, first);
  RecordingHandler handler;
  first->SetHandler(&handler);
  second->AddChild(child, false);
  EXPECT_EQ(handler.seen, (std::vector<std::string>{"WidgetEventChildRemove"}));
  EXPECT_TRUE(ChildNames(*first).empty());
  EXPECT_EQ(ChildNames(*second), (std::vector<std::string>{"child"}));
  EXPECT_EQ(child->GetParent(), second);
}

// Adding root under its own child would close a loop that no walk up or down the tree could leave.
// Such calls change nothing.
TEST_F(WidgetTreeTest, AWidgetIsNeverAddedUnderItselfOrAnotherManager) {
  Widget* const root = Frame("root");
  Widget* const child = Frame("child", 0, root);
  child->AddChild(root, false);
  child->AddChild(child, false);
  EXPECT_EQ(root->GetParent(), nullptr);
  EXPECT_EQ(child->GetChildren(), nullptr);
  // This manager goes at the end of the test, before the fixture's, and frees its widget. Had root
  // linked the stranger, it would be left with a dangling child.
  IWidgetManager other(nullptr, 640, 480);
  Widget* const stranger = other.CreateWidgetByType(&FrameWidget::kTypeInfo);
  root->AddChild(stranger, false);
  EXPECT_EQ(stranger->GetParent(), nullptr);
  EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"child"}));
}

TEST_F(WidgetTreeTest, SetSizeAlwaysSendsResizeAndSetPosToTheSamePlaceDoesNothing) {
  Widget* const widget = Frame("w");
  manager_.AddRoot(widget);
  widget->SetFlags(EXACTSIZE, false);
  // The size is set once before the handler is attached, so the call below repeats an unchanged
  // size and must still send its event.
  widget->SetSize(100, 50, true);
  RecordingHandler handler;
  widget->SetHandler(&handler);
  widget->SetSize(100, 50, true);
  EXPECT_EQ(handler.seen, (std::vector<std::string>{"WidgetEventResize"}));
  handler.seen.clear();
  widget->SetPos(0, 0, true);
  EXPECT_TRUE(handler.seen.empty());
  // A real move sends an update and no resize. Half of the 1280 wide screen is 640.
  widget->SetPos(0.5f, 0, true);
  EXPECT_EQ(handler.seen, (std::vector<std::string>{"WidgetEventUpdate"}));
  EXPECT_FLOAT_EQ(widget->GetScreenPos()[0], 640.0f);
}

TEST_F(WidgetTreeTest, ExactPositionFlagsRelayOutOnlyWhenAsked) {
  Widget* const widget = Frame("w");
  manager_.AddRoot(widget);
  // Without HEXACTPOS the value is a fraction of the width: 100 * 1280 = 128000. With the flag it
  // is plain pixels.
  widget->SetPos(100, 0, true);  // a fraction of the screen width first
  EXPECT_FLOAT_EQ(widget->GetScreenPos()[0], 128000.0f);
  // False as second argument stores the flag but leaves the computed position alone, so 128000
  // stays until a new layout.
  widget->SetFlags(HEXACTPOS, false);
  EXPECT_FLOAT_EQ(widget->GetScreenPos()[0], 128000.0f);
  // The flag is taken off first so that the next call really changes it and has a reason to lay
  // out.
  widget->ClearFlags(HEXACTPOS);
  widget->SetFlags(HEXACTPOS, true);
  EXPECT_FLOAT_EQ(widget->GetScreenPos()[0], 100.0f);
  // The returned flags are those from before the call, so the cleared bit is still in them.
  EXPECT_EQ(widget->ClearFlags(HEXACTPOS) & HEXACTPOS, HEXACTPOS);
  EXPECT_FLOAT_EQ(widget->GetScreenPos()[0], 128000.0f);
}

TEST_F(WidgetTreeTest, AlphaIsFlooredAndKeepsTheColour) {
  Widget* const widget = Frame("w");
  widget->SetColor(0xFF102030u);
  widget->SetAlpha(0.5f);
  // 0.5 * 255 is 127.5, floored to 0x7F; rounding would give 0x80. The lower three bytes stay.
  EXPECT_EQ(widget->GetColor(), 0x7F102030u);
  // Converting NaN to an integer is undefined in C++, so it has to be caught beforehand; the alpha
  // becomes 0.
  widget->SetAlpha(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(widget->GetColor(), 0x00102030u);
}

TEST_F(WidgetTreeTest, FindWidgetMatchesPrefixesAndFindAnyWidgetExactDepthFirst) {
  Widget* const root = Frame("root");
  Widget* const abc = Frame("abc", 0, root);
  Frame("bx", 0, abc);
  Widget* const a = Frame("a", 0, root);
  Widget* const deep = Frame("a", 0, abc);
  // Each part of the path matches by prefix: "a" takes abc, the first child, and "b" takes bx
  // below it.
  EXPECT_EQ(root->FindWidget("a.b"), abc->GetChildren());
  // An empty name is a prefix of any name, so the first child is the answer.
  EXPECT_EQ(root->FindWidget(""), abc);
  EXPECT_EQ(root->FindWidget("zz"), nullptr);
  // abc's subtree is searched before its sibling a.
  EXPECT_EQ(root->FindAnyWidget("a"), deep);
  EXPECT_NE(root->FindAnyWidget("a"), a);
  EXPECT_EQ(root->FindAnyWidget("ab"), nullptr);
  deep->SetUserID(7);
  EXPECT_EQ(root->FindAnyWidgetById(7), deep);
}

// Earlier parts of a path may be prefixes, but the last must match in full: "a.b" reaches b
// through alpha, while "alp" alone finds nothing.
TEST_F(WidgetTreeTest, RootSearchNeedsTheWholeLastName) {
  Widget* const ten = Frame("alpha", 10);
  Widget* const zero = Frame("other", 0);
  manager_.AddRoot(ten);
  manager_.AddRoot(zero);
  // Roots are ordered by sort key as well, so the one with key 0 leads although it was added
  // second.
  EXPECT_EQ(manager_.GetRoots(), zero);
  Widget* const b = Frame("b", 0, ten);
  Frame("bb", 0, ten);
  EXPECT_EQ(manager_.FindWidget(nullptr, "a.b"), b);
  EXPECT_EQ(manager_.FindWidget(nullptr, "a.bbb"), nullptr);
  EXPECT_EQ(manager_.FindWidget(nullptr, "alp"), nullptr);
}

// Roots are chained by the same sibling link as children, so a widget can be in just one of the
// two lists at a time.
static std::vector<std::string> RootNames(const WidgetManager& manager) {
  std::vector<std::string> names;
  for (Widget* at = manager.GetRoots(); at != nullptr; at = at->GetSibling())
    names.push_back(at->GetName());
  return names;
}

TEST_F(WidgetTreeTest, AWidgetLeavesTheRootListWhenItGetsAParentAndMayComeBack) {
  Widget* const first = Frame("first");
  Widget* const second = Frame("second");
  Widget* const third = Frame("third");
  for (Widget* const root : {first, second, third}) manager_.AddRoot(root);
  // A widget that never was a root takes nothing from the list.
  Frame("loose", 0, first);
  EXPECT_EQ(RootNames(manager_), (std::vector<std::string>{"first", "second", "third"}));
  first->AddChild(second, false);
  EXPECT_EQ(RootNames(manager_), (std::vector<std::string>{"first", "third"}));
  // AddRoot also takes the widget away from its parent. With equal keys it goes behind third, not
  // back to its old place.
  manager_.AddRoot(second);
  EXPECT_EQ(RootNames(manager_), (std::vector<std::string>{"first", "third", "second"}));
  EXPECT_EQ(ChildNames(*first), (std::vector<std::string>{"loose"}));
  second->Destroy();
  third->AddChild(first, false);
  EXPECT_EQ(RootNames(manager_), (std::vector<std::string>{"third"}));
}

// Destroying the root takes the child with it, so both references must read null and the manager
// must hold no widget.
TEST_F(WidgetTreeTest, DestroyNullsWeakReferencesOfTheSubtree) {
  Widget* const root = Frame("root");
  manager_.AddRoot(root);
  Widget* const child = Frame("child", 0, root);
  const WidgetRef rootRef(root);
  const WidgetRef childRef(child);
  root->Destroy();
  EXPECT_EQ(rootRef.Get(), nullptr);
  EXPECT_EQ(childRef.Get(), nullptr);
  EXPECT_EQ(manager_.WidgetCount(), 0u);
  EXPECT_EQ(manager_.GetRoots(), nullptr);
}

// Destroys its widget's parent while handling the widget's own event.
class DestroyingHandler : public WidgetEventHandler {
 public:
  // Destroying the parent also destroys the widget being handled. Returning false leaves the click
  // unhandled, so only the destruction can keep it from bubbling to the parent.
  bool OnClick(const WidgetEventClick& event) override {
    event.widget->GetParent()->Destroy();
    return false;
  }
};

TEST_F(WidgetTreeTest, DestroyDuringDispatchFreesAfterwardsAndEndsTheBubbling) {
  Widget* const root = Frame("root");
  manager_.AddRoot(root);
  Widget* const button = Frame("button", 0, root);
  DestroyingHandler handler;
  button->SetHandler(&handler);
  RecordingHandler rootHandler;
  root->SetHandler(&rootHandler);
  const WidgetRef buttonRef(button);
  // Between BeginDispatch and EndDispatch, Destroy makes widgets unreachable but postpones freeing
  // them, so code still on the call stack can touch them.
  manager_.BeginDispatch();
  EXPECT_FALSE(button->SendEvent(WidgetEventClick(button, 0)));
  // Still allocated (ASan would report the use otherwise), but unreachable.
  EXPECT_EQ(buttonRef.Get(), nullptr);
  // The root may record other events while it is destroyed, so only a click as its last event is
  // ruled out.
  EXPECT_TRUE(rootHandler.seen.empty() || rootHandler.seen.back() != "WidgetEventClick");
  EXPECT_EQ(button->GetName(), "button");
  // A second Destroy of the waiting widget is no second free.
  button->Destroy();
  manager_.EndDispatch();
  EXPECT_EQ(manager_.WidgetCount(), 0u);
}

TEST_F(WidgetTreeTest, ADestroyedUserHandlerIsNoLongerCalled) {
  Widget* const widget = Frame("w");
  manager_.AddRoot(widget);
  {
    // The inner scope ends the handler's life before the widget's. Its destruction must clear the
    // widget's pointer, or the click below would call a dead object.
    RecordingHandler handler;
    widget->SetHandler(&handler);
  }
  EXPECT_EQ(widget->GetHandler(), nullptr);
  EXPECT_FALSE(widget->SendEvent(WidgetEventClick(widget, 0)));
}

// A widget type of the game's own that reacts to its children in its event
// operations, with no user handler.
class ChildCountingFrame : public FrameWidget {
 public:
  // Returning false leaves the event unhandled, so it goes on up the chain.
  bool OnChildAdd(const WidgetEventChildAdd& /*event*/) override {
    ++added;
    return false;
  }
  bool OnChildRemove(const WidgetEventChildRemove& /*event*/) override {
    ++removed;
    return false;
  }
  int added = 0;
  int removed = 0;
};

// Child events go unsent only when nothing on the chain could hear them: a
// handler far up the chain, or a derived type's own operation, still hears.
TEST_F(WidgetTreeTest, ChildEventsReachEveryListenerUpTheChain) {
  Widget* const top = Frame("top");
  Widget* const middle = Frame("middle", 0, top);
  Widget* const list = Frame("list", 0, middle);
  // Attached after middle and list were linked, so only the child's add and remove are recorded,
  // both bubbling up from two levels below.
  RecordingHandler handler;
  top->SetHandler(&handler);
  Widget* const child = Frame("child", 0, list);
  list->RemoveChild(child);
  EXPECT_EQ(handler.seen,
            (std::vector<std::string>{"WidgetEventChildAdd", "WidgetEventChildRemove"}));
  top->SetHandler(nullptr);

  auto* const counting = new ChildCountingFrame();
  // A widget made with new must be attached before it is linked, because AddChild refuses widgets
  // of different managers. From then on it is ended with Destroy.
  manager_.AttachWidget(*counting);
  // Middle leaves top and brings list along, so the next child events climb from list through
  // middle to the counting frame.
  counting->AddChild(middle, false);
  list->AddChild(child, false);
  list->RemoveChild(child);
  EXPECT_EQ(counting->added, 2);  // middle, then child bubbling up
  EXPECT_EQ(counting->removed, 1);
  // The child was unlinked again and top lost middle, so each needs its own Destroy; middle and
  // list go with the counting frame.
  child->Destroy();
  counting->Destroy();
  top->Destroy();
}

}  // namespace
}  // namespace zrn
