#include "widgets/console_widget.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "src/system/engine.h"
#include "src/system/engine_events.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_render_interface.h"

namespace zrn {

const TypeInfo ConsoleWidget::kTypeInfo{"ConsoleWidget"};
const TypeInfo ConsoleWidgetClass::kTypeInfo{"ConsoleWidgetClass"};

namespace {

// Lower-case letters, the bar and 32 to 95 but for ' : ; < > [ ].
bool Accepted(int32_t c) {
  if ((c >= 'a' && c <= 'z') || c == '|') return true;
  if (c < 32 || c > 95) return false;
  return std::strchr("':;<>[]", c) == nullptr;
}

// Steps round the output lines without touching the input line: 255 is followed by 1, not 0.
int32_t NextNumber(int32_t line) {
  return line >= ConsoleWidget::kRingLines - 1 ? 1 : line + 1;
}

int32_t PreviousNumber(int32_t line) {
  return line <= 1 ? ConsoleWidget::kRingLines - 1 : line - 1;
}

}  // namespace

ConsoleWidget::ConsoleWidget() {
  ResetInput();
}

ConsoleWidget::~ConsoleWidget() = default;

const TypeInfo* ConsoleWidget::GetClassType() const {
  return &ConsoleWidgetClass::kTypeInfo;
}

std::string_view ConsoleWidget::Line(int32_t index) const {
  if (index < 0 || index >= kRingLines) return {};
  const RingLine& line = lines_[static_cast<size_t>(index)];
  return {line.data(), strnlen(line.data(), line.size())};
}

void ConsoleWidget::SetLine(int32_t index, std::string_view text) {
  // The index is not checked here, unlike in Line. Text is cut at 255 characters so that the
  // terminator fits.
  RingLine& line = lines_[static_cast<size_t>(index)];
  const size_t count = std::min(text.size(), line.size() - 1);
  std::memcpy(line.data(), text.data(), count);
  line[count] = '\0';
}

void ConsoleWidget::ResetInput() {
  SetLine(0, prompt_);
}

void ConsoleWidget::OnAttach() {
  if (WidgetManager* const manager = GetManager()) font_ = manager->GetDefaultFont();
}

void ConsoleWidget::OnDetach() {
  if (WidgetManager* const manager = GetManager();
      manager != nullptr && manager->GetKeyboardListener() == this) {
    manager->SetKeyboardListener(nullptr);
  }
}

bool ConsoleWidget::OnFocus(const WidgetEventFocus&) {
  if (WidgetManager* const manager = GetManager()) manager->SetKeyboardListener(this);
  return true;
}

// ---- Input --------------------------------------------------------------------

bool ConsoleWidget::Enter() {
  const std::string input(Line(0));
  if (input.size() <= prompt_.size()) return true;
  const std::string command = input.substr(prompt_.size());
  // Echoed with the prompt, which is what Recall recognises.
  AddText(input);
  historyPos_ = 0;
  cursor_ = 0;
  ResetInput();
  // Comes last, so that handlers find an empty input line and text they add follows the echo.
  if (Engine* const engine = GetEngine()) engine->BroadcastEvent(ConsoleEvent(command));
  return true;
}

bool ConsoleWidget::OnChar(int32_t character) {
  if (character == 13) return Enter();
  if (!Accepted(character)) return false;
  std::string input(Line(0));
  // The limit counts the prompt: 254 less the 6 of "ready>" leaves 248 to type. Further characters
  // are swallowed, not refused.
  if (input.size() < static_cast<size_t>(kMaxInput)) {
    input.insert(prompt_.size() + static_cast<size_t>(cursor_), 1, static_cast<char>(character));
    SetLine(0, input);
    ++cursor_;
  }
  return true;
}

void ConsoleWidget::Recall(bool forward) {
  int32_t line = historyPos_;
  for (int32_t step = 0; step < kRingLines; ++step) {
    line = forward ? NextNumber(line) : PreviousNumber(line);
    const std::string_view text = Line(line);
    // The first match in the direction of travel is taken, and without one the input stays as it
    // is. A command wrapped over several output lines comes back with its first line only.
    if (!text.empty() && text.starts_with(prompt_)) {
      SetLine(0, text);
      historyPos_ = line;
      cursor_ = static_cast<int32_t>(text.size() - prompt_.size());
      return;
    }
  }
}

bool ConsoleWidget::OnKeyDown(int32_t key, int32_t /*modifier*/) {
  std::string input(Line(0));
  const auto typed = static_cast<int32_t>(input.size() - prompt_.size());
  const size_t at = prompt_.size() + static_cast<size_t>(cursor_);
  switch (key) {
    case KC_BACK:
      if (cursor_ > 0) {
        input.erase(at - 1, 1);
        SetLine(0, input);
        --cursor_;
      }
      return true;
    case KC_DELETE:
      if (cursor_ < typed) {
        input.erase(at, 1);
        SetLine(0, input);
      }
      return true;
    case KC_LEFT:
      if (cursor_ > 0) --cursor_;
      return true;
    case KC_RIGHT:
      if (cursor_ < typed) ++cursor_;
      return true;
    case KC_UP:
      Recall(true);
      return true;
    case KC_DOWN:
      Recall(false);
      return true;
    default:
      return false;
  }
}

// ---- Output -------------------------------------------------------------------

float ConsoleWidget::CharacterWidth(char c) const {
  if (!font_) return 8.0f;
  const char text[2] = {c, '\0'};
  int32_t size[2] = {0, 0};
  font_->GetTextSize8(text, 1, size, 0.0f);
  return static_cast<float>(size[0]);
}

void ConsoleWidget::AddText(std::string_view text) {
  const float width = std::trunc(GetScreenSize()[0]);
  size_t at = 0;
  while (at < text.size()) {
    std::string piece;
    // A piece takes its first character unmeasured, so each round moves on even at width 0. A
    // newline in that place opens the piece but is not stored: "a", newline, "b" becomes the two
    // lines "a" and "b".
    if (text[at] != '\n') piece += text[at];
    size_t next = at + 1;
    float used = 0.0f;
    while (next < text.size() && text[next] != '\n' && next - at < kLineCapacity - 1) {
      // The width counts from the second character. Without a font each is 8 wide, so a width of
      // 40 takes 5 characters, as the sixth would bring used to 40.
      used += CharacterWidth(text[next]);
      if (!(used < width)) break;
      piece += text[next++];
    }
    SetLine(nextLine_, piece);
    nextLine_ = NextNumber(nextLine_);
    lineCount_ = std::min(lineCount_ + 1, kRingLines - 1);
    at = next;
  }
}

// ---- Drawing ------------------------------------------------------------------

void ConsoleWidget::Draw(void* context) {
  ImageWidget::Draw(context);
  auto* const draw = static_cast<WidgetDrawContext*>(context);
  if (draw == nullptr || !font_) return;
  IRenderFont& font = *font_;
  const float lineHeight = static_cast<float>(font.LineHeight() + 2);
  const float height = GetScreenSize()[1];
  // With a line height of 16 and a height of 100, used runs 32, 48, 64, 80, 96, 112 and gives 5
  // output rows, which with the input row fill 96. The count also stops at the first empty line.
  float used = 2.0f * lineHeight;
  int32_t shown = 0;
  for (int32_t line = PreviousNumber(nextLine_);
       shown < kRingLines - 1 && height > used && !Line(line).empty();
       line = PreviousNumber(line)) {
    ++shown;
    used += lineHeight;
  }
  if (!font.BeginText(draw->target, 0, nullptr, 0xFFFFFFFFu)) return;
  const float left = std::trunc(GetScreenPos()[0]);
  float y = std::trunc(GetScreenPos()[1]);
  int32_t line = nextLine_;
  // Goes back to the oldest row to be shown; the rows then run downwards and leave y on the input
  // row.
  for (int32_t back = 0; back < shown; ++back) line = PreviousNumber(line);
  for (int32_t row = 0; row < shown; ++row, line = NextNumber(line), y += lineHeight) {
    const std::string_view text = Line(line);
    font.RenderText8(draw->target, left, y, text.data(), static_cast<int32_t>(text.size()),
                     kOutputColor, 0, 1.0f, 1.0f);
  }
  const std::string_view input = Line(0);
  font.RenderText8(draw->target, left, y, input.data(), static_cast<int32_t>(input.size()),
                   GetColor(), 0, 1.0f, 1.0f);
  int32_t size[2] = {0, 0};
  font.GetTextSize8(input.data(), static_cast<int32_t>(prompt_.size()) + cursor_, size, 0.0f);
  font.RenderText8(draw->target, left + static_cast<float>(size[0]), y, "_", 1, GetColor(), 0, 1.0f,
                   1.0f);
  font.EndText(draw->target);
}

}  // namespace zrn
