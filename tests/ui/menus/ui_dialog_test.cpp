// Modal dialogs: the message box queue with its event, placement and
// cancel results, the custom panels' results, and the text-input panel
// on the sample's layout.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/menus/menu_fixtures.h"
#include "ui/menus/ui_custom_dialog.h"
#include "ui/menus/ui_dialog_box.h"
#include "ui/menus/ui_text_input.h"
#include "widgets/edit_box_widget.h"
#include "widgets/text_widget.h"
#include "widgets/widget_localize.h"

namespace menus_test {
namespace {

// Every modal result it hears, as "id result".
class ResultRecorder final : public zrn::WidgetEventHandler {
 public:
  // The line is stored before onResult runs, so a callback that looks at results already finds the
  // one being reported. The first number is the id the box or panel was given, the second its
  // result: "7 3" is id 7 ending with 3.
  bool OnModalResult(const zrn::WidgetEventModalResult& event) override {
    results.push_back(std::to_string(event.code) + " " + std::to_string(event.result));
    if (onResult) onResult();
    return true;
  }
  std::vector<std::string> results;
  // Empty unless a test sets it. It runs inside the result call itself, which lets a test look at
  // the state of the panel at that very moment.
  std::function<void()> onResult;
};

// Boxes queued through Ask report to the one recorder_, so its results also show the order in
// which several boxes ended.
class DialogTest : public MenuTest {
 protected:
  // The expected text height rests on the font's pixel size, so a test must not start with some
  // other default font.
  void SetUp() override { ASSERT_TRUE(UseFixedDefaultFont()); }
  // This queues a box and shows nothing. A test calls ShowQueuedDialog before it touches the box's
  // widgets.
  void Ask(int32_t id, int32_t buttons, const std::string& caption = "Caption") {
    ui_->ShowDialog(caption, "Some text", id, buttons, 0, 0, &recorder_);
  }
  // Call this with a box up: the layout root and the caption widget are used without a null check.
  std::string Caption() const {
    const auto* const caption =
        static_cast<zrn::TextWidget*>(ui_->DialogBox()->GetLayoutRoot()->FindAnyWidget("Caption"));
    return zrn::WidgetTextUtf8(caption->GetText());
  }

  ResultRecorder recorder_;
};

// Follows two boxes through the queue. Hiding the first keeps it at the head without a result, so
// it can be shown again; closing it reports a result, and the second then appears with no further
// ShowQueuedDialog.
TEST_F(DialogTest, QueuedBoxesComeUpInOrderOnceTheOneBeforeHasAResult) {
  Ask(1, kDialogTwoButtons, "First");
  Ask(2, kDialogOneButton, "Second");
  EXPECT_EQ(host_.broadcasts, (std::vector<std::string>{"DialogQueuedEvent", "DialogQueuedEvent"}));
  EXPECT_FALSE(ui_->IsDialogVisible()) << "queuing shows nothing";
  EXPECT_TRUE(ui_->IsDialogQueued());

  EXPECT_TRUE(ui_->ShowQueuedDialog());
  EXPECT_FALSE(ui_->ShowQueuedDialog()) << "one box at a time";
  EXPECT_EQ(Caption(), "First");
  EXPECT_TRUE(ui_->IsModalVisible());

  ui_->HideDialog();
  EXPECT_FALSE(ui_->IsDialogVisible());
  EXPECT_TRUE(recorder_.results.empty()) << "hiding gives no result";
  EXPECT_TRUE(ui_->ShowQueuedDialog());
  EXPECT_EQ(Caption(), "First") << "a hidden box stays at the head";

  ui_->CloseDialog();
  // Id 1 had two buttons, whose cancel result is 3. The one-button box with id 2 ends with 1
  // further down.
  EXPECT_EQ(recorder_.results, std::vector<std::string>{"1 3"});
  EXPECT_TRUE(ui_->IsDialogVisible()) << "the next comes up at once";
  EXPECT_EQ(Caption(), "Second");
  ui_->CloseDialog();
  EXPECT_EQ(recorder_.results, (std::vector<std::string>{"1 3", "2 1"}));
  EXPECT_FALSE(ui_->IsDialogVisible());
  EXPECT_FALSE(ui_->IsDialogQueued());
  // The modal state has to last from the first box to the end of the second and go back when the
  // queue is empty, or the widgets below would stay cut off from input.
  EXPECT_FALSE(ui_->IsModalVisible()) << "the saved modal state is back";
}

// CloseDialog presses no button, so the result has to come from the button type: 1 for one button,
// 3 for two and 4 for three. Type 9 stands for a value that is none of these and gives no result
// at all.
TEST_F(DialogTest, CloseDialogGivesTheCancelOfTheButtonType) {
  struct Case {
    int32_t buttons;
    std::vector<std::string> results;
  };
  const Case cases[] = {{kDialogOneButton, {"7 1"}},
                        {kDialogTwoButtons, {"7 3"}},
                        {kDialogThreeButtons, {"7 4"}},
                        {9, {}}};
  for (const Case& c : cases) {
    recorder_.results.clear();
    Ask(7, c.buttons);
    ASSERT_TRUE(ui_->ShowQueuedDialog());
    ui_->CloseDialog();
    EXPECT_EQ(recorder_.results, c.results) << c.buttons;
    if (c.results.empty()) {
      EXPECT_TRUE(ui_->IsDialogVisible()) << "no buttons, no cancel";
      // With no cancel result CloseDialog leaves this box up. Hiding it would still keep it at the
      // head of the queue, so PopDialog follows.
      ui_->HideDialog();
      ui_->PopDialog();
    }
  }
}

// With W = 492 - 12 = 480, one button of 200 is centred: 12 + (480 - 200) / 2 = 152. Two leave 80
// free, shared by three gaps of 26.67, which puts them at 38.67 and 265.33. Three have no gaps and
// take 480 / 3 = 160 each, at 12, 172 and 332.
TEST_F(DialogTest, ButtonsArePlacedAcrossTheRootLessTwelve) {
  struct Case {
    int32_t buttons;
    std::vector<UIDialogBoxPanel::Button> shown;
    std::vector<float> x;
    float width;
  };
  // The sample's box is 492 wide: W = 480.
  const Case cases[] = {
      {kDialogOneButton, {UIDialogBoxPanel::kSingle}, {152.0f}, 200.0f},
      {kDialogTwoButtons,
       {UIDialogBoxPanel::kLeft, UIDialogBoxPanel::kMiddle},
       {12.0f + 80.0f / 3.0f, 12.0f + 80.0f / 3.0f * 2.0f + 200.0f},
       200.0f},
      {kDialogThreeButtons,
       {UIDialogBoxPanel::kLeft, UIDialogBoxPanel::kMiddle, UIDialogBoxPanel::kRight},
       {12.0f, 172.0f, 332.0f},
       160.0f},
  };
  for (const Case& c : cases) {
    Ask(3, c.buttons);
    ASSERT_TRUE(ui_->ShowQueuedDialog());
    UIDialogBoxPanel* const box = ui_->DialogBox();
    ASSERT_FLOAT_EQ(box->GetLayoutRoot()->GetSize()[0], 492.0f);
    int32_t visible = 0;
    // Counts over all four buttons, so one left visible by the case before makes the test fail
    // even when the listed buttons are right.
    for (int32_t b = 0; b < 4; ++b) {
      visible += box->ButtonWidget(static_cast<UIDialogBoxPanel::Button>(b))->IsVisible();
    }
    EXPECT_EQ(visible, static_cast<int32_t>(c.shown.size())) << c.buttons;
    for (size_t n = 0; n < c.shown.size(); ++n) {
      zrn::Widget* const button = box->ButtonWidget(c.shown[n]);
      EXPECT_TRUE(button->IsVisible());
      // The two-button positions contain thirds, which a float cannot hold exactly, so a small
      // tolerance is used here.
      EXPECT_NEAR(button->GetPos()[0], c.x[n], 1e-3f) << c.buttons << " button " << n;
      EXPECT_FLOAT_EQ(button->GetSize()[0], c.width);
    }
    EXPECT_EQ(manager_.GetFocus(), box->ButtonWidget(c.shown[0])) << "the first shown has focus";
    // Ends the box so that the next case's box is at the head of the queue.
    ui_->CloseDialog();
  }
}

TEST_F(DialogTest, TheTextSetsTheBoxHeight) {
  Ask(3, kDialogOneButton);
  ASSERT_TRUE(ui_->ShowQueuedDialog());
  zrn::Widget* const root = ui_->DialogBox()->GetLayoutRoot();
  zrn::Widget* const text = root->FindAnyWidget("Text");
  // One line of the 20-pixel font, plus two: 60; the sample's box keeps
  // 100 beside its text.
  EXPECT_FLOAT_EQ(text->GetSize()[1], 60.0f);
  EXPECT_FLOAT_EQ(root->GetSize()[1], 160.0f);
}

TEST_F(DialogTest, AButtonClickEndsTheBoxWithItsResult) {
  Ask(5, kDialogThreeButtons);
  ASSERT_TRUE(ui_->ShowQueuedDialog());
  UIDialogBoxPanel* const box = ui_->DialogBox();
  // The click names the button as its source but goes to the handler of the layout root, the route
  // by which the box learns of its buttons. The left of three buttons ends with 2.
  zrn::WidgetEventClick click(box->ButtonWidget(UIDialogBoxPanel::kLeft), 0);
  EXPECT_TRUE(box->GetLayoutRoot()->GetHandler()->OnEvent(click));
  EXPECT_EQ(recorder_.results, std::vector<std::string>{"5 2"});
  // The result also takes the box off the queue; nothing here calls PopDialog.
  EXPECT_FALSE(ui_->IsDialogQueued());
}

// The handler is destroyed between showing and closing. Its recorder is gone too, so no result can
// be compared; the check is that closing gets past the dead handler and still removes the box.
TEST_F(DialogTest, AHandlerGoneBeforeTheResultIsSkipped) {
  auto gone = std::make_unique<ResultRecorder>();
  // The box gets a plain pointer and no ownership, which is why the test can destroy the handler
  // while the box is up.
  ui_->ShowDialog("c", "t", 4, kDialogOneButton, 0, 0, gone.get());
  ASSERT_TRUE(ui_->ShowQueuedDialog());
  gone.reset();
  ui_->CloseDialog();
  EXPECT_FALSE(ui_->IsDialogQueued());
}

// ---- Custom panels ----------------------------------------------------------

class CustomDialogTest : public MenuTest {
 protected:
  // The parent must be the current menu before Open can put a panel below it.
  void SetUp() override {
    Serve(LoggingPanel::kLayout, LoggingPanel::kDescription);
    parent_ = new LoggingPanel("parent", log_);
    ui_->ShowMenu(parent_, nullptr);
  }
  // Both tests leave their custom panels closed and deleted, so the parent is what remains to be
  // freed.
  void TearDown() override { delete parent_; }
  // A custom panel with the test panel's layout, opened below the parent.
  UICustomDialogPanel* Open() {
    class Panel final : public UICustomDialogPanel {
     public:
      using UICustomDialogPanel::UICustomDialogPanel;
      // Cleanup runs while the object is still a Panel. In the base class's destructor a virtual
      // call would no longer reach this class's overrides.
      ~Panel() override { Cleanup(); }
      // Fails when the layout cannot be loaded. SetUp serves it, so Init succeeds in these tests.
      bool Init() override {
        zrn::Widget* const root = GetUIManager()->LoadLayout(LoggingPanel::kLayout);
        SetLayoutRoot(root);
        return root != nullptr;
      }
    };
    // Nothing in the test deletes this panel: closing it does. Callers therefore hold it in a
    // UIMenuPanelRef, which reads null after the deletion, and not by the bare pointer.
    auto* const panel = new Panel(&owner_, parent_);
    panel->SetId(12);
    ui_->ShowMenu(panel, parent_);
    return panel;
  }

  std::vector<std::string> log_;
  LoggingPanel* parent_ = nullptr;
  ResultRecorder owner_;
};

// CloseNow does the whole close within the call: the result 3 goes to the owner first, then the
// panel is deleted and the parent shown. An owner may thus still use the panel while it handles
// the result.
TEST_F(CustomDialogTest, CloseNowReportsThreeWhileThePanelStillExists) {
  const UIMenuPanelRef panel(Open());
  bool aliveAtResult = false;
  // Read during the result, because after CloseNow the reference is null whichever of the two came
  // first.
  owner_.onResult = [&] { aliveAtResult = panel.Get() != nullptr; };
  EXPECT_TRUE(panel.Get()->CloseNow());
  EXPECT_EQ(owner_.results, std::vector<std::string>{"12 3"});
  EXPECT_TRUE(aliveAtResult);
  EXPECT_EQ(panel.Get(), nullptr);
  EXPECT_TRUE(parent_->IsVisible()) << "the opener comes back";
}

// The clicked widget's user id decides the result, not its name: id 1 ends with 2 and id 2 with 4.
// The result is reported inside OnEvent, while the close is only posted, so the panel outlives the
// handling of its own click.
TEST_F(CustomDialogTest, ButtonsWithUserIdsOneAndTwoEndWithTwoAndFour) {
  struct Case {
    const char* button;
    std::string result;
  };
  const Case cases[] = {{"Confirm", "12 2"}, {"Back", "12 4"}};
  for (const Case& c : cases) {
    owner_.results.clear();
    const UIMenuPanelRef panel(Open());
    zrn::WidgetEventClick click(panel.Get()->GetLayoutRoot()->FindAnyWidget(c.button), 0);
    EXPECT_TRUE(panel.Get()->OnEvent(click));
    EXPECT_EQ(owner_.results, std::vector<std::string>{c.result});
    EXPECT_NE(panel.Get(), nullptr) << "the close waits for the call queue";
    // Finishes the posted close, so the next case opens its panel with the last one gone.
    host_.calls.RunAll();
    EXPECT_EQ(panel.Get(), nullptr) << c.button;
  }
}

// ---- The text-input panel -----------------------------------------------------

class TextInputTest : public MenuTest {
 protected:
  zrn::EditBoxWidget* Edit(UITextInputPanel& panel, const char* name) {
    return static_cast<zrn::EditBoxWidget*>(panel.GetLayoutRoot()->FindAnyWidget(name));
  }
};

// The root is hidden after Init while the primary widgets read visible, so IsVisible gives a
// widget's own flag and not whether it can be seen on screen.
TEST_F(TextInputTest, InitLoadsTheSampleLayoutOnceWithThePrimaryPairShown) {
  UITextInputPanel panel(nullptr, nullptr);
  ASSERT_TRUE(panel.Init());
  EXPECT_FALSE(panel.Init()) << "a second Init does nothing";
  zrn::Widget* const root = panel.GetLayoutRoot();
  EXPECT_FALSE(root->IsVisible());
  EXPECT_TRUE(root->FindAnyWidget("PrimaryEditBox")->IsVisible());
  EXPECT_TRUE(root->FindAnyWidget("PrimaryLabel")->IsVisible());
  EXPECT_FALSE(root->FindAnyWidget("SecondaryEditBox")->IsVisible());
  EXPECT_FALSE(root->FindAnyWidget("SecondaryLabel")->IsVisible());
  ASSERT_EQ(panel.SlideInCount(), 1);
  EXPECT_FLOAT_EQ(root->FindAnyWidget("TextInputDialogRoot")->GetPos()[1], 220.0f)
      << "the dialog starts a full height down";
}

// The texts are read through static methods after the inner scope has destroyed the panel, so they
// cannot come from its edit boxes.
TEST_F(TextInputTest, TheTypedTextsOutliveThePanel) {
  ResultRecorder owner;
  {
    UITextInputPanel panel(&owner, nullptr);
    ASSERT_TRUE(panel.Init());
    panel.SetId(30);
    panel.Show(true);
    EXPECT_EQ(manager_.GetFocus(), Edit(panel, "PrimaryEditBox"));
    Edit(panel, "PrimaryEditBox")->SetText("server.example");
    Edit(panel, "SecondaryEditBox")->SetText("secret word");
    // Confirm has the value 2, which with id 30 gives the "30 2" expected below.
    panel.EndModal(kDialogResultConfirm);
    panel.Show(false);
  }
  EXPECT_EQ(owner.results, std::vector<std::string>{"30 2"});
  EXPECT_EQ(UITextInputPanel::LastPrimaryText(), "server.example");
  EXPECT_EQ(UITextInputPanel::LastSecondaryText(), "secret word");
}

TEST_F(TextInputTest, AMissingLayoutLeavesThePanelWithoutWidgets) {
  // Must come before Init, which is where the layout is loaded.
  ServedLayouts().erase(UITextInputPanel::kLayout);
  UITextInputPanel panel(nullptr, nullptr);
  EXPECT_FALSE(panel.Init());
  EXPECT_EQ(panel.GetLayoutRoot(), nullptr);
  // With no edit box to hold it the text must be kept by the panel code itself. Show is then
  // called both ways to check that it copes with the null root, and the text is still there
  // afterwards.
  panel.SetPrimaryText("kept");
  panel.Show(true);
  panel.Show(false);
  EXPECT_EQ(UITextInputPanel::LastPrimaryText(), "kept");
}

}  // namespace
}  // namespace menus_test
