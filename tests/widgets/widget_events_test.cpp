// Event routing: user handler first, the widget's own handling, then the
// parents; exact-type dispatch; a widget without a manager swallows events.

#include <gtest/gtest.h>

#include <vector>

#include "widgets/widget_manager.h"
#include "widgets/widget_types.h"

namespace zrn {
namespace {

class CountingHandler : public WidgetEventHandler {
 public:
  explicit CountingHandler(bool handles) : handles_(handles) {}
  bool OnClick(const WidgetEventClick& event) override {
    ++clicks;
    lastWidget = event.widget;
    return handles_;
  }
  bool OnUpdate(const WidgetEventUpdate&) override {
    ++updates;
    return handles_;
  }
  int clicks = 0;
  int updates = 0;
  Widget* lastWidget = nullptr;

 private:
  bool handles_;
};

// A frame whose own handling counts updates.
class CountingFrame : public FrameWidget {
 public:
  bool OnUpdate(const WidgetEventUpdate&) override {
    ++ownUpdates;
    return false;
  }
  int ownUpdates = 0;
};

TEST(WidgetEventsTest, AClickBubblesToTheParentsUserHandlerWithTheChildInTheEvent) {
  IWidgetManager manager(nullptr, 640, 480);
  Widget* const frame = manager.CreateWidgetByType(&FrameWidget::kTypeInfo);
  Widget* const button = manager.CreateWidgetByType(&FrameWidget::kTypeInfo);
  frame->AddChild(button, false);
  CountingHandler frameHandler(true);
  frame->SetHandler(&frameHandler);
  EXPECT_TRUE(button->SendEvent(WidgetEventClick(button, 0)));
  EXPECT_EQ(frameHandler.clicks, 1);
  EXPECT_EQ(frameHandler.lastWidget, button);
}

TEST(WidgetEventsTest, AUserHandlerThatHandlesStopsOwnHandlingAndParents) {
  IWidgetManager manager(nullptr, 640, 480);
  auto* const parent = new CountingFrame();
  auto* const child = new CountingFrame();
  manager.AddRoot(parent);
  parent->AddChild(child, false);
  CountingHandler handler(true);
  child->SetHandler(&handler);
  parent->ownUpdates = child->ownUpdates = 0;
  EXPECT_TRUE(child->SendEvent(WidgetEventUpdate(child)));
  EXPECT_EQ(handler.updates, 1);
  EXPECT_EQ(child->ownUpdates, 0);
  EXPECT_EQ(parent->ownUpdates, 0);
  // Without the user handler the event reaches the widget, then its parent.
  child->SetHandler(nullptr);
  EXPECT_FALSE(child->SendEvent(WidgetEventUpdate(child)));
  EXPECT_EQ(child->ownUpdates, 1);
  EXPECT_EQ(parent->ownUpdates, 1);
}

TEST(WidgetEventsTest, DispatchComparesExactTypes) {
  IWidgetManager manager(nullptr, 640, 480);
  Widget* const widget = manager.CreateWidgetByType(&FrameWidget::kTypeInfo);
  CountingHandler handler(true);
  widget->SetHandler(&handler);
  EXPECT_FALSE(widget->SendEvent(WidgetEventSliderChange(widget)));
  // A double click is a mouse-button event too, yet not a click.
  EXPECT_FALSE(widget->SendEvent(WidgetEventMouseDoubleClick(widget, 0)));
  EXPECT_EQ(handler.clicks, 0);
}

// Notes the widget of every update event it sees; stops them when asked.
class UpdateWitness : public WidgetEventHandler {
 public:
  explicit UpdateWitness(bool stops) : stops_(stops) {}
  bool OnUpdate(const WidgetEventUpdate& event) override {
    seen.push_back(event.widget);
    return stops_;
  }
  std::vector<Widget*> seen;

 private:
  bool stops_;
};

// The layout pass sends each widget's update up its own parent chain, past
// toolkit widgets that neither react nor hold a handler, to every handler
// and every reacting class above it, in order; a handler that stops a
// child's update keeps it from the parents.
TEST(WidgetEventsTest, LayoutUpdatesClimbPastPlainWidgetsUntilAHandlerStopsThem) {
  IWidgetManager manager(nullptr, 640, 480);
  auto* const top = new CountingFrame();
  manager.AddRoot(top);
  Widget* const middle = manager.CreateWidgetByType(&FrameWidget::kTypeInfo);
  Widget* const child = manager.CreateWidgetByType(&FrameWidget::kTypeInfo);
  top->AddChild(middle, false);
  middle->AddChild(child, false);
  UpdateWitness topLog(false);
  top->SetHandler(&topLog);

  top->ownUpdates = 0;
  top->Update();
  EXPECT_EQ(topLog.seen, (std::vector<Widget*>{child, middle, top}));
  EXPECT_EQ(top->ownUpdates, 3);

  UpdateWitness middleLog(true);
  middle->SetHandler(&middleLog);
  topLog.seen.clear();
  top->ownUpdates = 0;
  top->Update();
  EXPECT_EQ(middleLog.seen, (std::vector<Widget*>{child, middle}));
  EXPECT_EQ(topLog.seen, (std::vector<Widget*>{top}));
  EXPECT_EQ(top->ownUpdates, 1);
}

TEST(WidgetEventsTest, AWidgetWithoutAManagerSwallowsEvents) {
  FrameWidget widget;
  CountingHandler handler(true);
  widget.SetHandler(&handler);
  EXPECT_FALSE(widget.SendEvent(WidgetEventClick(&widget, 0)));
  EXPECT_EQ(handler.clicks, 0);
}

}  // namespace
}  // namespace zrn
