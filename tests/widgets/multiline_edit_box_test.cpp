// The multiline edit box: key sequences and what they leave of the text,
// caret and selection, the typing limits, pointer selection, the focus that
// makes it the keyboard listener, and drawing with a style from a layout
// that names a font.

#include "widgets/multiline_edit_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/widgets/widget_font_support.h"
#include "widgets/keyboard_listener.h"

namespace zrn {
namespace {

// One input: a key press (with its modifier), a key release or a character.
struct Input {
  enum Kind { kDown, kUp, kChar } kind;
  // A key code for kDown and kUp, a character for kChar.
  int32_t value;
  // Read for key presses and ignored for the other kinds.
  int32_t modifier = 0;
};
Input Down(int32_t key, int32_t modifier = 0) {
  return {Input::kDown, key, modifier};
}
// Meant for ASCII: where char is signed, a byte above 127 would arrive as a negative number.
Input Char(char c) {
  return {Input::kChar, c};
}
// Shift is fed as a key press of its own and stays in force until its kUp arrives, whereas control
// is passed as the modifier of the key it goes with.
const Input kShift{Input::kDown, KC_LSHIFT};

class EditBoxTest : public FontTestBase {
 protected:
  void SetUp() override { ASSERT_TRUE(UseFixedDefaultFont()); }
  MultilineEditBoxWidget* Make(const char* text, float width = 400, float height = 200) {
    Widget* const widget =
        manager_.CreateWidget(&MultilineEditBoxWidget::kTypeInfo, nullptr, {10, 20, width, height},
                              VISIBLE | EXACTPOS | EXACTSIZE, 0xFFFFFFFF, 0);
    auto* const box = static_cast<MultilineEditBoxWidget*>(widget);
    box->SetText(text);
    return box;
  }
  // Calls the box's key handlers directly, so typing works here without giving it the focus, and
  // their results are not looked at.
  static void Feed(MultilineEditBoxWidget& box, const std::vector<Input>& inputs) {
    for (const Input& input : inputs) {
      switch (input.kind) {
        case Input::kDown:
          box.OnKeyDown(input.value, input.modifier);
          break;
        case Input::kUp:
          box.OnKeyUp(input.value);
          break;
        case Input::kChar:
          box.OnChar(input.value);
          break;
      }
    }
  }
};

TEST_F(EditBoxTest, KeySequencesEditTheLinesAndMoveTheCaret) {
  using Lines = std::vector<std::u16string>;
  const struct {
    const char* name;
    const char* text;
    std::vector<Input> inputs;
    Lines lines;
    // Caret line and column, then anchor line and column. Equal pairs mean that nothing is
    // selected: {0, 3, 0, 5} selects the two characters before column 5, with the caret at the
    // left end.
    std::array<int32_t, 4> caretAndAnchor;
  } cases[] = {
      {"typing at the end", "hello", {Down(KC_END), Char('!')}, {u"hello!"}, {0, 6, 0, 6}},
      {"shift left twice selects",
       "hello",
       {Down(KC_END), kShift, Down(KC_LEFT), Down(KC_LEFT)},
       {u"hello"},
       {0, 3, 0, 5}},
      {"typing replaces the selection",
       "hello",
       {Down(KC_END), kShift, Down(KC_LEFT), Down(KC_LEFT), Char('X')},
       {u"helX"},
       {0, 4, 0, 4}},
      {"releasing shift ends selecting",
       "hello",
       {Down(KC_END), kShift, Down(KC_LEFT), {Input::kUp, KC_LSHIFT}, Down(KC_LEFT)},
       {u"hello"},
       {0, 3, 0, 3}},
      {"backspace at a line start joins",
       "ab\ncd\nef",
       {Down(KC_DOWN), Down(KC_DOWN), Down(KC_BACK)},
       {u"ab", u"cdef"},
       {1, 2, 1, 2}},
      {"a selection over lines is deleted",
       "l0\nl1xx\nl2\nl3yy\nl4\nl5",
       {Down(KC_DOWN), Down(KC_RIGHT), Down(KC_RIGHT), kShift, Down(KC_DOWN), Down(KC_DOWN),
        Down(KC_LEFT), Down(KC_DELETE)},
       {u"l0", u"l13yy", u"l4", u"l5"},
       {1, 2, 1, 2}},
      {"control left stops at the word start",
       "hello world",
       {Down(KC_END), Down(KC_LEFT), Down(KC_LEFT), Down(KC_LEFT), Down(KC_LEFT, KC_LCONTROL)},
       {u"hello world"},
       {0, 6, 0, 6}},
      {"control right passes the blank",
       "hello world",
       {Down(KC_RIGHT, KC_LCONTROL)},
       {u"hello world"},
       {0, 6, 0, 6}},
      {"enter splits the line",
       "abcd",
       {Down(KC_RIGHT), Down(KC_RIGHT), Down(KC_RETURN)},
       {u"ab", u"cd"},
       {1, 0, 1, 0}},
      {"a line feed splits too",
       "abcd",
       {Down(KC_RIGHT), Char('\n')},
       {u"a", u"bcd"},
       {1, 0, 1, 0}},
      {"delete at a line end joins",
       "ab\ncd",
       {Down(KC_END), Down(KC_DELETE)},
       {u"abcd"},
       {0, 2, 0, 2}},
      {"up clamps the column",
       "a\nlong",
       {Down(KC_DOWN), Down(KC_END), Down(KC_UP)},
       {u"a", u"long"},
       {0, 1, 0, 1}},
      {"control characters are not typed", "", {Char('\t'), Char('a')}, {u"a"}, {0, 1, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MultilineEditBoxWidget* const box = Make(c.text);
    Feed(*box, c.inputs);
    EXPECT_EQ(box->GetLines(), c.lines);
    EXPECT_EQ((std::array<int32_t, 4>{box->GetCarriageLine(), box->GetCarriagePos(),
                                      box->GetAnchorLine(), box->GetAnchorPos()}),
              c.caretAndAnchor);
    // The next case makes a box of its own.
    box->Destroy();
  }
}

TEST_F(EditBoxTest, TypingKeepsAtMost63Lines) {
  std::string text;
  // 62 line feeds leave an empty line after the last one, which makes 63 lines.
  for (int line = 0; line < 62; ++line) text += "x\n";
  MultilineEditBoxWidget* const box = Make(text.c_str());
  ASSERT_EQ(box->GetLinesCount(), 63);
  // Return and a typed line feed reach the box by different calls, and both must be refused at the
  // limit.
  Feed(*box, {Down(KC_END), Down(KC_RETURN), Char('\n')});
  EXPECT_EQ(box->GetLinesCount(), 63);
  EXPECT_EQ(box->GetCarriageLine(), 0) << "the caret stays";
}

TEST_F(EditBoxTest, WithLimitVisibleTheLineCountIsTheLimit) {
  const std::string layout =
      "<?xml version=\"1.0\"?>\n<layout><widget class=\"MultilineEditBoxWidget\" name=\"e\">"
      "<property name=\"lines\" value=\"5\"/><property name=\"limit visible\" value=\"1\"/>"
      "<property name=\"text\" value=\"a\"/></widget></layout>";
  const WidgetSourcePtr source = manager_.ReadLayout(layout, nullptr);
  ASSERT_NE(source, nullptr);
  auto* const box = static_cast<MultilineEditBoxWidget*>(manager_.CreateWidgets(*source, nullptr));
  ASSERT_NE(box, nullptr);
  // Both properties have to arrive from the layout, or the count below would test the general
  // limit instead.
  ASSERT_TRUE(box->LimitsVisible());
  // The text starts as one line. Three returns make four lines and the fourth return is refused,
  // so a value of 5 allows four.
  Feed(*box, {Down(KC_RETURN), Down(KC_RETURN), Down(KC_RETURN), Down(KC_RETURN)});
  EXPECT_EQ(box->GetLinesCount(), 4) << "the fifth line is refused";
}

TEST_F(EditBoxTest, The201stCharacterOfALineStartsANewLine) {
  MultilineEditBoxWidget* const box = Make(std::string(199, 'a').c_str());
  // "b" fills the line to 200 characters, and "c" is the one that no longer fits.
  Feed(*box, {Down(KC_END), Char('b'), Char('c')});
  ASSERT_EQ(box->GetLinesCount(), 2);
  EXPECT_EQ(box->GetLines()[0].size(), 200u);
  EXPECT_EQ(box->GetLines()[1], u"c");
}

class SwallowKeys : public WidgetEventHandler {
 public:
  // True marks the key press as handled, and the box asks before inserting, so 'q' never reaches
  // the text.
  bool OnKeyPress(const WidgetEventKeyPress& event) override { return event.character == 'q'; }
};

TEST_F(EditBoxTest, AHandledKeyPressIsNotInserted) {
  MultilineEditBoxWidget* const box = Make("");
  SwallowKeys handler;
  box->SetHandler(&handler);
  Feed(*box, {Char('q'), Char('w')});
  EXPECT_EQ(box->GetLines()[0], u"w");
}

TEST_F(EditBoxTest, TextsJoinWithLineFeedsAndSelectionsWithout) {
  MultilineEditBoxWidget* const box = Make("abc\ndef\nghi");
  EXPECT_EQ(box->GetAllText(), "abc\ndef\nghi");
  Feed(*box, {Down(KC_RIGHT), kShift, Down(KC_DOWN), Down(KC_DOWN)});
  std::string selected;
  box->GetSelectedText(selected);
  EXPECT_EQ(selected, "bcdefg");
  box->SetLine(4, "new");
  EXPECT_EQ(box->GetLinesCount(), 5);
  EXPECT_EQ(box->GetLine(3), "");
  EXPECT_EQ(box->GetLine(9), "");
  // The result is the number of lines.
  EXPECT_EQ(box->SetText("x\n"), 2) << "a closing line feed leaves an empty last line";
}

TEST_F(EditBoxTest, ThePointerPlacesTheCaretAndDragsASelection) {
  MultilineEditBoxWidget* const box = Make("abcdef\nghi");
  // Lines are 22 apart (20 high, spacing 2); the box starts at (10, 20).
  EXPECT_TRUE(box->OnMouseButtonDown(WidgetEventMouseButtonDown(box, 0, 5, 25)));
  // Pointer positions are in screen coordinates: x = 5 lies left of the box itself, which starts
  // at 10, and still selects the first column.
  EXPECT_EQ(box->GetCarriagePos(), 0) << "left of the text";
  EXPECT_TRUE(box->OnMouseButtonDown(WidgetEventMouseButtonDown(box, 0, 45, 25)));
  EXPECT_EQ(box->GetCarriagePos(), 3);
  EXPECT_TRUE(box->OnMouseMove(WidgetEventMouseMove(box, 25, 50)));
  EXPECT_EQ((std::array<int32_t, 4>{box->GetCarriageLine(), box->GetCarriagePos(),
                                    box->GetAnchorLine(), box->GetAnchorPos()}),
            (std::array<int32_t, 4>{1, 1, 0, 3}));
  // The release ends the drag although the answer is false, as the refused move after it shows.
  EXPECT_FALSE(box->OnMouseButtonUp(WidgetEventMouseButtonUp(box, 0, 25, 50)));
  EXPECT_FALSE(box->OnMouseMove(WidgetEventMouseMove(box, 95, 25))) << "not dragging any more";
  // 90 - 20 = 70 px is past the two lines, which end at 44.
  EXPECT_FALSE(box->OnMouseButtonDown(WidgetEventMouseButtonDown(box, 0, 45, 90)))
      << "below the last line";
}

TEST_F(EditBoxTest, FocusMakesTheBoxTheKeyboardListenerUntilItIsGone) {
  MultilineEditBoxWidget* const box = Make("a");
  manager_.SetFocus(box, true);
  EXPECT_EQ(manager_.GetKeyboardListener(), box);
  manager_.SetFocus(nullptr, true);
  EXPECT_EQ(manager_.GetKeyboardListener(), nullptr);
  // The step above took the focus away, so it is given back to have the box destroyed while it is
  // the listener. Otherwise the manager could be left with a pointer to a widget that no longer
  // exists.
  manager_.SetFocus(box, true);
  box->Destroy();
  EXPECT_EQ(manager_.GetKeyboardListener(), nullptr);
}

TEST_F(EditBoxTest, ABoxWhoseLayoutNamesAFontStillDrawsWithItsStyle) {
  // The path of the written font file is what the layout's font property names further down.
  const std::string face = WriteTestFont("editfont", FixedFont(8, 16));
  const std::string styles = WriteTestText(
      "edit.styles",
      "<Styles><Widget Name=\"MultilineEditBoxWidget\"><Style Name=\"box\"/></Widget></Styles>");
  // Loaded before the widgets are created, so that the style named "box" is there when the layout
  // asks for it.
  manager_.LoadStyles(styles.c_str());
  const std::string layout =
      "<?xml version=\"1.0\"?>\n<layout><widget class=\"MultilineEditBoxWidget\" name=\"e\">"
      "<property name=\"size\" value=\"300 100\"/><property name=\"hexactsize\" value=\"1\"/>"
      "<property name=\"vexactsize\" value=\"1\"/><property name=\"style\" value=\"box\"/>"
      "<property name=\"font\" value=\"" +
      face + "\"/><property name=\"text\" value=\"ab\ncd\"/></widget></layout>";
  const WidgetSourcePtr source = manager_.ReadLayout(layout, nullptr);
  ASSERT_NE(source, nullptr);
  Widget* const box = manager_.CreateWidgets(*source, nullptr);
  ASSERT_NE(box, nullptr);
  // The caret is one of the glyphs counted below, so the box gets the focus before it is drawn: 2
  // + 2 + 1 = 5.
  manager_.SetFocus(box, true);
  WidgetQuadBatch batch;
  WidgetDrawContext context(&renderInterface_, &batch);
  box->Draw(&context);
  // Two lines of two glyphs and the caret.
  EXPECT_EQ(backEnd_.GlyphCount(), 5u);
}

}  // namespace
}  // namespace zrn
