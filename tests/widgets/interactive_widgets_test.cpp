// The interactive widgets: their class tables, loading from a layout of the
// project's writer, buttons and check boxes driven by pointer and
// controller frames, and the nine-part style frame on the recording back
// end.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/widgets/widget_font_support.h"
#include "tools/widget_writer/widget_writer.h"
#include "widgets/button_widget.h"
#include "widgets/check_box_widget.h"
#include "widgets/combo_box_widget.h"
#include "widgets/edit_box_widget.h"
#include "widgets/keyboard_listener.h"
#include "widgets/slider_widgets.h"
#include "widgets/ui_widget_classes.h"
#include "widgets/window_widgets.h"

namespace zrn {
namespace {

// Drives the widgets from end to end: text from the writer becomes an image set, styles and a
// layout, the manager builds the widgets, and pointer frames or controller events then act on
// them. Events end in recorders that turn them into strings, and drawing ends in a back end that
// keeps its quads and texts, so the tests compare plain lists. The basic fixture makes the skin,
// the workspace and a menu; the ones for edit boxes and single widgets add their own loaders.
// Recorders and workspace last for a whole test, so loops over cases usually clear or destroy what
// the case before left.
constexpr std::array<int32_t, 3> kNoButton{0, 0, 0};
// One entry per button, left first: -1 is held and 0 is up. A press or release is the difference
// between two frames, so a frame with the button up has to come before the next press can count.
constexpr std::array<int32_t, 3> kLeftHeld{-1, 0, 0};
constexpr std::array<int32_t, 3> kRightHeld{0, -1, 0};

// Signed, since the tests compare it with the indexes from FindVariable. A class numbers its own
// keys after those of its base, so the count of the base is also the index of the first key a
// derived class adds.
int32_t VarCount(const WidgetClass& widgetClass) {
  return static_cast<int32_t>(widgetClass.PropertyCount());
}

// A failed write is reported with the writer's message but does not end the test, as gtest's
// ASSERT macros need a function returning void; the caller gets whatever text was written.
std::string WrittenText(const std::string& description) {
  std::string out;
  std::string error;
  EXPECT_TRUE(widget_writer::Write(description, out, error)) << error;
  return out;
}

// Every click and change that reaches it, as "click 0 (15,25)" and
// "change finished (0,0)"; takes the events named in `take`.
class ClickChangeRecorder : public WidgetEventHandler {
 public:
  // The result tells the sender whether the click was taken: with takeClicks set it goes no
  // further, otherwise the widget acts on it and it bubbles up.
  bool OnClick(const WidgetEventClick& event) override {
    seen.push_back("click " + std::to_string(event.button) + At(event));
    return takeClicks;
  }
  bool OnChange(const WidgetEventChange& event) override {
    seen.push_back(std::string(event.finished ? "change finished" : "change") + At(event));
    return false;
  }
  // Events without a pointer behind them, such as those from a controller, come out as (0,0).
  static std::string At(const WidgetEvent& event) {
    return " (" + std::to_string(event.x) + "," + std::to_string(event.y) + ")";
  }
  std::vector<std::string> seen;
  bool takeClicks = false;
};

// A menu frame holding a button at (10, 20) 100 x 30 and a check box at
// (10, 60) 100 x 20, with styles whose frame images all differ in size.
class InteractiveWidgetsTest : public FontTestBase {
 protected:
  // The styles name images of the set "skin", so the set is loaded ahead of them. gtest does not
  // run the test body when an ASSERT fails in here, so the tests can count on the font and the
  // set.
  void SetUp() override {
    ASSERT_TRUE(UseFixedDefaultFont());
    // The corners give the frame a left width of 4, a right width of 5, a top of 3 and a bottom of
    // 2, so a swapped part shows up as a wrong rectangle.
    const std::string set =
        WriteTestText("skin.imageset", WrittenText(R"(imagesetfile skin skin.edds
  image lt 0 0 4 3
  image t 0 0 1 3
  image rt 0 0 5 3
  image r 0 0 5 1
  image rb 0 0 5 2
  image b 0 0 1 2
  image lb 0 0 4 2
  image l 0 0 4 1
  image c 0 0 1 1
  image box 0 0 12 12
  image mark 0 0 12 12
)"));
    ASSERT_TRUE(manager_.LoadImageSet(set.c_str(), false));
    std::string styles = "styles\n  widgetstyles ButtonWidget\n    style plain skin\n";
    // Blanks mark the nesting in the writer's text: a style is at 4, its states at 6 and their
    // items at 8, which is why FrameItems is handed its indent.
    for (const char* state : {"Normal", "Pushed", "Disabled", "Focus"}) {
      styles += std::string("      state ") + state + "\n" + FrameItems("        ");
    }
    // The hover style has a Highlight state, which plain lacks. The arrows of the combo box reuse
    // the 12 x 12 box image, and that fixes the width the tests expect when they click on them.
    styles += "    style hover skin\n      state Normal\n" + FrameItems("        ") +
              "      state Highlight\n" + FrameItems("        ") +
              "  widgetstyles CheckBoxWidget\n    style plain skin\n"
              "      state Normal\n        item CheckBox box\n"
              "      state Mark\n        item CheckBox mark\n"
              "  widgetstyles XComboBoxWidget\n    style plain skin\n"
              "      state Normal\n        item ArrowLeft box\n        item ArrowRight box\n"
              "      state Disabled\n        item ArrowLeft box\n        item ArrowRight box\n"
              "  widgetstyles WindowWidget\n    style plain skin\n      state Normal\n" +
              FrameItems("        ");
    manager_.LoadStyles(WriteTestText("ui.styles", WrittenText(styles)).c_str());
    workspace_ = manager_.CreateWorkspace();
  }
  static std::string FrameItems(const std::string& indent) {
    // Runs parallel to kFrameItems: entry i is the image for frame item i, so the order of both
    // must match.
    static const char* const kImages[] = {"lt", "t", "rt", "r", "rb", "b", "lb", "l", "c"};
    std::string out;
    for (size_t i = 0; i < 9; ++i) {
      out += indent + "item " + kFrameItems[i] + " " + kImages[i] + "\n";
    }
    return out;
  }
  // The menu with the button's and check box's extra property lines.
  Widget* Load(const std::string& button = "", const std::string& check = "") {
    // These four flags make position and size count in pixels; the menu has none of them, so its
    // size of 1 1 spans its parent.
    const std::string exact =
        "      property hexactpos 1\n      property vexactpos 1\n"
        "      property hexactsize 1\n      property vexactsize 1\n";
    // The extra lines go last under their widget. They must be indented by six blanks and end with
    // a line feed, or the line that follows would run into them.
    const std::string layout = WrittenText(
        "layout\n  widget FrameWidget menu\n    property size 1 1\n"
        "    widget ButtonWidget ok\n      property position 10 20\n      property size 100 30\n" +
        exact + "      property style plain\n" + button +
        "    widget CheckBoxWidget sound\n      property position 10 60\n"
        "      property size 100 20\n" +
        exact + "      property style plain\n" + check);
    const WidgetSourcePtr source = manager_.ReadLayout(layout, nullptr);
    EXPECT_NE(source, nullptr);
    // Null here, or from CreateWidgets, is handed on; the tests check the result with ASSERT_NE
    // before they use the widgets.
    if (source == nullptr) return nullptr;
    Widget* const menu = manager_.CreateWidgets(*source, nullptr);
    if (menu != nullptr) {
      // The menu is built without a parent and joins the workspace here, as Button and Check
      // search from there. The handler sits on the menu, so what it sees of the button and the
      // check box has bubbled up from them.
      workspace_->AddChild(menu, true);
      menu->SetHandler(&parent_);
    }
    return menu;
  }
  ButtonWidget* Button() {
    // Looked up by name at each call, so the result is right again after a test has destroyed one
    // menu and loaded the next. The cast is unchecked: "ok" has to be a ButtonWidget.
    return static_cast<ButtonWidget*>(manager_.FindAnyWidget(workspace_, "ok"));
  }
  CheckBoxWidget* Check() {
    return static_cast<CheckBoxWidget*>(manager_.FindAnyWidget(workspace_, "sound"));
  }
  // Goes through the manager, which finds the widget under the pointer and works out press and
  // release, unlike the tests that call a widget's OnMouseButtonDown themselves.
  void Frame(int32_t x, int32_t y, const std::array<int32_t, 3>& buttons = kNoButton) {
    manager_.OnMouseInput(x, y, buttons, 0, nullptr);
  }
  // Press and release at one point, leaving the buttons up, so that clicks can follow one another
  // directly.
  void Click(int32_t x, int32_t y, const std::array<int32_t, 3>& down = kLeftHeld) {
    Frame(x, y, down);
    Frame(x, y, kNoButton);
  }
  // The rectangles (x, y, w, h) of the image quads drawn since the last call.
  std::vector<std::array<float, 4>> DrawnRects() {
    std::vector<std::array<float, 4>> rects;
    for (const auto& draw : backEnd_.quads) {
      // A quad is six vertices, two triangles; the first and third are opposite corners, so their
      // difference gives width and height. The condition leaves out a trailing group of fewer than
      // six.
      for (size_t at = 0; at + 6 <= draw.vertices.size(); at += 6) {
        const WidgetVertex& a = draw.vertices[at];
        const WidgetVertex& c = draw.vertices[at + 2];
        rects.push_back({a.x, a.y, c.x - a.x, c.y - a.y});
      }
    }
    backEnd_.quads.clear();
    return rects;
  }
  void DrawOne(Widget& widget) {
    WidgetQuadBatch batch;
    WidgetDrawContext context(&renderInterface_, &batch);
    // The clip encloses the widgets the tests draw, so their rectangles come out uncut.
    context.clip = {0, 0, 1280, 720};
    // What earlier drawing left behind is dropped, so the lists afterwards belong to this widget
    // alone.
    backEnd_.quads.clear();
    backEnd_.texts.clear();
    widget.Draw(&context);
  }

  Widget* workspace_ = nullptr;
  ClickChangeRecorder parent_;
};

// ---- Class tables -------------------------------------------------------------------

TEST(InteractiveWidgetClassesTest, ChoiceListsGiveTheirValues) {
  const ButtonWidgetClass button;
  const struct {
    const char* key;
    const char* choice;
    int32_t value;
  } cases[] = {
      {"text_valign", "top", 3},  {"text_valign", "bottom", 4}, {"text_valign", "center", 0},
      {"text_halign", "left", 1}, {"text_halign", "right", 2},  {"switch", "once", 1},
      {"switch", "toggle", 2},
  };
  for (const auto& c : cases) {
    // Starts at -1 because 0 is a real value here (center): a lookup that leaves it untouched
    // cannot pass.
    int32_t value = -1;
    ASSERT_NE(button.FindProperty(c.key), nullptr) << c.key;
    EXPECT_TRUE(button.FindProperty(c.key)->FindChoice(c.choice, value)) << c.key;
    EXPECT_EQ(value, c.value) << c.key << " " << c.choice;
  }
}

TEST(InteractiveWidgetClassesTest, DerivedClassesKeepTheirBasesIndexesAndNumbers) {
  const BaseListboxWidgetClass base;
  const TextListboxWidgetClass text;
  ASSERT_EQ(VarCount(text), VarCount(base)) << "the text listbox adds no key";
  for (int32_t i = 0; i < VarCount(base); ++i) {
    EXPECT_EQ(text.Variable(i)->Name(), base.Variable(i)->Name());
  }
  const UIWidgetClass ui;
  const SliderWidgetClass slider;
  // An inherited key has the same index in the derived table, and the slider's own first key
  // follows the last inherited one.
  EXPECT_EQ(ui.FindVariable("next down"), slider.FindVariable("next down"));
  EXPECT_EQ(slider.FindVariable("minimum"), VarCount(ui));
  // Items continue the numbering in the same way: the frame takes 0 to 8, so the slider's own
  // parts start at 9.
  EXPECT_EQ(slider.FindItem("Center"), 8);
  EXPECT_EQ(slider.FindItem("BarLeftTop"), 9);
  const TimeBasedGraphWithAxesWidgetClass graph;
  EXPECT_EQ(graph.FindState("Normal"), 0);
  EXPECT_EQ(graph.FindItem("Center"), 8) << "re-declared names keep their numbers";
  EXPECT_EQ(graph.FindVariable("graph color"), VarCount(ui));
  const WindowWidgetClass window;
  // 17 closes a second run of nine, 9 to 17, behind the frame's 0 to 8.
  EXPECT_EQ(window.FindItem("TitleCenter"), 17);
}

// Size is the distance between two rounded edges, not a rounded size. The near edge is floored;
// the far one is too, except that a value a hair below a whole number counts as that number. So
// 2.9995 with height 10 runs from 2 to 13 (12.9995) and is 11 high, while 10.4 with width 20 runs
// from 10 to 30 (30.4) and stays 20 wide. In the last case a zero width becomes 1.
TEST(InteractiveWidgetClassesTest, ThePixelRectangleFloorsItsEdges) {
  const struct {
    WidgetRect screen;
    std::array<float, 4> pixels;
  } cases[] = {
      {{10.4f, 0, 20, 0}, {10, 0, 20, 0}},
      {{-0.5f, 0, 20, 0}, {-1, 0, 20, 0}},
      {{0, 2.9995f, 0, 10}, {0, 2, 0, 11}},
      {{5.999f, 0, 0.0f, 0}, {5, 0, 1, 0}},
  };
  for (const auto& c : cases) {
    const WidgetRect r = PixelRect(c.screen);
    EXPECT_EQ((std::array<float, 4>{r.x, r.y, r.w, r.h}), c.pixels) << c.screen.x;
  }
}

// ---- Loading -------------------------------------------------------------------------

TEST_F(InteractiveWidgetsTest, ALayoutMakesTheInteractiveTypesThroughTheirClasses) {
  ASSERT_NE(Load("      property text_valign bottom\n      property switch toggle\n"
                 "      property \"next left\" sound\n      property \"text color\" 1 0 0 0.5\n"),
            nullptr);
  ButtonWidget* const button = Button();
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->IsKindOf(&ButtonWidget::kTypeInfo));
  EXPECT_TRUE(button->IsKindOf(&UIWidget::kTypeInfo));
  EXPECT_EQ(button->GetClassType(), &ButtonWidgetClass::kTypeInfo);
  EXPECT_EQ(button->GetTextVerticalAlignment(), kButtonTextBottom);
  EXPECT_EQ(button->GetSwitchType(), kButtonToggle);
  EXPECT_EQ(button->GetStyleName(), "plain");
  // Neighbours are kept as widget names, here that of the check box.
  EXPECT_STREQ(button->GetNextLeft(), "sound");
  EXPECT_STREQ(button->GetNextUp(), "") << "never null";
  // The layout gives red, green, blue and alpha in this order; the packed value has alpha in its
  // top byte.
  EXPECT_EQ(button->GetTextColor(), 0x80FF0000u) << "0.5 x 255 = 127.5 goes to the even 128";
  ASSERT_NE(Check(), nullptr);
  EXPECT_TRUE(Check()->IsKindOf(&CheckBoxWidget::kTypeInfo));
  EXPECT_EQ(manager_.FindClassByName("UIWidget"), nullptr) << "the base is never registered";
}

TEST_F(InteractiveWidgetsTest, AWidgetWithoutStyleDrawsNothing) {
  // Created straight from the type, not from a layout, so no style is set and GetStyle gives null.
  // Drawing has to cope with that and leave both lists empty.
  for (const TypeInfo* type : {&ButtonWidget::kTypeInfo, &CheckBoxWidget::kTypeInfo}) {
    Widget* const widget = manager_.CreateWidget(type, workspace_, {10, 20, 100, 30},
                                                 VISIBLE | EXACTPOS | EXACTSIZE, 0xFFFFFFFF, 0);
    ASSERT_NE(widget, nullptr) << type->name;
    EXPECT_EQ(static_cast<UIWidget*>(widget)->GetStyle(), nullptr);
    DrawOne(*widget);
    EXPECT_TRUE(DrawnRects().empty()) << type->name;
    EXPECT_TRUE(backEnd_.texts.empty()) << type->name;
  }
}

// ---- Buttons ---------------------------------------------------------------------------

TEST_F(InteractiveWidgetsTest, ANormalButtonClicksOnTheReleaseOverTheButtonThatTookThePress) {
  ASSERT_NE(Load(), nullptr);
  // (20,30) lies in the button, which covers 10 to 110 by 20 to 50. Press and release are sent as
  // separate frames to see the state between them.
  Frame(20, 30, kLeftHeld);
  EXPECT_TRUE(parent_.seen.empty()) << "no click on the press";
  EXPECT_TRUE(Button()->GetState()) << "held under the pointer";
  Frame(20, 30, kNoButton);
  EXPECT_EQ(parent_.seen, (std::vector<std::string>{"click 0 (20,30)"}));
  parent_.seen.clear();
  // This press lands outside the button. The recorder is the menu's handler, so the empty list
  // also shows that the menu makes no click out of the stray release.
  Frame(500, 500, kLeftHeld);
  Frame(20, 30, kNoButton);
  EXPECT_TRUE(parent_.seen.empty()) << "a press elsewhere released over the button";
  EXPECT_FALSE(Button()->GetState());
}

TEST_F(InteractiveWidgetsTest, ToggleAndOnceButtonsSwitchOnThePress) {
  // A toggle flips with each left press, so two presses end at false; once goes to true and stays
  // there. The right button sends its click, numbered 1, and leaves the state alone. One click per
  // press in each list shows that the release adds none.
  const struct {
    const char* name;
    const char* switchType;
    std::vector<std::array<int32_t, 3>> presses;
    bool state;
    std::vector<std::string> events;
  } cases[] = {
      {"toggle twice",
       "toggle",
       {kLeftHeld, kLeftHeld},
       false,
       {"click 0 (20,30)", "click 0 (20,30)"}},
      {"toggle once", "toggle", {kLeftHeld}, true, {"click 0 (20,30)"}},
      {"toggle by the right button", "toggle", {kRightHeld}, false, {"click 1 (20,30)"}},
      {"once latches",
       "once",
       {kLeftHeld, kLeftHeld},
       true,
       {"click 0 (20,30)", "click 0 (20,30)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    parent_.seen.clear();
    // A fresh button per case starts at false. The old menu is destroyed at the end of the pass,
    // or the lookup by name would meet two widgets called ok.
    Widget* const menu = Load(std::string("      property switch ") + c.switchType + "\n");
    ASSERT_NE(menu, nullptr);
    for (const auto& press : c.presses) Click(20, 30, press);
    EXPECT_EQ(Button()->GetState(), c.state);
    EXPECT_EQ(parent_.seen, c.events);
    menu->Destroy();
  }
}

TEST_F(InteractiveWidgetsTest, ControlOneClicksTheButtonAndADisabledButtonStaysStill) {
  ASSERT_NE(Load("      property switch toggle\n"), nullptr);
  // Control 1 with value 1 acts like a press. It has no pointer behind it, so the click carries
  // (0,0).
  WidgetEventController press(Button());
  press.control = 1;
  press.value = 1;
  Button()->SendEvent(press);
  EXPECT_TRUE(Button()->GetState());
  EXPECT_EQ(parent_.seen, (std::vector<std::string>{"click 0 (0,0)"}));
  // The state was true before and stays so: neither controller nor pointer flips a disabled
  // button, and the menu's handler hears nothing.
  Button()->Enable(false);
  parent_.seen.clear();
  Button()->SendEvent(press);
  Click(20, 30);
  EXPECT_TRUE(Button()->GetState());
  EXPECT_TRUE(parent_.seen.empty());
}

// ---- Check boxes ------------------------------------------------------------------------

TEST_F(InteractiveWidgetsTest, ALeftClickFlipsTheCheckBoxWithTwoChangeEvents) {
  ASSERT_NE(Load("", "      property checked 1\n"), nullptr);
  EXPECT_FALSE(Check()->IsChecked()) << "a check box always starts unchecked";
  // One flip gives two changes: one at (0,0), as SetChecked also sends by itself, and one with the
  // pointer position. A handler that counts changes has to expect both for a pointer click.
  Click(15, 65);
  EXPECT_TRUE(Check()->IsChecked());
  // The box acts on the click before it bubbles on to the parent.
  EXPECT_EQ(parent_.seen, (std::vector<std::string>{"change finished (0,0)",
                                                    "change finished (15,65)", "click 0 (15,65)"}));
  parent_.seen.clear();
  Click(15, 65, kRightHeld);
  EXPECT_TRUE(Check()->IsChecked()) << "the right button only clicks";
  EXPECT_EQ(parent_.seen, (std::vector<std::string>{"click 1 (15,65)"}));
}

TEST_F(InteractiveWidgetsTest, AHandlerThatTakesTheClickKeepsTheCheckBox) {
  ASSERT_NE(Load(), nullptr);
  ClickChangeRecorder own;
  own.takeClicks = true;
  // Set on the box itself, this handler is asked before the box acts; its true result stops the
  // flip and keeps the click from the menu.
  Check()->SetHandler(&own);
  Click(15, 65);
  EXPECT_FALSE(Check()->IsChecked());
  EXPECT_EQ(own.seen, (std::vector<std::string>{"click 0 (15,65)"}));
  EXPECT_TRUE(parent_.seen.empty());
}

TEST_F(InteractiveWidgetsTest, ControlOneAndSetCheckedSendOneChangePerFlip) {
  ASSERT_NE(Load(), nullptr);
  WidgetEventController press(Check());
  press.control = 1;
  press.value = 1;
  EXPECT_TRUE(Check()->SendEvent(press));
  EXPECT_TRUE(Check()->IsChecked());
  // Both calls return false, though the second flips the box, so the result does not tell whether
  // the value changed. The two events expected come from the controller press and from that second
  // call; the controller press sends no click here.
  EXPECT_FALSE(Check()->SetChecked(true)) << "the same value sends nothing";
  EXPECT_FALSE(Check()->SetChecked(false));
  EXPECT_EQ(parent_.seen,
            (std::vector<std::string>{"change finished (0,0)", "change finished (0,0)"}));
}

// ---- Drawing -----------------------------------------------------------------------------

TEST_F(InteractiveWidgetsTest, AButtonDrawsTheNinePartFrameOfItsState) {
  // With these corners the right column starts at 110 - 5 = 105 and the bottom row at 50 - 2 = 48,
  // which leaves 100 - 4 - 5 = 91 by 30 - 3 - 2 = 25 for the centre. The list is compared in
  // drawing order: corners, top and bottom, sides, centre.
  ASSERT_NE(Load(), nullptr);
  DrawOne(*Button());
  // Corners at natural size, edges and centre stretched between them.
  const std::vector<std::array<float, 4>> frame{
      {10, 20, 4, 3},  {105, 20, 5, 3}, {10, 48, 4, 2},   {105, 48, 5, 2}, {14, 20, 91, 3},
      {14, 48, 91, 2}, {10, 23, 4, 25}, {105, 23, 5, 25}, {14, 23, 91, 25}};
  EXPECT_EQ(DrawnRects(), frame);
  manager_.SetFocus(Button(), true);
  DrawOne(*Button());
  EXPECT_EQ(DrawnRects().size(), 18u) << "the focus frame over the normal one";
}

TEST_F(InteractiveWidgetsTest, TheCheckBoxDrawsItsBoxAndTheMarkWhenChecked) {
  ASSERT_NE(Load(), nullptr);
  DrawOne(*Check());
  // The box image is 12 px high, so it starts at 60 + (20 - 12) / 2 = 64.
  EXPECT_EQ(DrawnRects(), (std::vector<std::array<float, 4>>{{10, 64, 12, 12}}))
      << "centred in the 20 px height";
  Check()->SetChecked(true);
  // 8 px is less than the image's 12, so box and mark both shrink to 8 x 8 and nothing is left to
  // centre: y is 60.
  Check()->SetSize(100, 8);
  DrawOne(*Check());
  EXPECT_EQ(DrawnRects(), (std::vector<std::array<float, 4>>{{10, 60, 8, 8}, {10, 60, 8, 8}}))
      << "a box lower than its image is drawn square, as high as the widget";
}

TEST_F(InteractiveWidgetsTest, ADisabledButtonWritesItsCaptionInTheDisabledColour) {
  ASSERT_NE(Load("      property text ok\n      property \"disabled text color\" 0 1 0 1\n"
                 "      property \"text color\" 1 0 0 1\n"),
            nullptr);
  // Packed with alpha first, the text colour is the red 0xFFFF0000 and the disabled one the green
  // 0xFF00FF00.
  const struct {
    bool enabled;
    uint32_t color;
  } cases[] = {{true, 0xFFFF0000u}, {false, 0xFF00FF00u}};
  for (const auto& c : cases) {
    Button()->Enable(c.enabled);
    DrawOne(*Button());
    ASSERT_FALSE(backEnd_.texts.empty());
    EXPECT_EQ(backEnd_.texts.front().front().color, c.color) << c.enabled;
  }
}

// ---- Edit boxes ---------------------------------------------------------------------------

namespace edit_box {

// Every change and typed character that reaches it; takes the characters
// in `swallow`.
class ChangeCounter : public WidgetEventHandler {
 public:
  bool OnChange(const WidgetEventChange& event) override {
    seen.push_back(event.finished ? "finished" : "change");
    return false;
  }
  // Asked before the character enters the text; true keeps it out. With swallow empty, find gives
  // npos and nothing is held back. The narrowing to char suits the ASCII characters the tests
  // type.
  bool OnKeyPress(const WidgetEventKeyPress& event) override {
    seen.push_back(std::string("press ") + static_cast<char>(event.character));
    return swallow.find(static_cast<char>(event.character)) != std::string::npos;
  }
  std::vector<std::string> seen;
  std::string swallow;
};

// A clipboard holding one text, recording what is written to it.
class TestClipboard : public KeyboardClipboard {
 public:
  bool ReadText(std::string& utf8) override {
    utf8 = text;
    return true;
  }
  // Collects the writes in a list and leaves text alone, so a copy cannot change what a later
  // paste reads.
  void WriteText(std::string_view utf8) override { written.emplace_back(utf8); }
  std::string text;
  std::vector<std::string> written;
};

// Either a key press with its modifier or a typed character; a character other than 0 wins. Thus
// {KC_HOME} is a key press and Type('c') a character.
struct Key {
  int32_t key;
  int32_t modifier = 0;
  char character = 0;  // typed instead of a key when set
};
Key Type(char c) {
  return {0, 0, c};
}

}  // namespace edit_box

class EditBoxWidgetTest : public InteractiveWidgetsTest {
 protected:
  // The text is set before the handler, so counter_ holds nothing from the setup and lists what
  // the test itself causes. The caret stands behind the text afterwards, which the key cases rely
  // on.
  EditBoxWidget* MakeBox(const char* text, float width = 200) {
    Widget* const widget =
        manager_.CreateWidget(&EditBoxWidget::kTypeInfo, workspace_, {10, 20, width, 30},
                              VISIBLE | EXACTPOS | EXACTSIZE, 0xFFFFFFFF, 0);
    auto* const box = static_cast<EditBoxWidget*>(widget);
    if (box != nullptr) {
      box->SetText(text);
      box->SetHandler(&counter_);
    }
    return box;
  }
  // Calls the box directly, so it gets the keys without having the focus.
  static void Feed(EditBoxWidget& box, const std::vector<edit_box::Key>& keys) {
    for (const edit_box::Key& key : keys) {
      if (key.character != 0) {
        box.OnChar(key.character);
      } else {
        box.OnKeyDown(key.key, key.modifier);
      }
    }
  }
  // Takes the layout route, as the hint and the width limit are switched on by properties there.
  // counter_ is not attached to this box.
  EditBoxWidget* LoadBox(const std::string& properties) {
    const std::string layout = WrittenText(
        "layout\n  widget EditBoxWidget name\n    property size 200 30\n"
        "    property hexactsize 1\n    property vexactsize 1\n" +
        properties);
    const WidgetSourcePtr source = manager_.ReadLayout(layout, nullptr);
    if (source == nullptr) return nullptr;
    Widget* const box = manager_.CreateWidgets(*source, nullptr);
    if (box != nullptr) workspace_->AddChild(box, true);
    return static_cast<EditBoxWidget*>(box);
  }

  edit_box::ChangeCounter counter_;
};

TEST_F(EditBoxWidgetTest, KeysEditTheTextAndMoveTheCaret) {
  using edit_box::Type;
  // Control and an arrow move by words: in the 11 characters of "hello world" both directions land
  // on 6, the start of "world". Keys that change nothing send nothing, as with backspace at 0, and
  // a typed character is announced as a press before the change. Enter sends a finished change and
  // leaves the text as it is.
  const struct {
    const char* name;
    const char* text;
    std::vector<edit_box::Key> keys;
    std::u16string result;
    uint32_t caret;
    std::vector<std::string> events;
  } cases[] = {
      {"typing at the end", "ab", {Type('c')}, u"abc", 3, {"press c", "change"}},
      {"typing before the end", "ab", {{KC_HOME}, Type('x')}, u"xab", 1, {"press x", "change"}},
      {"backspace", "abc", {{KC_LEFT}, {KC_BACK}}, u"ac", 1, {"change"}},
      {"backspace at the start", "abc", {{KC_HOME}, {KC_BACK}}, u"abc", 0, {}},
      {"delete at the end", "abc", {{KC_DELETE}}, u"abc", 3, {}},
      {"delete", "abc", {{KC_HOME}, {KC_DELETE}}, u"bc", 0, {"change"}},
      {"enter", "abc", {{KC_RETURN}}, u"abc", 3, {"finished"}},
      {"control left from the end", "hello world", {{KC_LEFT, KC_LCONTROL}}, u"hello world", 6, {}},
      {"control right from the start",
       "hello world",
       {{KC_HOME}, {KC_RIGHT, KC_LCONTROL}},
       u"hello world",
       6,
       {}},
      {"right stops at the end", "ab", {{KC_RIGHT}, {KC_RIGHT}}, u"ab", 2, {}},
      {"control codes are not typed", "ab", {Type('\n'), Type('\t')}, u"ab", 2, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    counter_.seen.clear();
    EditBoxWidget* const box = MakeBox(c.text);
    ASSERT_NE(box, nullptr);
    Feed(*box, c.keys);
    EXPECT_EQ(box->GetText(), c.result);
    EXPECT_EQ(box->GetCaret(), c.caret);
    EXPECT_EQ(counter_.seen, c.events);
    box->Destroy();
  }
}

TEST_F(EditBoxWidgetTest, AHandledKeyPressBlocksTheCharacter) {
  EditBoxWidget* const box = MakeBox("");
  counter_.swallow = "q";
  Feed(*box, {edit_box::Type('q'), edit_box::Type('w')});
  EXPECT_EQ(box->GetText(), u"w");
}

TEST_F(EditBoxWidgetTest, AFullBoxRefusesTheNextCharacterAndLongTextsAreCut) {
  EditBoxWidget* const box = MakeBox("");
  // 70000 units are above the cap, so the text is cut to it and the box is exactly full.
  box->SetTextWide(std::u16string(70000, u'a'));
  ASSERT_EQ(box->GetText().size(), kUIWidgetTextMaxUnits);
  counter_.seen.clear();
  // A full box still asks the handler first and reports the character as handled; the text stays
  // as it was, and so no change is sent.
  EXPECT_TRUE(box->OnChar('b')) << "consumed";
  EXPECT_EQ(box->GetText().size(), kUIWidgetTextMaxUnits);
  EXPECT_EQ(counter_.seen, (std::vector<std::string>{"press b"})) << "no change event";
  // A localised text is bounded by the localiser first.
  box->SetText(std::string(70000, 'c').c_str());
  EXPECT_LE(box->GetText().size(), kUIWidgetTextMaxUnits);
  // The caret has to follow the cut text, or later edits would work at an index past its end.
  EXPECT_EQ(box->GetCaret(), box->GetText().size());
}

TEST_F(EditBoxWidgetTest, LimitVisibleRefusesOnceTheTextAndALineHeightReachTheWidth) {
  // 10 px glyphs, 20 px line height, 200 px wide: room for 18 characters.
  EditBoxWidget* const box = LoadBox("    property \"limit visible\" 1\n");
  ASSERT_NE(box, nullptr);
  // A character is refused once 10 x n + 20 reaches 200. At 17 characters that is 190, so the 18th
  // goes in; at 18 it is 200, and the remaining seven of the 25 are dropped.
  for (int i = 0; i < 25; ++i) box->OnChar('a');
  EXPECT_EQ(box->GetText().size(), 18u);
}

TEST_F(EditBoxWidgetTest, PastingTypesTheClipboardAndCopyingWritesNothing) {
  EditBoxWidget* const box = MakeBox("");
  edit_box::TestClipboard clipboard;
  clipboard.text = "a\nb";
  // A paste is typed character by character, each passing the handler and sending its own change.
  // The line feed causes no event at all.
  EXPECT_TRUE(DeliverKeyDown(*box, KC_V, KC_LCONTROL, clipboard));
  EXPECT_EQ(box->GetText(), u"ab") << "the line feed is dropped";
  EXPECT_EQ(counter_.seen, (std::vector<std::string>{"press a", "change", "press b", "change"}));
  EXPECT_TRUE(DeliverKeyDown(*box, KC_C, KC_LCONTROL, clipboard));
  // The copy key counts as handled and reaches WriteText once, with an empty string.
  EXPECT_EQ(clipboard.written, (std::vector<std::string>{""}));
  AbsentClipboard absent;
  EXPECT_FALSE(DeliverKeyDown(*box, KC_V, KC_LCONTROL, absent));
  EXPECT_EQ(box->GetText(), u"ab");
}

TEST_F(EditBoxWidgetTest, TheHintShowsWhileTheUnfocusedBoxIsEmpty) {
  // With this option the text property is the hint: it is shown in the default text colour, while
  // GetText says the box is empty.
  EditBoxWidget* const box = LoadBox(
      "    property \"Use default text\" 1\n    property text name?\n"
      "    property \"Default text color\" 0 0 1 1\n    property \"text color\" 1 0 0 1\n");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetShownText(), u"name?");
  EXPECT_EQ(box->GetText(), u"") << "the hint is no text";
  EXPECT_EQ(box->GetTextColor(), 0xFF0000FFu);
  // Focus takes the hint away, switches to the text colour and makes the box the keyboard
  // listener. What is typed now is reported by GetText after the focus has gone.
  manager_.SetFocus(box, true);
  EXPECT_EQ(box->GetShownText(), u"");
  EXPECT_EQ(box->GetTextColor(), 0xFFFF0000u);
  EXPECT_EQ(manager_.GetKeyboardListener(), box);
  box->OnChar('x');
  EXPECT_EQ(box->GetText(), u"") << "still marked as the hint while focused";
  manager_.SetFocus(nullptr, true);
  EXPECT_EQ(manager_.GetKeyboardListener(), nullptr);
  EXPECT_EQ(box->GetText(), u"x") << "typed and left";
  // Emptying the text without focus brings the hint back, so the hint outlives text typed over it.
  box->SetText("");
  EXPECT_EQ(box->GetShownText(), u"name?");
  EXPECT_EQ(box->GetText(), u"");
  manager_.SetFocus(box, true);
  // Destroyed while it holds the focus: the manager must let go of the box, or it would keep a
  // pointer to a widget that is gone.
  box->Destroy();
  EXPECT_EQ(manager_.GetKeyboardListener(), nullptr);
}

TEST_F(EditBoxWidgetTest, AHintBoxWithAnEmptyLayoutTextTypesInItsTextColour) {
  // The same options but no text property, so there is no hint to show; the colours must still
  // follow the focus, blue without it and red with it.
  EditBoxWidget* const box = LoadBox(
      "    property \"Use default text\" 1\n    property \"Default text color\" 0 0 1 1\n"
      "    property \"text color\" 1 0 0 1\n");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetTextColor(), 0xFF0000FFu);
  manager_.SetFocus(box, true);
  EXPECT_EQ(box->GetTextColor(), 0xFFFF0000u) << "not the colour of nothing";
}

TEST_F(EditBoxWidgetTest, ThePointerPlacesTheCaret) {
  // The box starts at x 10 and glyphs are 10 px wide. 35 is 25 px in, the middle of the third
  // character (20 to 30), and the tie goes to its left side: caret 2. A pointer beyond either end
  // gives 0 or the length of the text.
  const struct {
    const char* text;
    int32_t x;
    uint32_t caret;
  } cases[] = {
      {"abcdef", 500, 6},  // far right of the text
      {"abcdef", 35, 2},   // the middle of the third character
      {"abcdef", 0, 0},    // left of the box
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    EditBoxWidget* const box = MakeBox(c.text);
    EXPECT_TRUE(box->OnMouseButtonDown(WidgetEventMouseButtonDown(box, 0, c.x, 30)));
    EXPECT_EQ(box->GetCaret(), c.caret) << c.text << " at " << c.x;
    // The right button is not taken here, whereas an enabled slider takes and ignores it.
    EXPECT_FALSE(box->OnMouseButtonDown(WidgetEventMouseButtonDown(box, 1, c.x, 30)));
    box->Destroy();
  }
}

// ---- Sliders and progress bars ------------------------------------------------------------

class SingleWidgetLayoutTest : public InteractiveWidgetsTest {
 protected:
  // A widget of the class at (0, 0), 200 x 20, with the property lines.
  template <typename Type>
  Type* LoadBar(const char* type, const std::string& properties) {
    // The caller's lines come last and win when a key is repeated: the window test relies on this
    // for its size of 200 100 and for hexactpos 0.
    const std::string layout = WrittenText(
        std::string("layout\n  widget ") + type +
        " bar\n    property size 200 20\n    property hexactpos 1\n    property vexactpos 1\n"
        "    property hexactsize 1\n    property vexactsize 1\n" +
        properties);
    const WidgetSourcePtr source = manager_.ReadLayout(layout, nullptr);
    if (source == nullptr) return nullptr;
    Widget* const bar = manager_.CreateWidgets(*source, nullptr);
    if (bar == nullptr) return nullptr;
    workspace_->AddChild(bar, true);
    // Here the recorder is the widget's own handler, not its parent's, so it sees a click before
    // the widget acts on it.
    bar->SetHandler(&parent_);
    // The cast is unchecked: Type has to fit the class name given in type.
    return static_cast<Type*>(bar);
  }
};

TEST_F(SingleWidgetLayoutTest, APressTakesTheValueToTheNearestStep) {
  // The slider spans 200 px for 0 to 100, so x 33 is 16.5, or 1.65 steps of 10, and goes to 20;
  // flipped it is mirrored to 80. Ties go to the even step: x 50 is 2.5 steps and gives 20, x 70
  // is 3.5 and gives 40. A vertical slider uses y over its 20 px height, so y 10 is the middle. An
  // empty range and a step of 0 need cases of their own, as dividing by either would fail.
  const struct {
    const char* name;
    std::string properties;
    int32_t x;
    int32_t y;
    float value;
  } cases[] = {
      {"33 px right", "    property step 10\n", 33, 5, 20.0f},
      {"33 px right, flipped", "    property step 10\n    property flipped 1\n", 33, 5, 80.0f},
      {"2.5 steps goes to 2", "    property step 10\n", 50, 5, 20.0f},
      {"3.5 steps goes to 4", "    property step 10\n", 70, 5, 40.0f},
      {"right of the slider", "    property step 10\n", 400, 5, 100.0f},
      {"vertical by y", "    property step 10\n    property vertical 1\n", 150, 10, 50.0f},
      {"an empty range stores the minimum",
       "    property minimum 5\n    property maximum 5\n    property step 10\n", 100, 5, 5.0f},
      {"a step of 0 follows the pointer", "    property step 0\n", 33, 5, 16.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    parent_.seen.clear();
    auto* const slider = LoadBar<SliderWidget>("SliderWidget", c.properties);
    ASSERT_NE(slider, nullptr);
    // Called on the widget itself, as x 400 lies outside it and a frame through the manager would
    // miss.
    EXPECT_TRUE(slider->OnMouseButtonDown(WidgetEventMouseButtonDown(slider, 0, c.x, c.y)));
    EXPECT_FLOAT_EQ(slider->GetCurrent(), c.value);
    EXPECT_EQ(parent_.seen, (std::vector<std::string>{"change (" + std::to_string(c.x) + "," +
                                                      std::to_string(c.y) + ")"}));
    slider->Destroy();
  }
}

TEST_F(SingleWidgetLayoutTest, DraggingFollowsThePointerOnlyWhileThePressLasts) {
  auto* const slider = LoadBar<SliderWidget>("SliderWidget", "    property step 10\n");
  ASSERT_NE(slider, nullptr);
  // 40 of 200 px is 20. The next frame still has the button held, so it is a drag to 120, which is
  // 60.
  Frame(40, 5, kLeftHeld);
  EXPECT_FLOAT_EQ(slider->GetCurrent(), 20.0f);
  Frame(120, 5, kLeftHeld);
  EXPECT_FLOAT_EQ(slider->GetCurrent(), 60.0f);
  Frame(120, 5, kNoButton);
  Frame(180, 5, kNoButton);
  EXPECT_FLOAT_EQ(slider->GetCurrent(), 60.0f) << "released";
  parent_.seen.clear();
  EXPECT_TRUE(slider->OnMouseButtonDown(WidgetEventMouseButtonDown(slider, 1, 10, 5)));
  EXPECT_FLOAT_EQ(slider->GetCurrent(), 60.0f) << "the right button is taken and ignored";
  slider->Enable(false);
  // A disabled slider does not take the press, while the enabled one swallowed the right button.
  // Neither sends a change.
  EXPECT_FALSE(slider->OnMouseButtonDown(WidgetEventMouseButtonDown(slider, 0, 10, 5)));
  EXPECT_TRUE(parent_.seen.empty());
}

TEST_F(SingleWidgetLayoutTest, ControllerLeftAndRightStepAndStopAtTheEnds) {
  auto* const slider =
      LoadBar<SliderWidget>("SliderWidget", "    property step 30\n    property current 80\n");
  ASSERT_NE(slider, nullptr);
  WidgetEventController right(slider);
  // Control 4 is right and control 3 left. 80 + 30 = 110 is held to 100; a second step is still
  // taken but changes nothing and so sends nothing. The step back counts from 100 and gives 70.
  right.control = 4;
  right.value = 1;
  EXPECT_TRUE(slider->SendEvent(right));
  EXPECT_FLOAT_EQ(slider->GetCurrent(), 100.0f) << "stops at the end";
  EXPECT_TRUE(slider->SendEvent(right));
  EXPECT_EQ(parent_.seen, (std::vector<std::string>{"change (0,0)"})) << "none at the end";
  WidgetEventController left(slider);
  left.control = 3;
  left.value = 1;
  slider->SendEvent(left);
  EXPECT_FLOAT_EQ(slider->GetCurrent(), 70.0f);
}

TEST_F(SingleWidgetLayoutTest, ValuesAreClampedWhenSetAndWhenDrawnButNotWhenLoaded) {
  // 150 is beyond the maximum of 100 and is kept as loaded, so the drawing has to clamp it for
  // itself.
  auto* const bar =
      LoadBar<SimpleProgressBarWidget>("SimpleProgressBarWidget", "    property current 150\n");
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->GetCurrent(), 150.0f);
  // The range lists minimum, maximum, current, vertical and flipped. 25 of 100 fills 50 of 200 px;
  // flipped it starts at 200 - 50 = 150, and vertical and flipped it takes the lower 5 of 20 px,
  // from y 15. A value at the minimum or a range of no length gives an empty rectangle.
  const struct {
    BarRange range;
    std::array<float, 4> filled;
  } cases[] = {
      {{0, 100, 150, false, false}, {0, 0, 200, 20}}, {{0, 100, 25, false, false}, {0, 0, 50, 20}},
      {{0, 100, 25, false, true}, {150, 0, 50, 20}},  {{0, 100, 25, true, true}, {0, 15, 200, 5}},
      {{0, 100, 0, false, false}, {0, 0, 0, 0}},      {{50, 50, 50, false, false}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const WidgetRect r = FilledBarRect({0, 0, 200, 20}, c.range);
    EXPECT_EQ((std::array<float, 4>{r.x, r.y, r.w, r.h}), c.filled) << c.range.current;
  }
  bar->SetCurrent(-5);
  EXPECT_FLOAT_EQ(bar->GetCurrent(), 0.0f);
  bar->SetCurrent(500);
  EXPECT_FLOAT_EQ(bar->GetCurrent(), 100.0f);
  EXPECT_FALSE(bar->OnMouseButtonDown(WidgetEventMouseButtonDown(bar, 0, 10, 5)))
      << "a progress bar ignores the pointer";
  EXPECT_FALSE(bar->IsControlClass());
}

// ---- Combo boxes and windows --------------------------------------------------------------

TEST_F(SingleWidgetLayoutTest, ItemsSplitAtSemicolons) {
  // A semicolon ends an item instead of parting two, so "a;b;" has no empty third item and ";" is
  // one empty item. Text behind the last semicolon is an item too.
  const struct {
    const char* items;
    std::vector<std::u16string> expected;
  } cases[] = {
      {"a;b;", {u"a", u"b"}},
      {"a;;b", {u"a", u"", u"b"}},
      {";", {u""}},
      {"a", {u"a"}},
  };
  for (const auto& c : cases) {
    auto* const combo = LoadBar<XComboBoxWidget>(
        "XComboBoxWidget", std::string("    property items ") + c.items + "\n");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetItems(), c.expected) << c.items;
    combo->Destroy();
  }
}

TEST_F(SingleWidgetLayoutTest, ArrowsStepThroughTheItemsAndWrap) {
  // The arrows are 12 px wide at both ends of the 200 px box.
  auto* const combo = LoadBar<XComboBoxWidget>(
      "XComboBoxWidget", "    property style plain\n    property items a;b;c\n");
  ASSERT_NE(combo, nullptr);
  // The box starts at item 0, so a step left wraps to 2. x 5 is in the left arrow (0 to 12) and x
  // 195 in the right one (188 to 200).
  Click(5, 10);
  EXPECT_EQ(combo->GetCurrentItem(), 2) << "left of the first is the last";
  // Its user handler sees the click before the box acts on it.
  EXPECT_EQ(parent_.seen, (std::vector<std::string>{"click 0 (5,10)", "change finished (0,0)"}));
  Click(195, 10);
  EXPECT_EQ(combo->GetCurrentItem(), 0) << "right of the last is the first";
  Click(195, 10, kRightHeld);
  EXPECT_EQ(combo->GetCurrentItem(), 1) << "the right button steps too";
  parent_.seen.clear();
  // Press and release hit the same widget, yet there is no click: a press on an arrow has to be
  // released over it.
  Frame(5, 10, kLeftHeld);
  Frame(100, 10, kLeftHeld);
  Frame(100, 10, kNoButton);
  EXPECT_TRUE(parent_.seen.empty()) << "pressed on an arrow, released over the middle";
  // A click between the arrows keeps the item but still sends a finished change, so a handler
  // cannot take that event as proof of a new item.
  Click(100, 10);
  EXPECT_EQ(combo->GetCurrentItem(), 1);
  EXPECT_EQ(parent_.seen, (std::vector<std::string>{"click 0 (100,10)", "change finished (0,0)"}));
  parent_.seen.clear();
  ClickChangeRecorder own;
  own.takeClicks = true;
  combo->SetHandler(&own);
  Click(5, 10);
  EXPECT_EQ(combo->GetCurrentItem(), 1) << "a handler that takes the click keeps the item";
  EXPECT_EQ(own.seen, (std::vector<std::string>{"click 0 (5,10)"}));
  combo->SetHandler(&parent_);
  WidgetEventController left(combo);
  left.control = 3;
  left.value = 1;
  EXPECT_TRUE(combo->SendEvent(left));
  EXPECT_EQ(combo->GetCurrentItem(), 0);
}

TEST_F(SingleWidgetLayoutTest, ItemIndexesOutsideTheListChangeNothingAndTheListIsCapped) {
  auto* const combo = LoadBar<XComboBoxWidget>("XComboBoxWidget", "    property items a;b\n");
  ASSERT_NE(combo, nullptr);
  // 2 is the first index past the two items; with -1 and 1000 both sides of the list are tried.
  for (int32_t index : {-1, 2, 1000}) {
    combo->SetItem(index, "x");
    combo->RemoveItem(index);
  }
  EXPECT_EQ(combo->GetItems(), (std::vector<std::u16string>{u"a", u"b"}));
  combo->SetItem(1, "c");
  combo->RemoveItem(0);
  EXPECT_EQ(combo->GetItems(), (std::vector<std::u16string>{u"c"}));
  combo->SetCurrentItem(7);
  DrawOne(*combo);
  EXPECT_TRUE(backEnd_.texts.empty()) << "a current item outside the list shows no text";
  // Fills the list to its cap, after which AddItem answers -1 and the length stays.
  while (combo->GetNumItems() < static_cast<int32_t>(XComboBoxWidget::kMaxItems)) {
    combo->AddItem("i");
  }
  EXPECT_EQ(combo->AddItem("one more"), -1);
  EXPECT_EQ(combo->GetNumItems(), static_cast<int32_t>(XComboBoxWidget::kMaxItems));
}

TEST_F(SingleWidgetLayoutTest, ATitledWindowMovesByItsTitleAndResizesByItsCorner) {
  // Each drag moves the pointer by (20,10). The title moves the window, the corner adds the same
  // amounts to its size (200 + 20, 100 + 10), and the body does nothing. A window placed
  // relatively stays where it is even with a title.
  const struct {
    const char* name;
    std::string properties;
    std::array<int32_t, 2> press;
    std::array<float, 4> after;
  } cases[] = {
      {"by the title", "    property \"title visible\" 1\n", {50, 5}, {20, 10, 200, 100}},
      {"by the body", "    property \"title visible\" 1\n", {50, 50}, {0, 0, 200, 100}},
      {"by the corner", "    property \"title visible\" 1\n", {190, 90}, {0, 0, 220, 110}},
      {"without title", "", {50, 5}, {0, 0, 200, 100}},
      {"placed relatively",
       "    property \"title visible\" 1\n    property hexactpos 0\n",
       {50, 5},
       {0, 0, 200, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* const window =
        LoadBar<WindowWidget>("WindowWidget", "    property size 200 100\n" + c.properties);
    ASSERT_NE(window, nullptr);
    // Press, move with the button held, then release at the new place; without the last frame the
    // button would still be down when the next case starts.
    Frame(c.press[0], c.press[1], kLeftHeld);
    Frame(c.press[0] + 20, c.press[1] + 10, kLeftHeld);
    Frame(c.press[0] + 20, c.press[1] + 10, kNoButton);
    const auto [x, y] = window->GetPos();
    const auto [w, h] = window->GetSize();
    EXPECT_EQ((std::array<float, 4>{x, y, w, h}), c.after);
    window->Destroy();
  }
}

TEST_F(SingleWidgetLayoutTest, EachUpdateTakesTheTitleBarDownToTheNextSmallerFont) {
  // A face of lines 10 to 28 px in steps of 2: it hands out the largest
  // line below the height asked, else its smallest. The layout passes of
  // the load have taken some of the steps already.
  std::vector<int32_t> lines;
  // Ten fonts, each named by its line height; the face file written after the loop is built from
  // the same heights.
  for (uint16_t line = 10; line <= 28; line += 2) {
    WriteTestFont("titles" + std::to_string(line), FixedFont(8, line));
    lines.push_back(line);
  }
  WriteTestText("titles.xml", widget_font_writer::FaceXml(lines));
  auto* const window = LoadBar<WindowWidget>(
      "WindowWidget", "    property size 200 100\n    property font \"" + TestFilePath("titles") +
                          "\"\n    property \"title visible\" 1\n");
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->GetSizedFont(), nullptr);
  auto height = static_cast<int32_t>(window->GetTitleHeight());
  ASSERT_GT(height, 10) << "every step taken during the load";
  EXPECT_EQ(window->GetSizedFont()->LineHeight(), height);
  // Each update lowers the bar and the font together by one size: from 14 they go to 12, then 10.
  // The pass at height 10 is wanted too, as it checks that a further update stays at 10.
  for (; height >= 10; height -= 2) {
    window->OnUpdate();
    const int32_t expected = std::max(height - 2, 10);
    EXPECT_EQ(window->GetTitleHeight(), static_cast<float>(expected));
    EXPECT_EQ(window->GetSizedFont()->LineHeight(), expected) << "the bar is the line's height";
  }
  // The title bar is what a press tests: 10 px high now.
  Frame(50, 11, kLeftHeld);
  EXPECT_FALSE(window->IsMoving());
  // Released before the second try, so that it is a new press and not a drag of the first.
  Frame(50, 11, kNoButton);
  Frame(50, 9, kLeftHeld);
  EXPECT_TRUE(window->IsMoving());
  Frame(50, 9, kNoButton);
}

TEST_F(SingleWidgetLayoutTest, APressedArrowIsDrawnOnePixelRightAndDown) {
  // 12 x 12 arrows at both ends of the 200 x 20 box, 4 px from its top.
  auto* const combo = LoadBar<XComboBoxWidget>(
      "XComboBoxWidget", "    property style plain\n    property items a;b;c\n");
  ASSERT_NE(combo, nullptr);
  using Rects = std::vector<std::array<float, 4>>;
  const std::array<float, 4> left{0, 4, 12, 12};
  const std::array<float, 4> leftPressed{1, 5, 12, 12};
  const std::array<float, 4> right{188, 4, 12, 12};
  const std::array<float, 4> rightPressed{189, 5, 12, 12};
  // Each call is one drawing, and the count matters at the end: a controller step is visible only
  // until it has been drawn once.
  const auto drawn = [&] {
    DrawOne(*combo);
    return DrawnRects();
  };
  EXPECT_EQ(drawn(), (Rects{left, right}));
  Frame(5, 10, kLeftHeld);
  EXPECT_EQ(drawn(), (Rects{leftPressed, right})) << "held on the left arrow";
  // The button is still held. The pressed look needs both the press on this arrow and the pointer
  // over it, so leaving clears it and coming back restores it.
  Frame(100, 10, kLeftHeld);
  EXPECT_EQ(drawn(), (Rects{left, right})) << "the pointer left the arrow it pressed";
  Frame(5, 10, kLeftHeld);
  EXPECT_EQ(drawn(), (Rects{leftPressed, right})) << "and came back";
  Frame(5, 10, kNoButton);
  EXPECT_EQ(drawn(), (Rects{left, right})) << "released";
  WidgetEventController stepRight(combo);
  stepRight.control = 4;
  stepRight.value = 1;
  // No release follows a controller step, so it is the first drawing that ends the pressed look.
  EXPECT_TRUE(combo->SendEvent(stepRight));
  EXPECT_EQ(drawn(), (Rects{left, rightPressed})) << "a controller step shows its arrow once";
  EXPECT_EQ(drawn(), (Rects{left, right}));
}

}  // namespace
}  // namespace zrn
