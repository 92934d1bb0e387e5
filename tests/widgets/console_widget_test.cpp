// The console widget: typing, the accepted characters, Enter echoing the
// command and broadcasting one console event, the output ring, the history
// and the drawn rows.

#include "widgets/console_widget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/system/engine.h"
#include "src/system/engine_events.h"
#include "tests/widgets/widget_font_support.h"

namespace zrn {
namespace {

// Keeps the text of console events in the order they arrive and ignores other kinds. Each line is
// stored as a string of its own, so it can be read after the event is gone.
class ConsoleRecorder : public EventHandler {
 public:
  int32_t OnEvent(const Event& event) override {
    if (event.IsKindOf(&ConsoleEvent::kTypeInfo)) {
      commands.emplace_back(static_cast<const ConsoleEvent&>(event).line);
    }
    return 0;
  }
  std::vector<std::string> commands;
};

class ConsoleWidgetTest : public FontTestBase {
 protected:
  void SetUp() override {
    // The fixed font gives glyphs 10 pixels wide in rows of 22, on which the wrapping and drawing
    // tests base their numbers.
    ASSERT_TRUE(UseFixedDefaultFont());
    ASSERT_TRUE(engine_->AddEventHandler(&recorder_));
  }
  // The recorder is declared after the engine and so is destroyed first; it has to be unregistered
  // before that, or the engine would keep a pointer to a dead handler.
  void TearDown() override { engine_->RemoveEventHandler(&recorder_); }
  ConsoleWidget* Make(float width = 400, float height = 200) {
    return static_cast<ConsoleWidget*>(
        manager_.CreateWidget(&ConsoleWidget::kTypeInfo, nullptr, {0, 0, width, height},
                              VISIBLE | EXACTPOS | EXACTSIZE, 0xFFFFFFFF, 0));
  }
  static void Type(ConsoleWidget& console, const std::string& text) {
    // The cast keeps characters above 127 from turning negative where char is signed.
    for (char c : text) console.OnChar(static_cast<unsigned char>(c));
  }

  std::unique_ptr<Engine> engine_ = std::make_unique<Engine>(nullptr, "", 1 << 16);
  ConsoleRecorder recorder_;
};

TEST_F(ConsoleWidgetTest, EnterEchoesTheCommandAndBroadcastsItOnce) {
  ConsoleWidget* const console = Make();
  Type(*console, "hint");
  EXPECT_TRUE(console->OnChar(13));
  EXPECT_EQ(console->Line(1), "ready>hint");
  EXPECT_EQ(recorder_.commands, std::vector<std::string>{"hint"});
  EXPECT_EQ(console->Line(0), "ready>");
  // The cursor counts from the end of the prompt, not from the start of the line.
  EXPECT_EQ(console->Cursor(), 0);
  EXPECT_TRUE(console->OnChar(13)) << "handled, but an empty line does nothing";
  EXPECT_EQ(recorder_.commands.size(), 1u);
  EXPECT_EQ(console->OutputLineCount(), 1);
}

TEST_F(ConsoleWidgetTest, AWideCommandIsEchoedOverSeveralLinesAndSentWhole) {
  ConsoleWidget* const console = Make(100);  // ten glyphs of 10 pixels
  Type(*console, "abcdefghijklmn");
  console->OnChar(13);
  // The prompt takes six of the ten columns, which leaves four letters here and the other ten for
  // the next line. The event still carries the command without prompt or breaks.
  EXPECT_EQ(console->Line(1), "ready>abcd");
  EXPECT_EQ(console->Line(2), "efghijklmn");
  EXPECT_EQ(recorder_.commands, std::vector<std::string>{"abcdefghijklmn"});
}

TEST_F(ConsoleWidgetTest, OnlyTheConsolesCharactersAreAcceptedUpTo254) {
  ConsoleWidget* const console = Make();
  const struct {
    int32_t character;
    bool accepted;
  } cases[] = {{'[', false}, {']', false}, {'\'', false}, {':', false}, {';', false},
               {'<', false}, {'>', false}, {'{', false},  {'_', true},  {'^', true},
               {'a', true},  {'|', true},  {'Z', true},   {' ', true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.character);
    EXPECT_EQ(console->OnChar(c.character), c.accepted);
  }
  EXPECT_EQ(console->Input(), "_^a|Z ");
  Type(*console, std::string(300, 'x'));
  // The limit includes the prompt: 6 characters of prompt and 248 of input make 254. Six were
  // accepted above, so 242 of the 300 typed here fit.
  EXPECT_EQ(console->Line(0).size(), 254u);
  EXPECT_EQ(console->Cursor(), 248);
}

TEST_F(ConsoleWidgetTest, EditingKeysMoveAndDeleteWithinTheInput) {
  ConsoleWidget* const console = Make();
  Type(*console, "abc");
  console->OnKeyDown(KC_LEFT, 0);
  // The cursor stands between b and c, so Backspace takes the b and the Delete below takes the c.
  console->OnKeyDown(KC_BACK, 0);
  EXPECT_EQ(console->Input(), "ac");
  console->OnKeyDown(KC_DELETE, 0);
  EXPECT_EQ(console->Input(), "a");
  EXPECT_TRUE(console->OnKeyDown(KC_DELETE, 0)) << "handled with nothing to delete";
  // More steps than there are letters: the cursor stops at 0, and the x lands in front.
  for (int i = 0; i < 5; ++i) console->OnKeyDown(KC_LEFT, 0);
  Type(*console, "x");
  EXPECT_EQ(console->Input(), "xa");
  EXPECT_FALSE(console->OnKeyDown(KC_HOME, 0));
}

TEST_F(ConsoleWidgetTest, TheRingKeepsTheLast255OutputLines) {
  ConsoleWidget* const console = Make();
  for (int line = 1; line <= 300; ++line) console->AddText("out " + std::to_string(line));
  EXPECT_EQ(console->OutputLineCount(), 255);
  EXPECT_EQ(console->Line(1), "out 256");
  EXPECT_EQ(console->Line(45), "out 300");
  EXPECT_EQ(console->Line(46), "out 46");
  EXPECT_EQ(console->NextLine(), 46);
  console->AddText("");
  EXPECT_EQ(console->NextLine(), 46) << "an empty text adds nothing";
}

TEST_F(ConsoleWidgetTest, TheHistoryFindsEchoedCommandsOnly) {
  ConsoleWidget* const console = Make();
  for (const char* command : {"first", "second"}) {
    Type(*console, command);
    console->OnChar(13);
    // Puts plain output between the commands, which the history has to skip.
    console->AddText("an answer");
  }
  console->OnKeyDown(KC_DOWN, 0);
  EXPECT_EQ(console->Input(), "second") << "down after Enter: the most recent";
  EXPECT_EQ(console->Cursor(), 6);
  // Down goes to older commands and Up to newer ones. Enter resets the place in the history, from
  // which Up wraps round to the oldest.
  console->OnKeyDown(KC_DOWN, 0);
  EXPECT_EQ(console->Input(), "first");
  console->OnKeyDown(KC_UP, 0);
  EXPECT_EQ(console->Input(), "second");
  console->OnChar(13);
  console->OnKeyDown(KC_UP, 0);
  EXPECT_EQ(console->Input(), "first") << "up after Enter: the oldest";
}

TEST_F(ConsoleWidgetTest, DrawsTheOutputThatFitsThenTheInputAndItsCursor) {
  ConsoleWidget* const console = Make(400, 100);  // rows of 22: 100 > 44 + 22 k for k < 3
  for (const char* line : {"a", "b", "c", "d"}) console->AddText(line);
  Type(*console, "zz");
  console->OnKeyDown(KC_LEFT, 0);
  WidgetQuadBatch batch;
  WidgetDrawContext context(&renderInterface_, &batch);
  console->Draw(&context);
  const auto corners = backEnd_.GlyphCorners();
  // "b", "c", "d", then "ready>zz" and the cursor.
  ASSERT_EQ(corners.size(), 3u + 8u + 1u);
  EXPECT_EQ(corners[0][1], 0.0f);
  EXPECT_EQ(corners[2][1], 44.0f);
  EXPECT_EQ(corners[3][1], 66.0f);
  // The cursor stands before the last z: seven glyphs of 10 pixels give x 70, on the input row at
  // 3 x 22 = 66.
  EXPECT_EQ(corners.back(), (std::array<float, 2>{70, 66}));
  EXPECT_EQ(backEnd_.texts[0][0].color, ConsoleWidget::kOutputColor);
}

TEST_F(ConsoleWidgetTest, FocusMakesTheConsoleTheKeyboardListener) {
  ConsoleWidget* const console = Make();
  manager_.SetFocus(console, true);
  EXPECT_EQ(manager_.GetKeyboardListener(), console);
  // Destroying the widget must also clear the listener, or the manager would send keys to a
  // deleted console.
  console->Destroy();
  EXPECT_EQ(manager_.GetKeyboardListener(), nullptr);
}

}  // namespace
}  // namespace zrn
