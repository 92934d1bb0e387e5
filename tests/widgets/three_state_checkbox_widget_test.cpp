// The three-state check box: made from a layout by its class name, the
// state set from code with its one change event, and the click's steps.

#include "widgets/three_state_checkbox_widget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/widget_writer/widget_writer.h"
#include "widgets/widget_manager.h"

namespace zrn {
namespace {

// Checks a check box whose state runs through 0, 1 and 2. The fixture writes a short text layout
// as XML, reads it, creates the widget from it and only then attaches the recorder, so nothing
// sent during creation is counted. A change event is kept as a string such as "0,0 finished",
// which lets a test compare how many changes were sent with the state the box ended in.
class ChangeRecorder : public WidgetEventHandler {
 public:
  bool OnChange(const WidgetEventChange& event) override {
    seen.push_back(std::to_string(event.x) + "," + std::to_string(event.y) +
                   (event.finished ? " finished" : ""));
    return false;
  }
  std::vector<std::string> seen;
};

class ThreeStateCheckboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string xml;
    std::string error;
    // A fatal failure in SetUp keeps the test body from running, so the tests can use box_ without
    // a null check.
    ASSERT_TRUE(
        widget_writer::Write("layout\n  widget ThreeStateCheckboxWidget CB_Filter\n"
                             "    property userID 185\n",
                             xml, error))
        << error;
    const WidgetSourcePtr source = manager_.ReadLayout(xml, nullptr);
    ASSERT_NE(source, nullptr);
    Widget* const made = manager_.CreateWidgets(*source, nullptr);
    ASSERT_NE(made, nullptr);
    // The cast itself checks nothing; the IsKindOf expectations of the first test confirm the type
    // it relies on.
    box_ = static_cast<ThreeStateCheckboxWidget*>(made);
    box_->SetHandler(&recorder_);
  }
  IWidgetManager manager_{nullptr, 1280, 720};
  ChangeRecorder recorder_;
  ThreeStateCheckboxWidget* box_ = nullptr;
};

TEST_F(ThreeStateCheckboxTest, ALayoutMakesItByItsClassName) {
  EXPECT_TRUE(box_->IsKindOf(&ThreeStateCheckboxWidget::kTypeInfo));
  EXPECT_TRUE(box_->IsKindOf(&CheckBoxWidget::kTypeInfo));
  EXPECT_EQ(box_->GetUserID(), 185);
  EXPECT_EQ(box_->GetState(), 0);
  ASSERT_NE(box_->GetWidgetClass(), nullptr);
  EXPECT_STREQ(box_->GetWidgetClass()->GetClassName(), "ThreeStateCheckboxWidgetClass");
}

TEST_F(ThreeStateCheckboxTest, SettingTheStateSendsOneChangeOnlyWhenItDiffers) {
  struct Case {
    int32_t set;
    int32_t state;
    size_t events;
  };
  // The rows run in order on one box, and events is a running total. Setting 7 while the state is
  // 1 ends in 0, which is a change and the third event; -1 also ends in 0, which the box already
  // holds, so the total stays 3.
  const Case cases[] = {{0, 0, 0}, {2, 2, 1}, {2, 2, 1}, {1, 1, 2}, {7, 0, 3}, {-1, 0, 3}};
  for (const Case& c : cases) {
    box_->SetState(c.set);
    EXPECT_EQ(box_->GetState(), c.state) << "set " << c.set;
    EXPECT_EQ(recorder_.seen.size(), c.events) << "set " << c.set;
  }
  EXPECT_EQ(recorder_.seen.front(), "0,0 finished");
}

TEST_F(ThreeStateCheckboxTest, ALeftClickStepsThroughTheThreeStates) {
  std::vector<int32_t> states;
  for (int i = 0; i < 3; ++i) {
    box_->SendEvent(WidgetEventClick(box_, 0, 5, 5));
    states.push_back(box_->GetState());
  }
  EXPECT_EQ(states, (std::vector<int32_t>{1, 2, 0}));
  EXPECT_FALSE(box_->IsChecked()) << "the two-state mark stays clear";
  box_->SendEvent(WidgetEventClick(box_, 1, 5, 5));
  EXPECT_EQ(box_->GetState(), 0) << "the right button does not step";
  // The state is 0 here, so a step taken in spite of the disabling would show as 1.
  box_->Enable(false);
  box_->SendEvent(WidgetEventClick(box_, 0, 5, 5));
  EXPECT_EQ(box_->GetState(), 0) << "a disabled box does not step";
}

}  // namespace
}  // namespace zrn
