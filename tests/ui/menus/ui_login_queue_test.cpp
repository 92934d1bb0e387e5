// The login-queue screen: the position shown, the notices that keep the
// place, closing at the front without ending the session, and leaving early
// ending it.

#include "ui/menus/ui_login_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/menus/browser_screen_fixture.h"
#include "widgets/text_widget.h"
#include "widgets/widget_localize.h"

namespace {

// Drives the login-queue screen through the UI manager, with queue_ standing in for the network
// side: it supplies the position and the clock and records notices, resets and closed sessions.
// Open asks for the screen and then runs one manager update, because the opening is deferred. A
// test sets queue_ and steps the screen's own Update to make it react; closing is deferred too, so
// a further manager update must run before the menu is gone.
class LoginQueueTest : public menu_test::BrowserScreenFixture {
 protected:
  UILoginQueue* Open() {
    ui_->SetLoginQueueDialog(true);
    ui_->EnterLoginQueue(nullptr);
    ui_->Update(0.0f);
    auto* const queue = dynamic_cast<UILoginQueue*>(ui_->GetMenu());
    if (queue != nullptr) opened_.emplace_back(queue);
    return queue;
  }
  static std::string Text(UILoginQueue& queue, const char* name) {
    auto* const text = dynamic_cast<zrn::TextWidget*>(queue.GetLayoutRoot()->FindAnyWidget(name));
    return text != nullptr ? zrn::WidgetTextUtf8(text->GetText()) : "<missing>";
  }
};

TEST_F(LoginQueueTest, OpeningEndsTheProgressDisplayAndLabelsTheWindow) {
  UILoginQueue* const queue = Open();
  ASSERT_NE(queue, nullptr);
  EXPECT_EQ(host_.progress, (std::vector<int32_t>{1}));
  EXPECT_EQ(Text(*queue, "WindowLabel"), "Position in queue:");
  EXPECT_TRUE(queue->IsVisible());
}

TEST_F(LoginQueueTest, PositionZeroOnTheFirstUpdateClosesWithoutEndingTheSession) {
  UILoginQueue* const queue = Open();
  ASSERT_NE(queue, nullptr);
  queue_.position = 0;
  queue->Update(0.016f);
  EXPECT_TRUE(queue->FrontReached());
  ui_->Update(0.0f);
  EXPECT_EQ(ui_->GetMenu(), nullptr) << "closed";
  EXPECT_EQ(queue_.sessionsClosed, 0);
  EXPECT_EQ(queue_.resets, 1);
  // True tells the server that the player is leaving the queue, false that he is still waiting.
  EXPECT_EQ(queue_.notices, (std::vector<bool>{true}));
  EXPECT_FALSE(ui_->GetLoginQueueDialog());
}

TEST_F(LoginQueueTest, LeavingWhileStillQueuedEndsTheSession) {
  UILoginQueue* const queue = Open();
  ASSERT_NE(queue, nullptr);
  queue_.position = 5;
  queue->Update(0.016f);
  EXPECT_EQ(Text(*queue, "MessageText"), "5");
  // -1 means that no position is known, so the label keeps the 5.
  queue_.position = -1;
  queue->Update(0.016f);
  EXPECT_EQ(Text(*queue, "MessageText"), "5") << "no position changes nothing";
  zrn::Widget* const leave = queue->GetLayoutRoot()->FindAnyWidgetById(1);
  ASSERT_NE(leave, nullptr);
  EXPECT_TRUE(queue->OnClick(zrn::WidgetEventClick(leave, 0)));
  ui_->Update(0.0f);
  EXPECT_EQ(ui_->GetMenu(), nullptr);
  EXPECT_EQ(queue_.sessionsClosed, 1);
  EXPECT_EQ(queue_.notices.back(), true);
}

TEST_F(LoginQueueTest, ANoticeGoesOutEveryTenSeconds) {
  UILoginQueue* const queue = Open();
  ASSERT_NE(queue, nullptr);
  queue_.position = 7;
  const struct {
    uint64_t nowUs;
    size_t notices;
  } frames[] = {{0, 0}, {9999999, 0}, {10000000, 1}, {15000000, 1}, {19999999, 1}, {20000000, 2}};
  // Time comes from nowUs, not from the 0.016 passed to Update. A notice is due at 10 s exactly
  // but not one microsecond earlier, and the next is counted from there: 19999999 adds none,
  // 20000000 adds the second.
  for (const auto& frame : frames) {
    queue_.nowUs = frame.nowUs;
    queue->Update(0.016f);
    EXPECT_EQ(queue_.notices.size(), frame.notices) << frame.nowUs;
  }
  EXPECT_EQ(queue_.notices, (std::vector<bool>{false, false})) << "waiting, not leaving";
}

}  // namespace
