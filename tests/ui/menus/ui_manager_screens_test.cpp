// The built-in screens the manager opens: the login-queue screen from its
// deferred opening, the server browser in place of the parent's submenu,
// and the status window the World's link fills.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ui/menus/menu_fixtures.h"
#include "ui/menus/ui_manager.h"
#include "ui/menus/ui_manager_world.h"

namespace menus_test {
namespace {

std::vector<std::string>* gLog = nullptr;

UIMenuPanel* MakeScreen(UIMenuPanel* parent) {
  return new LoggingPanel("screen", *gLog, parent);
}

// A status window over a logging panel; "fill" lines record the values.
class RecordingStatus final : public UIPlayerStatusWindow {
 public:
  RecordingStatus(UIMenuPanel* parent, bool initFails)
      : panel_("status", *gLog, parent), initFails_(initFails) {}
  // The choice is fixed at construction, so a window made to fail keeps handing out the panel
  // whose Init fails.
  UIMenuPanel& Panel() override {
    if (initFails_) return failing_;
    return panel_;
  }
  void Fill(float health, float temperature, float blood, const std::string& lastDamage,
            const std::string& modifiers) override {
    // Values are cut to whole numbers, which keeps the lines free of float formatting.
    gLog->push_back("fill " + std::to_string(static_cast<int>(health)) + " " +
                    std::to_string(static_cast<int>(temperature)) + " " +
                    std::to_string(static_cast<int>(blood)) + " " + lastDamage + " " + modifiers);
  }
  bool SetPosition(float x, float y, float z) override {
    gLog->push_back("at " + std::to_string(static_cast<int>(x)));
    return true;
  }
  // Static because MakeStatus is given nothing but the parent. TearDown sets it back, or a later
  // test would get a failing window.
  static inline bool nextInitFails = false;

 private:
  class FailingPanel final : public UIMenuPanel {
   public:
    bool Init() override { return false; }
  };
  LoggingPanel panel_;
  FailingPanel failing_;
  bool initFails_;
};

std::unique_ptr<UIPlayerStatusWindow> MakeStatus(UIMenuPanel* parent) {
  return std::make_unique<RecordingStatus>(parent, RecordingStatus::nextInitFails);
}

class BuiltInScreensTest : public MenuTest {
 protected:
  // Builds a parent that is current but still owns a hidden submenu, the state in which a new
  // screen must replace the old one. The log is cleared last, so it starts with what the test
  // itself causes.
  void SetUp() override {
    gLog = &log_;
    Serve(LoggingPanel::kLayout, LoggingPanel::kDescription);
    UIBuiltInScreens screens;
    screens.loginQueue = &MakeScreen;
    screens.serverBrowser = &MakeScreen;
    screens.playerStatus = &MakeStatus;
    ui_->SetBuiltInScreens(screens);
    main_ = new LoggingPanel("main", log_);
    ui_->ShowMenu(main_, nullptr);
    old_ = new LoggingPanel("old", log_);
    ui_->ShowMenu(old_, main_);
    ui_->HideScriptedMenu(old_);  // main current again, "old" still its hidden submenu
    log_.clear();
  }
  // The panels write to the log when deleted, so both deletions come before gLog is cleared.
  void TearDown() override {
    ui_->DestroyPlayerStatus();
    delete main_;
    gLog = nullptr;
    RecordingStatus::nextInitFails = false;
  }

  std::vector<std::string> log_;
  LoggingPanel* main_ = nullptr;
  LoggingPanel* old_ = nullptr;
};

// EnterLoginQueue just notes the request. The next update deletes the old submenu, puts the screen
// in its place and hides the parent.
TEST_F(BuiltInScreensTest, TheLoginQueueOpensAtTheNextUpdateInPlaceOfTheSubmenu) {
  ASSERT_EQ(main_->GetSubMenu(), old_);
  ui_->EnterLoginQueue(main_);
  EXPECT_EQ(main_->GetSubMenu(), old_) << "nothing before the update";
  ui_->Update(0.016f);
  EXPECT_EQ(log_, std::vector<std::string>{"delete old"});
  UIMenuPanel* const screen = main_->GetSubMenu();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(ui_->GetMenu(), screen);
  EXPECT_EQ(screen->GetParentMenu(), main_);
  EXPECT_TRUE(screen->IsVisible());
  EXPECT_FALSE(main_->IsVisible());
}

TEST_F(BuiltInScreensTest, TheServerBrowserReplacesTheSubmenuAndShowsAQueuedDialog) {
  // Queued before the browser opens, since it is the opening that must bring the box up.
  ui_->ShowDialog("c", "t", 1, kDialogOneButton, 0, 0, nullptr);
  ui_->EnterServerBrowser(main_);
  EXPECT_EQ(log_, std::vector<std::string>{"delete old"});
  UIMenuPanel* const browser = main_->GetSubMenu();
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(ui_->GetMenu(), browser);
  EXPECT_TRUE(browser->IsVisible());
  EXPECT_TRUE(ui_->IsDialogVisible()) << "a waiting box comes up over the browser";
}

// Two fills with no "delete status" between them show that the second call reused the window. The
// position call builds none: without a window it returns false and logs nothing.
TEST_F(BuiltInScreensTest, TheStatusWindowIsMadeOnceAndFilledThroughTheWorldsLink) {
  UIManagerWorldLink link(*ui_);
  EXPECT_FALSE(link.HasPlayerStatus());
  EXPECT_FALSE(link.ShowPlayerStatusAt(Vector3(1, 2, 3))) << "no window yet";
  EXPECT_TRUE(link.ShowPlayerStatus(90, 37, 5000, "Unknown", "none"));
  EXPECT_TRUE(link.ShowPlayerStatus(80, 36, 4000, "Unknown", "cold"));
  EXPECT_TRUE(link.ShowPlayerStatusAt(Vector3(7, 2, 3)));
  // The first position call left no "at 1", so "at 7" is the sole position line.
  EXPECT_EQ(log_, (std::vector<std::string>{"fill 90 37 5000 Unknown none",
                                            "fill 80 36 4000 Unknown cold", "at 7"}));
  EXPECT_TRUE(link.HasPlayerStatus());
  link.DeletePlayerStatus();
  EXPECT_FALSE(link.HasPlayerStatus());
  EXPECT_EQ(log_.back(), "delete status");
}

// The first call returns false yet keeps the window. Its panel would still fail Init, so the
// second call's true shows that an existing window is filled without a successful Init.
TEST_F(BuiltInScreensTest, AStatusWindowWhoseInitFailsStaysAndIsFilledLater) {
  RecordingStatus::nextInitFails = true;
  EXPECT_FALSE(ui_->ShowPlayerStatus(1, 2, 3, "", ""));
  EXPECT_TRUE(ui_->HasPlayerStatus());
  EXPECT_TRUE(ui_->ShowPlayerStatus(4, 5, 6, "a", "b"));
  EXPECT_EQ(log_.back(), "fill 4 5 6 a b");
}

}  // namespace
}  // namespace menus_test
