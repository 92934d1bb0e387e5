// The UI manager on a client-mode game: gamepad repeat and the flags word,
// opening and hiding menus, the deferred close, the cursor and layouts.

#include "ui/menus/ui_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/param_file.h"
#include "engine/null_engine/engine_dummy.h"
#include "input/user_action_table.h"
#include "src/script/engine/input_device.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/ui/menus/menu_fixtures.h"
#include "widgets/widget_rect.h"

namespace menus_test {
namespace {

// ---- Gamepad repeat ---------------------------------------------------------

// The frames (of dt seconds) at which a repeater held at value v fires.
std::vector<int32_t> FiringFrames(float value, float deltaT, int32_t frames) {
  UIRepeatTimer timer;
  std::vector<int32_t> fired;
  for (int32_t frame = 0; frame < frames; ++frame) {
    // The deflection scales the time fed to the timer and leaves the delays alone: at 0.5 a frame
    // of 0.01 s counts as 0.005 s, so each wait takes twice as many frames.
    if (timer.Step(true, value * deltaT, UIManager::kRepeatFirstDelay, UIManager::kRepeatInterval))
      fired.push_back(frame);
  }
  return fired;
}

double MeanRepeatGap(const std::vector<int32_t>& fired) {
  // The press and the first-delay fire come first; the rest repeat.
  EXPECT_GT(fired.size(), 4u);
  // Measures from the third firing to the last, which spans size - 3 gaps. For firings at frames
  // 0, 35, 44, 53 and 62 that is (62 - 44) / 2 = 9 frames.
  return static_cast<double>(fired.back() - fired[2]) / static_cast<double>(fired.size() - 3);
}

// Firings can only fall on a frame, so the delays are compared with a tolerance of about one frame
// of 0.01 s. A thousand frames give enough repeats to average that rounding out of the mean gap.
TEST(UIRepeatTimerTest, HalfDeflectionRepeatsHalfAsFast) {
  const float dt = 0.01f;
  const std::vector<int32_t> full = FiringFrames(1.0f, dt, 1000);
  const std::vector<int32_t> half = FiringFrames(0.5f, dt, 1000);
  ASSERT_FALSE(full.empty());
  EXPECT_EQ(full[0], 0) << "the press fires at once";
  EXPECT_EQ(half[0], 0);
  // The first delay is reached in 0.35 s at full and 0.7 s at half deflection.
  EXPECT_NEAR(full[1] * dt, 0.35, 0.011);
  EXPECT_NEAR(half[1] * dt, 0.70, 0.011);
  EXPECT_NEAR(MeanRepeatGap(full) * dt, 0.09, 0.005);
  EXPECT_NEAR(MeanRepeatGap(half) / MeanRepeatGap(full), 2.0, 0.1);
}

// The second step stays well short of the 0.35 first delay and does not fire. The release clears
// the waiting state; without that, the last step would count as a continued hold and stay silent.
TEST(UIRepeatTimerTest, ReleaseResetsSoTheNextPressFiresAtOnce) {
  UIRepeatTimer timer;
  EXPECT_TRUE(timer.Step(true, 0.1f, 0.35f, 0.09f));
  EXPECT_FALSE(timer.Step(true, 0.1f, 0.35f, 0.09f));
  EXPECT_FALSE(timer.Step(false, 0.0f, 0.35f, 0.09f));
  EXPECT_EQ(timer.state, UIRepeatTimer::kIdle);
  EXPECT_TRUE(timer.Step(true, 0.1f, 0.35f, 0.09f)) << "a new press fires without waiting";
}

// Every controller event the active window hears.
class ControllerRecorder final : public zrn::WidgetEventHandler {
 public:
  bool OnController(const zrn::WidgetEventController& event) override {
    events.emplace_back(event.control, event.value);
    return true;
  }
  std::vector<std::pair<int32_t, int32_t>> events;
};

// The control the widget manager sends the radial angle as.
constexpr int32_t kAnalogueControl = 11;

// Puts a recording window in the workspace and makes it active, since controller events go to the
// active window's handler. The manager is then fed through host_.input, keyed by action index.
class NavigationTest : public MenuTest {
 protected:
  void SetUp() override {
    window_ = manager_.CreateWidgetByTypeName("WindowWidget");
    ASSERT_NE(window_, nullptr);
    Workspace()->AddChild(window_, true);
    window_->SetHandler(&recorder_);
    ASSERT_TRUE(manager_.SetActiveWindow(window_, false));
  }
  // Looks the index up by name, so the tests do not depend on the order of the action table.
  static int32_t Action(const char* name) { return FindUserActionIndex(name); }

  zrn::Widget* window_ = nullptr;
  ControllerRecorder recorder_;
};

// The bits add up: left and right give 8 + 16 = 24 and do not cancel out, menu and drag give 128 +
// 256 = 384, and the two tabs give 512 + 1024 = 1536. Held actions are fed as analogue values, the
// others as presses.
TEST_F(NavigationTest, TheFlagsWordHasOneBitPerActionAndBothSidesGive24) {
  struct Case {
    std::vector<const char*> held;
    std::vector<const char*> down;
    uint32_t flags;
  };
  const Case cases[] = {
      {{"UILeft", "UIRight"}, {}, 24},
      {{"UIUp"}, {}, 32},
      {{"UIDown"}, {}, 64},
      {{}, {"UISelect"}, 2},
      {{}, {"UIBack"}, 4},
      {{}, {"UIMenu", "UIDrag"}, 384},
      {{}, {"UITabLeft", "UITabRight"}, 1536},
      {{}, {}, 0},
  };
  for (const Case& c : cases) {
    host_.input.values.clear();
    host_.input.down.clear();
    ui_->Update(0.016f);  // every repeater idle again
    for (const char* name : c.held) host_.input.values[Action(name)] = 1.0f;
    for (const char* name : c.down) host_.input.down.insert(Action(name));
    ui_->Update(0.016f);
    EXPECT_EQ(manager_.GetHeldControls(), c.flags) << c.flags;
  }
}

TEST_F(NavigationTest, TheRadialAngleIsSentInDegreesPastTheDeadZone) {
  struct Case {
    float x, y;
    int32_t angle;  // -1: none sent
  };
  // The last two cases point the same way, so the amount alone decides: 0.1 on both axes lies
  // inside the dead zone, 0.15 on both gets through as 45. Straight down is sent as 270, not -90,
  // so angles run upwards from 0.
  const Case cases[] = {{1.0f, 0.0f, 0},    {0.0f, 1.0f, 90}, {-1.0f, 0.0f, 180},
                        {0.0f, -1.0f, 270}, {0.1f, 0.1f, -1}, {0.15f, 0.15f, 45}};
  for (const Case& c : cases) {
    recorder_.events.clear();
    host_.input.values = {{Action("UIRadialHorizontal"), c.x}, {Action("UIRadialVertical"), c.y}};
    ui_->Update(0.016f);
    std::vector<int32_t> angles;
    for (const auto& [control, value] : recorder_.events) {
      // The window may hear other controls in the same update, so the angle's events are picked
      // out first.
      if (control == kAnalogueControl) angles.push_back(value);
    }
    if (c.angle < 0) {
      EXPECT_TRUE(angles.empty()) << c.x << "," << c.y;
    } else {
      EXPECT_EQ(angles, std::vector<int32_t>{c.angle}) << c.x << "," << c.y;
    }
  }
}

// The host reports the same mouse state in both updates; showing the cursor is the one thing that
// changes between them.
TEST_F(MenuTest, TheMouseReachesTheWidgetsOnlyWhileTheCursorIsShown) {
  UIMouseState mouse;
  mouse.x = 300;
  mouse.y = 200;
  host_.mouse = mouse;
  ui_->ShowCursor(false);
  ui_->Update(0.016f);
  EXPECT_NE(manager_.GetMousePos(), (std::array<int32_t, 2>{300, 200}));
  ui_->ShowCursor(true);
  ui_->Update(0.016f);
  EXPECT_EQ(manager_.GetMousePos(), (std::array<int32_t, 2>{300, 200}));
}

// ---- Menus ------------------------------------------------------------------

class MenuStackTest : public MenuTest {
 protected:
  void SetUp() override {
    Serve(LoggingPanel::kLayout, LoggingPanel::kDescription);
    // The fake game: a negative id stands for a menu the game does not have, any other gives a
    // panel whose log lines carry the id.
    host_.makeMenu = [this](int32_t id) -> UIMenuPanel* {
      if (id < 0) return nullptr;
      return new LoggingPanel("menu" + std::to_string(id), log_);
    };
  }
  void TearDown() override {
    // The chain's roots own their submenus; whatever is left goes here.
    for (UIMenuPanelRef& root : roots_) {
      // A root that was deleted during the test reads null here and is skipped, so nothing is
      // freed twice.
      if (UIMenuPanel* const menu = root.Get()) menu->Delete();
    }
  }
  // Only a menu opened without a parent is remembered, because a submenu is deleted along with the
  // menu above it.
  UIMenuPanel* Open(int32_t id, UIMenuPanel* parent) {
    UIMenuPanel* const menu = ui_->EnterScriptedMenu(id, parent);
    if (parent == nullptr && menu != nullptr) roots_.emplace_back(menu);
    return menu;
  }

  std::vector<std::string> log_;
  std::vector<UIMenuPanelRef> roots_;
};

// A shown menu is modal and its layout hangs in the workspace. Opening a submenu links the two
// both ways and takes the parent's layout out of the workspace, while the parent itself stays
// alive to be returned to.
TEST_F(MenuStackTest, EnteringAMenuLinksShowsAndMakesItCurrent) {
  UIMenuPanel* const main = Open(1, nullptr);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(ui_->GetMenu(), main);
  EXPECT_TRUE(main->IsVisible());
  EXPECT_EQ(manager_.GetModal(), main->GetLayoutRoot());
  EXPECT_EQ(main->GetLayoutRoot()->GetParent(), Workspace());

  UIMenuPanel* const options = Open(2, main);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(ui_->GetMenu(), options);
  EXPECT_EQ(options->GetParentMenu(), main);
  EXPECT_EQ(main->GetSubMenu(), options);
  EXPECT_FALSE(main->IsVisible()) << "the parent is hidden";
  EXPECT_EQ(main->GetLayoutRoot()->GetParent(), nullptr) << "and out of the workspace";
}

// The parent passed in must be the current menu. The check comes before the game is asked to build
// anything, so a refused call leaves no stray panel and the open chain as it was.
TEST_F(MenuStackTest, EnteringFromAMenuThatIsNotCurrentGivesNullAndChangesNothing) {
  UIMenuPanel* const main = Open(1, nullptr);
  UIMenuPanel* const options = Open(2, main);
  // Opening the first two menus was recorded as well, so the list is emptied before the refused
  // calls.
  host_.menusAsked.clear();
  EXPECT_EQ(ui_->EnterScriptedMenu(3, main), nullptr);
  EXPECT_EQ(ui_->EnterScriptedMenu(3, nullptr), nullptr) << "null is not the current menu";
  EXPECT_TRUE(host_.menusAsked.empty()) << "the game is not asked";
  EXPECT_EQ(ui_->GetMenu(), options);
  EXPECT_EQ(main->GetSubMenu(), options);
  EXPECT_TRUE(options->IsVisible());
}

// The parent is hidden although no menu follows, so a caller that gets null back has a current
// menu which is not on screen.
TEST_F(MenuStackTest, NoMenuFromTheGameLeavesTheParentHiddenAndCurrent) {
  UIMenuPanel* const main = Open(1, nullptr);
  EXPECT_EQ(ui_->EnterScriptedMenu(-1, main), nullptr);
  EXPECT_EQ(ui_->GetMenu(), main);
  EXPECT_FALSE(main->IsVisible());
  EXPECT_EQ(main->GetSubMenu(), nullptr);
}

// Hides menu 2 of the chain 1-2-3-4. The menus below it are closed and deleted from the end, 4 and
// then 3, so that no panel outlives its parent. Menu 2 is merely hidden, hence no "close menu2" in
// the log.
TEST_F(MenuStackTest, HidingAMenuClosesTheDeepestFirstAndLeavesItHiddenButAlive) {
  UIMenuPanel* const main = Open(1, nullptr);
  UIMenuPanel* const options = Open(2, main);
  UIMenuPanel* const video = Open(3, options);
  const UIMenuPanelRef advanced(Open(4, video));
  ASSERT_NE(advanced.Get(), nullptr);
  log_.clear();

  // A reference, since the bare pointer could not tell whether the menu survived.
  const UIMenuPanelRef optionsRef(options);
  ui_->HideScriptedMenu(options);
  EXPECT_EQ(log_, (std::vector<std::string>{"close menu4", "delete menu4", "close menu3",
                                            "delete menu3"}));
  ASSERT_NE(optionsRef.Get(), nullptr) << "the menu itself stays";
  EXPECT_FALSE(options->IsVisible());
  EXPECT_EQ(options->GetSubMenu(), nullptr);
  EXPECT_EQ(ui_->GetMenu(), main);
  // This differs from Close, which brings the parent back.
  EXPECT_FALSE(main->IsVisible()) << "the parent is not shown again";
}

// Close posts a call instead of deleting the panel at once, and a second Close before the queue
// runs adds nothing. When the call runs, the submenu goes first, then the menu itself, and the
// parent is shown again.
TEST_F(MenuStackTest, TwoClosesInAFramePostOneAndTheQueueClosesTheBranch) {
  UIMenuPanel* const main = Open(1, nullptr);
  UIMenuPanel* const options = Open(2, main);
  Open(3, options);
  options->Close();
  options->Close();
  EXPECT_EQ(host_.calls.PendingCount(), 1u);
  log_.clear();
  host_.calls.RunAll();
  EXPECT_EQ(log_, (std::vector<std::string>{"close menu3", "delete menu3", "close menu2",
                                            "delete menu2"}));
  EXPECT_EQ(ui_->GetMenu(), main);
  EXPECT_TRUE(main->IsVisible()) << "the parent comes back";
  EXPECT_EQ(main->GetSubMenu(), nullptr);
}

// Two calls wait: the posted close of menu 2 and one added under key 1. Opening menu 3 drops the
// first. Had it stayed, running the queue would close menu 2 and with it the submenu just opened.
TEST_F(MenuStackTest, OpeningAMenuDropsTheManagersQueuedCalls) {
  UIMenuPanel* const main = Open(1, nullptr);
  UIMenuPanel* const options = Open(2, main);
  options->Close();
  host_.calls.Add(std::make_unique<zrn::FuncAction1<UIManager, bool>>(
                      ui_.get(), &UIManager::SetLoginQueueDialog, true),
                  1, false);
  ASSERT_EQ(host_.calls.PendingCount(), 2u);
  EXPECT_NE(Open(3, options), nullptr);
  EXPECT_EQ(host_.calls.PendingCount(), 1u) << "another key's call stays";
}

TEST_F(MenuStackTest, APanelThatCannotCloseStaysOpen) {
  UIMenuPanel* const main = Open(1, nullptr);
  // The cast holds because makeMenu builds nothing but LoggingPanel objects.
  auto* const options = static_cast<LoggingPanel*>(Open(2, main));
  options->canClose = false;
  const UIMenuPanelRef ref(options);
  // A refusal has to leave the whole chain untouched: the panel stays alive, visible and linked to
  // its parent. The posted close asks the same question when it runs, so it cannot get round the
  // refusal.
  EXPECT_FALSE(options->CloseNow());
  ASSERT_NE(ref.Get(), nullptr);
  EXPECT_TRUE(options->IsVisible());
  EXPECT_EQ(main->GetSubMenu(), options);
  options->Close();
  host_.calls.RunAll();
  EXPECT_NE(ref.Get(), nullptr) << "nor through the deferred close";
}

// Show(true) saves the current modal and Show(false) puts it back. A panel that was never shown
// has saved nothing, so hiding it must not restore anything, or the modal in place would be lost.
TEST_F(MenuStackTest, HidingAPanelNeverShownChangesNeitherFocusNorModal) {
  zrn::Widget* const modal = manager_.CreateWorkspace();
  manager_.SetModal(modal);
  LoggingPanel panel("lonely", log_);
  ASSERT_TRUE(panel.Init());
  panel.Show(false);
  EXPECT_EQ(manager_.GetModal(), modal);
  panel.Show(true);
  EXPECT_EQ(manager_.GetModal(), panel.GetLayoutRoot());
  panel.Show(false);
  EXPECT_EQ(manager_.GetModal(), modal) << "the saved modal comes back";
}

// The search starts at the given menu and goes down, so the hidden main still finds its visible
// submenu. Hiding that submenu with Show(false) does not bring main back, which leaves no visible
// menu in the chain.
TEST_F(MenuStackTest, VisibleMenuFollowsTheSubmenus) {
  UIMenuPanel* const main = Open(1, nullptr);
  UIMenuPanel* const options = Open(2, main);
  EXPECT_EQ(main->GetVisibleMenu(), options);
  EXPECT_TRUE(main->IsAnyMenuVisible());
  options->Show(false);
  EXPECT_EQ(main->GetVisibleMenu(), nullptr);
  EXPECT_FALSE(main->IsAnyMenuVisible());
}

// ---- The cursor and layouts -------------------------------------------------

TEST_F(MenuTest, TheCursorIsReadOnceByNameAndAgainAfterAClear) {
  host_.cursors["arrow"] = {std::make_shared<RecordingCursorTexture>("ui/arrow"), 1, 2, 0xFF00FF00u,
                            1};
  ui_->SetCursor("arrow");
  // The same name again is answered from the look already held, without asking the host.
  ui_->SetCursor("arrow");
  EXPECT_EQ(host_.cursorReads, std::vector<std::string>{"arrow"});
  EXPECT_EQ(ui_->Cursor().color, 0xFF00FF00u);
  // Null clears the look and also forgets the name; otherwise the next "arrow" would count as
  // unchanged and the cursor would stay empty.
  ui_->SetCursor(nullptr);
  EXPECT_EQ(ui_->Cursor().texture, nullptr);
  EXPECT_EQ(ui_->Cursor().color, 0u);
  EXPECT_EQ(ui_->Cursor().shadow, 0);
  ui_->SetCursor("arrow");
  EXPECT_EQ(host_.cursorReads, (std::vector<std::string>{"arrow", "arrow"}));
}

TEST_F(MenuTest, TheCursorIsDrawnOnlyByAClientShowingOneThatCanDraw) {
  host_.cursors["arrow"] = {std::make_shared<RecordingCursorTexture>("ui/arrow"), 0, 0, 0, 0};
  ui_->SetCursor("arrow");
  struct Case {
    bool client, shown, canDraw, drawn;
  };
  // The first row meets all three conditions and each later row takes one away, so every condition
  // is seen to stop the drawing by itself.
  const Case cases[] = {{true, true, true, true},
                        {false, true, true, false},
                        {true, false, true, false},
                        {true, true, false, false}};
  for (const Case& c : cases) {
    host_.cursorDraws.clear();
    host_.gameClient = c.client;
    host_.canDrawCursor = c.canDraw;
    ui_->ShowCursor(c.shown);
    ui_->DrawCursor();
    EXPECT_EQ(host_.cursorDraws.size(), c.drawn ? 1u : 0u) << c.client << c.shown << c.canDraw;
  }
}

TEST_F(MenuTest, AMissingLayoutIsNullWithTheLogLine) {
  // The capture must exist before the load, or the line would be written with nobody listening.
  zrn::WidgetLogCapture capture;
  EXPECT_EQ(ui_->LoadLayout("gui/layouts/none.layout"), nullptr);
  bool found = false;
  for (const zrn::CapturedLine& line : zrn::WidgetLogCapture::Lines()) {
    // Keeps an earlier hit, so the line may stand anywhere among those captured.
    found = found || (line.text == "Cannot load layout 'gui/layouts/none.layout'" &&
                      line.level == 4 && line.channel == 64);
  }
  EXPECT_TRUE(found);
}

// The manager registers itself while it lives, and both ways of reaching it must give null after
// its destruction, so that no caller is left with a dangling pointer.
TEST_F(MenuTest, TheManagerIsTheGlobalWhileItLives) {
  EXPECT_EQ(GetUIManager(), ui_.get());
  EXPECT_EQ(game::TheScriptGlobalObjects().uiManager, ui_.get());
  ui_.reset();
  EXPECT_EQ(GetUIManager(), nullptr);
  EXPECT_EQ(game::TheScriptGlobalObjects().uiManager, nullptr);
}

class HeldLeftButton final : public zrn::InputDevice {
 public:
  uint8_t KeyState(int32_t) const override { return 0; }
  void ClearKey(int32_t) override {}
  int32_t MouseButton(int32_t button) const override { return button == 0 ? 1 : 0; }
  // The fractions show how positions become whole numbers: 40.7 is read as 40, cut off and not
  // rounded.
  float MouseX() const override { return 40.7f; }
  float MouseY() const override { return 30.2f; }
  float MouseWheel() const override { return -1.0f; }
};

TEST(GameHostTest, TheMouseComesFromTheEnginesInputDevice) {
  GameUIManagerHost host;
  // Without a device the host returns an empty state, which differs from a mouse resting at 0, 0.
  zrn::SetInputDevice(nullptr);
  EXPECT_FALSE(host.Mouse().has_value());
  HeldLeftButton device;
  zrn::SetInputDevice(&device);
  const std::optional<UIMouseState> mouse = host.Mouse();
  // The device is a local, so it is taken out again before the ASSERT, which could leave the test
  // early and leave the engine pointing at a dead object.
  zrn::SetInputDevice(nullptr);
  ASSERT_TRUE(mouse.has_value());
  EXPECT_EQ(mouse->x, 40);
  EXPECT_EQ(mouse->y, 30);
  EXPECT_EQ(mouse->buttons, (std::array<int32_t, 3>{-1, 0, 0})) << "pressed reads negative";
  EXPECT_EQ(mouse->wheel, -1);
}

// The same -1 that the login-queue screen takes as no known position.
TEST(GameHostTest, AProcessWithoutANetworkClientHasNoQueuePosition) {
  GameUIManagerHost host;
  EXPECT_EQ(host.LoginQueuePosition(), -1);
}

// A client's drawing engine that records the cursor it is asked to draw.
class CursorDrawingEngine final : public EngineDummy {
 public:
  // The base engine answers false here, so this override is what makes the engine count as one
  // that can draw a cursor.
  bool CanDrawCursor() const override { return true; }
  void DrawCursor(Texture* texture, float x, float y, float hotspotX, float hotspotY,
                  uint32_t color, int32_t shadow) override {
    draws.push_back({texture, x, y, hotspotX, hotspotY, color, shadow});
  }
  struct Draw {
    Texture* texture;
    float x, y, hotspotX, hotspotY;
    uint32_t color;
    int32_t shadow;
  };
  std::vector<Draw> draws;
};

// Goes through three states of the drawing engine: none, one that cannot draw a cursor and one
// that can. The first two must answer false, and the last records what reaches it.
TEST(GameHostTest, TheCursorIsDrawnThroughTheDrawingEngineAndNeverOnTheServer) {
  ParamFile config;
  entities_test::ParseConfig(config,
                             "class CfgWrapperUI { class Cursors { class arrow { texture = "
                             "\"ui\\cursor\"; hotspotX = 0.25; hotspotY = 0.5; width = 32; "
                             "height = 32; color[] = {1, 0, 0, 1}; shadow = 2; }; }; };");
  const std::optional<UICursorLook> arrow = ReadConfigCursor(config, "arrow");
  ASSERT_TRUE(arrow.has_value());
  GameUIManagerHost host;
  // The engine in place before is kept, so it can be put back for the tests that follow.
  Engine* const previous = InstallDrawingEngine(nullptr);
  EXPECT_FALSE(host.CanDrawCursor()) << "no drawing engine";
  // Drawing with no engine installed must simply do nothing.
  host.DrawCursor(*arrow, 0.0f, 0.0f);

  EngineDummy server;
  InstallDrawingEngine(&server);
  EXPECT_FALSE(host.CanDrawCursor()) << "the server's engine draws no cursor";

  CursorDrawingEngine client;
  InstallDrawingEngine(&client);
  EXPECT_TRUE(host.CanDrawCursor());
  host.DrawCursor(*arrow, 3.0f, 4.0f);
  // A copy that differs in its texture alone, to show that the host passes on only textures it can
  // recognise as the bank's. The draw still goes through, with a null texture.
  UICursorLook foreign = *arrow;
  foreign.texture = std::make_shared<RecordingCursorTexture>("not the bank's");
  host.DrawCursor(foreign, 0.0f, 0.0f);
  // Both engines are locals of this test, so the old one goes back before the first ASSERT that
  // could end it early.
  InstallDrawingEngine(previous);

  ASSERT_EQ(client.draws.size(), 2u);
  const CursorDrawingEngine::Draw& drawn = client.draws[0];
  EXPECT_NE(drawn.texture, nullptr) << "the texture the bank loaded";
  EXPECT_EQ(drawn.x, 3.0f);
  EXPECT_EQ(drawn.y, 4.0f);
  EXPECT_EQ(drawn.hotspotX, 0.25f);
  EXPECT_EQ(drawn.hotspotY, 0.5f);
  // Red 1 and alpha 1 give 0xFFFF0000: alpha is in the top byte and red in the one below.
  EXPECT_EQ(drawn.color, 0xFFFF0000u);
  EXPECT_EQ(drawn.shadow, 2);
  EXPECT_EQ(client.draws[1].texture, nullptr) << "a texture not of the bank is none";
}

// ---- The widget system's frame ---------------------------------------------

TEST_F(MenuTest, TheFrameLaysOutWhatWasMovedWithoutAnUpdate) {
  Serve("tests/moved.layout",
        "layout\n  widget FrameWidget MovedRoot\n    property size 0.5 0.5\n"
        "    widget FrameWidget Inner\n      property size 0.25 0.25\n");
  zrn::Widget* const root = ui_->LoadLayout("tests/moved.layout");
  ASSERT_NE(root, nullptr);
  // The root must belong to the manager, or the manager's frame would not reach it.
  manager_.AddRoot(root);
  root->Update();
  zrn::Widget* const inner = root->FindAnyWidget("Inner");
  ASSERT_NE(inner, nullptr);
  const auto before = inner->GetScreenPos();
  // The false leaves out the immediate update: the new position is stored while the screen
  // position stays old until the next layout pass.
  inner->SetPos(0.5f, 0.5f, false);
  EXPECT_EQ(inner->GetScreenPos(), before) << "not placed yet";
  ui_->Update(0.016f);
  EXPECT_NE(inner->GetScreenPos(), before) << "the manager's frame placed it";
  root->Destroy();
}

TEST_F(MenuTest, AScreensRootRecordIsItsStoredPlacement) {
  Serve("tests/record.layout",
        "layout\n  widget FrameWidget RecordRoot\n    property position 0.1 0.2\n"
        "    property size 0.5 0.25\n");
  UIModule module;
  EXPECT_EQ(module.GetRootRecord().w, 0.0f) << "no layout: all zero";
  // Opens up SetLayoutRoot, so a root can be given to a module without a full screen around it.
  struct RootedModule : UIModule {
    void Take(zrn::Widget* root) { SetLayoutRoot(root); }
  } rooted;
  zrn::Widget* const root = ui_->LoadLayout("tests/record.layout");
  ASSERT_NE(root, nullptr);
  rooted.Take(root);
  // The record holds the fractions written in the layout, not pixels, so it does not depend on the
  // size of the screen.
  const zrn::WidgetRect record = rooted.GetRootRecord();
  EXPECT_FLOAT_EQ(record.x, 0.1f);
  EXPECT_FLOAT_EQ(record.y, 0.2f);
  EXPECT_FLOAT_EQ(record.w, 0.5f);
  EXPECT_FLOAT_EQ(record.h, 0.25f);
  root->Destroy();
  // The module still had this root when it was destroyed, so the zero shows that it notices the
  // loss and does not read a dead widget.
  EXPECT_EQ(rooted.GetRootRecord().h, 0.0f) << "a destroyed root reads as none";
}

// The hot spot is kept as written, 0.25 and 0.5, and is not multiplied by the width and height of
// 32. The colour's four parts are packed into one word with alpha on top.
TEST(ConfigCursorTest, ACursorClassGivesItsHotSpotColourAndShadow) {
  ParamFile config;
  entities_test::ParseConfig(config,
                             "class CfgWrapperUI { class Cursors { class arrow { texture = "
                             "\"ui\\cursor\"; hotspotX = 0.25; hotspotY = 0.5; width = 32; "
                             "height = 32; color[] = {1, 0, 0, 1}; shadow = 2; }; }; };");
  const std::optional<UICursorLook> arrow = ReadConfigCursor(config, "arrow");
  ASSERT_TRUE(arrow.has_value());
  EXPECT_FLOAT_EQ(arrow->hotspotX, 0.25f);
  EXPECT_FLOAT_EQ(arrow->hotspotY, 0.5f);
  EXPECT_EQ(arrow->color, 0xFFFF0000u);
  EXPECT_EQ(arrow->shadow, 2);
  EXPECT_NE(arrow->texture, nullptr);
  // An unknown name gives an empty result, not a look filled with defaults, so a caller can tell
  // the two apart.
  EXPECT_FALSE(ReadConfigCursor(config, "missing").has_value());
}

}  // namespace
}  // namespace menus_test
