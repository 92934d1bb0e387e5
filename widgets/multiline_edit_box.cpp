#include "widgets/multiline_edit_box.h"

#include <algorithm>
#include <cmath>

#include "src/system/containers/base_container.h"
#include "src/system/wide_string.h"
#include "widgets/image_sets.h"
#include "widgets/widget_localize.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_render_interface.h"
#include "widgets/widget_styles.h"

namespace zrn {

const TypeInfo MultilineEditBoxWidget::kTypeInfo{"MultilineEditBoxWidget"};
const TypeInfo MultilineEditBoxWidgetClass::kTypeInfo{"MultilineEditBoxWidgetClass"};

namespace {

constexpr const char* kEditStates[] = {"Normal", "Focus", nullptr};
constexpr const char* kEditItems[] = {"Highlight", nullptr};

std::u16string FromUtf8(const char* text) {
  WideString wide;
  wide.SetFromUtf8(text != nullptr ? text : "");
  return {wide.Units(), wide.Length()};
}

}  // namespace

MultilineEditBoxWidgetClass::MultilineEditBoxWidgetClass() {
  DeclareStates(kEditStates);
  DeclareItems(kEditItems);
  AddAttribute(kPropertyInt, "lines", "Line count", "spinbox", "5");
  AddAttribute(kPropertyBool, "limit visible", "Limit writing text only to visible area",
               "checkbox", "false");
}

const TypeInfo* MultilineEditBoxWidget::GetClassType() const {
  return &MultilineEditBoxWidgetClass::kTypeInfo;
}

void MultilineEditBoxWidget::OnDetach() {
  if (WidgetManager* const manager = GetManager();
      manager != nullptr && manager->GetKeyboardListener() == this) {
    manager->SetKeyboardListener(nullptr);
  }
}

MultilineEditBoxWidget::~MultilineEditBoxWidget() {
  if (WidgetManager* const manager = GetManager();
      manager != nullptr && manager->GetKeyboardListener() == this) {
    manager->SetKeyboardListener(nullptr);
  }
}

// ---- Text ---------------------------------------------------------------------

int32_t MultilineEditBoxWidget::SetTextExact(const char* text) {
  if (!AcceptText(text)) return 0;
  const std::u16string wide = FromUtf8(text);
  lines_.clear();
  size_t start = 0;
  for (size_t feed = wide.find(u'\n'); feed != std::u16string::npos;
       feed = wide.find(u'\n', start)) {
    lines_.push_back(wide.substr(start, feed - start));
    start = feed + 1;
  }
  lines_.push_back(wide.substr(start));
  caretLine_ = caretColumn_ = anchorLine_ = anchorColumn_ = 0;
  return static_cast<int32_t>(lines_.size());
}

int32_t MultilineEditBoxWidget::SetTextFormatted(const char* text, const char* const*) {
  return SetTextExact(text);
}

int32_t MultilineEditBoxWidget::SetText(const char* text) {
  return SetTextExact(text);
}

std::string MultilineEditBoxWidget::GetAllText() const {
  std::u16string joined;
  for (size_t index = 0; index < lines_.size(); ++index) {
    if (index > 0) joined += u'\n';
    joined += lines_[index];
  }
  return WidgetTextUtf8(joined);
}

void MultilineEditBoxWidget::SetLine(int32_t index, const char* text) {
  if (index < 0 || index >= kMaxLines || !AcceptText(text)) return;
  const auto at = static_cast<size_t>(index);
  if (lines_.size() <= at) lines_.resize(at + 1);
  lines_[at] = FromUtf8(text);
  if (index == caretLine_) {
    caretColumn_ = std::min(caretColumn_, static_cast<int32_t>(lines_[at].size()));
  }
}

std::string MultilineEditBoxWidget::GetLine(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= lines_.size()) return {};
  return WidgetTextUtf8(lines_[static_cast<size_t>(index)]);
}

// ---- Selection ----------------------------------------------------------------

MultilineEditBoxWidget::Position MultilineEditBoxWidget::SelectionStart() const {
  const Position caret{caretLine_, caretColumn_};
  const Position anchor{anchorLine_, anchorColumn_};
  return std::tie(caret.line, caret.column) <= std::tie(anchor.line, anchor.column) ? caret
                                                                                    : anchor;
}

MultilineEditBoxWidget::Position MultilineEditBoxWidget::SelectionEnd() const {
  const Position caret{caretLine_, caretColumn_};
  const Position anchor{anchorLine_, anchorColumn_};
  return std::tie(caret.line, caret.column) <= std::tie(anchor.line, anchor.column) ? anchor
                                                                                    : caret;
}

void MultilineEditBoxWidget::GetSelectedText(std::string& out) const {
  out.clear();
  if (!HasSelection()) return;
  const Position start = SelectionStart();
  const Position end = SelectionEnd();
  std::u16string selected;
  for (int32_t line = start.line; line <= end.line && line < GetLinesCount(); ++line) {
    const std::u16string& text = lines_[static_cast<size_t>(line)];
    const size_t from = line == start.line ? std::min<size_t>(start.column, text.size()) : 0;
    const size_t to = line == end.line ? std::min<size_t>(end.column, text.size()) : text.size();
    if (to > from) selected.append(text, from, to - from);
  }
  out = WidgetTextUtf8(selected);
}

void MultilineEditBoxWidget::Collapse() {
  anchorLine_ = caretLine_;
  anchorColumn_ = caretColumn_;
  mouseSelecting_ = false;
  shiftSelecting_ = false;
}

bool MultilineEditBoxWidget::DeleteSelection() {
  if (!HasSelection()) return false;
  const Position start = SelectionStart();
  const Position end = SelectionEnd();
  const auto first = static_cast<size_t>(start.line);
  const auto last = static_cast<size_t>(std::min(end.line, GetLinesCount() - 1));
  std::u16string& head = lines_[first];
  const std::u16string& tail = lines_[last];
  std::u16string merged = head.substr(0, std::min<size_t>(start.column, head.size()));
  if (static_cast<size_t>(end.column) < tail.size()) merged += tail.substr(end.column);
  head = std::move(merged);
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(first) + 1,
               lines_.begin() + static_cast<std::ptrdiff_t>(std::max(first, last)) + 1);
  caretLine_ = anchorLine_ = start.line;
  caretColumn_ = anchorColumn_ = std::min(start.column, static_cast<int32_t>(head.size()));
  mouseSelecting_ = false;
  shiftSelecting_ = false;
  return true;
}

// ---- Editing ------------------------------------------------------------------

bool MultilineEditBoxWidget::BreakLine() {
  const int32_t count = GetLinesCount();
  if (count + 1 >= kMaxLines || (limitVisible_ && count + 1 >= lineCount_)) return false;
  DeleteSelection();
  std::u16string& line = CaretLine();
  const size_t column = std::min<size_t>(caretColumn_, line.size());
  std::u16string rest = line.substr(column);
  line.erase(column);
  lines_.insert(lines_.begin() + caretLine_ + 1, std::move(rest));
  ++caretLine_;
  caretColumn_ = 0;
  Collapse();
  return true;
}

bool MultilineEditBoxWidget::LineFull() const {
  const std::u16string& line = lines_[static_cast<size_t>(caretLine_)];
  if (line.size() > kMaxTypedLine) return true;
  if (!limitVisible_ || !renderFont_) return false;
  const float used = static_cast<float>(Width(line, -1) + renderFont_->LineHeight());
  return GetScreenSize()[0] <= used;
}

bool MultilineEditBoxWidget::OnChar(int32_t character) {
  if (character == 10) {
    BreakLine();
    return true;
  }
  if (character < 32 || caretLine_ >= GetLinesCount()) return false;
  WidgetEventKeyPress press(this, 0, 0);
  press.character = character;
  if (SendEvent(press)) return true;
  DeleteSelection();
  if (LineFull() && !BreakLine()) return true;
  std::u16string& line = CaretLine();
  const size_t column = std::min<size_t>(caretColumn_, line.size());
  line.insert(column, 1, static_cast<char16_t>(character));
  caretColumn_ = static_cast<int32_t>(column) + 1;
  Collapse();
  return true;
}

void MultilineEditBoxWidget::MoveWordLeft() {
  const std::u16string& line = CaretLine();
  while (caretColumn_ > 0) {
    const char16_t at = line[static_cast<size_t>(caretColumn_)];
    const char16_t before = line[static_cast<size_t>(caretColumn_) - 1];
    if (at != u' ' && IsWordCharacter(at) != IsWordCharacter(before)) return;
    --caretColumn_;
  }
}

void MultilineEditBoxWidget::MoveWordRight() {
  const std::u16string& line = CaretLine();
  const auto length = static_cast<int32_t>(line.size());
  while (caretColumn_ < length) {
    const char16_t at = line[static_cast<size_t>(caretColumn_)];
    const char16_t before = line[static_cast<size_t>(caretColumn_) - 1];
    if (at != u' ' && IsWordCharacter(at) != IsWordCharacter(before)) return;
    ++caretColumn_;
  }
}

bool MultilineEditBoxWidget::KeyBack() {
  if (DeleteSelection()) return true;
  std::u16string& line = CaretLine();
  if (caretColumn_ > 0) {
    line.erase(static_cast<size_t>(--caretColumn_), 1);
  } else if (caretLine_ > 0) {
    std::u16string& previous = lines_[static_cast<size_t>(caretLine_) - 1];
    caretColumn_ = static_cast<int32_t>(previous.size());
    previous += line;
    lines_.erase(lines_.begin() + caretLine_);
    --caretLine_;
  }
  Collapse();
  return true;
}

bool MultilineEditBoxWidget::KeyDelete() {
  if (DeleteSelection()) return true;
  std::u16string& line = CaretLine();
  if (static_cast<size_t>(caretColumn_) < line.size()) {
    line.erase(static_cast<size_t>(caretColumn_), 1);
  } else if (caretLine_ + 1 < GetLinesCount()) {
    line += lines_[static_cast<size_t>(caretLine_) + 1];
    lines_.erase(lines_.begin() + caretLine_ + 1);
  }
  return true;
}

bool MultilineEditBoxWidget::OnKeyDown(int32_t key, int32_t modifier) {
  if (caretLine_ < 0 || caretLine_ >= GetLinesCount()) return false;
  // A column a setter left past the end counts as the end.
  caretColumn_ = std::clamp(caretColumn_, 0, static_cast<int32_t>(CaretLine().size()));
  const auto lineLength = [this](int32_t line) {
    return static_cast<int32_t>(lines_[static_cast<size_t>(line)].size());
  };
  const auto moved = [this]() {
    if (!shiftSelecting_) Collapse();
    return true;
  };
  switch (key) {
    case KC_BACK:
      return KeyBack();
    case KC_RETURN:
      BreakLine();
      return true;
    case KC_LSHIFT:
    case KC_RSHIFT:
      shiftSelecting_ = true;
      mouseSelecting_ = false;
      return true;
    case KC_HOME:
      caretColumn_ = 0;
      Collapse();
      return true;
    case KC_END:
      caretColumn_ = lineLength(caretLine_);
      Collapse();
      return true;
    case KC_UP:
      if (caretLine_ == 0) return true;
      --caretLine_;
      caretColumn_ = std::min(caretColumn_, lineLength(caretLine_));
      return moved();
    case KC_DOWN:
      if (caretLine_ + 1 >= GetLinesCount()) return true;
      ++caretLine_;
      caretColumn_ = std::min(caretColumn_, lineLength(caretLine_));
      return moved();
    case KC_LEFT:
      if (caretColumn_ == 0) return true;
      --caretColumn_;
      if (modifier == KC_LCONTROL) MoveWordLeft();
      return moved();
    case KC_RIGHT:
      if (caretColumn_ >= lineLength(caretLine_)) return true;
      ++caretColumn_;
      if (modifier == KC_LCONTROL) MoveWordRight();
      return moved();
    case KC_DELETE:
      return KeyDelete();
    default:
      return false;
  }
}

bool MultilineEditBoxWidget::OnKeyUp(int32_t key) {
  if (key != KC_LSHIFT && key != KC_RSHIFT) return false;
  shiftSelecting_ = false;
  return true;
}

// ---- Pointer and focus --------------------------------------------------------

float MultilineEditBoxWidget::LineAdvance() const {
  return static_cast<float>(textSpacing_[1] + (renderFont_ ? renderFont_->LineHeight() : 0));
}

int32_t MultilineEditBoxWidget::Width(const std::u16string& line, int32_t count) const {
  if (count == 0 || line.empty()) return 0;
  return TextWidth(line.c_str(), count < 0 ? static_cast<int32_t>(line.size()) : count, 1.0f);
}

void MultilineEditBoxWidget::MoveCaretTo(float x, float y) {
  const float advance = LineAdvance();
  if (advance <= 0.0f) return;
  const float row = std::trunc((y - GetScreenPos()[1]) / advance);
  if (row < 0.0f || row >= static_cast<float>(GetLinesCount())) return;
  caretLine_ = static_cast<int32_t>(row);
  const std::u16string& line = CaretLine();
  const float within = x - GetScreenPos()[0];
  int32_t column = 0;
  for (int32_t count = 1; count <= static_cast<int32_t>(line.size()); ++count) {
    if (static_cast<float>(Width(line, count)) > within) break;
    column = count;
  }
  caretColumn_ = column;
}

bool MultilineEditBoxWidget::OnMouseButtonDown(const WidgetEventMouseButtonDown& event) {
  if (!renderFont_) return false;
  const float advance = LineAdvance();
  const float row =
      advance > 0.0f ? std::trunc((static_cast<float>(event.y) - GetScreenPos()[1]) / advance) : -1;
  if (row < 0.0f || row >= static_cast<float>(GetLinesCount())) return false;
  MoveCaretTo(static_cast<float>(event.x), static_cast<float>(event.y));
  Collapse();
  mouseSelecting_ = true;
  return true;
}

bool MultilineEditBoxWidget::OnMouseMove(const WidgetEventMouseMove& event) {
  if (!mouseSelecting_ || !renderFont_) return false;
  MoveCaretTo(static_cast<float>(event.x), static_cast<float>(event.y));
  return true;
}

bool MultilineEditBoxWidget::OnMouseButtonUp(const WidgetEventMouseButtonUp&) {
  mouseSelecting_ = false;
  return false;
}

bool MultilineEditBoxWidget::OnController(const WidgetEventController& event) {
  if ((GetFlags() & DISABLED) != 0) return false;
  const WidgetManager* const manager = GetManager();
  return manager != nullptr && manager->GetFocus() == this && event.control >= 3 &&
         event.control <= 6;
}

bool MultilineEditBoxWidget::OnFocus(const WidgetEventFocus&) {
  if (WidgetManager* const manager = GetManager()) manager->SetKeyboardListener(this);
  return true;
}

bool MultilineEditBoxWidget::OnFocusLost(const WidgetEventFocusLost&) {
  if (WidgetManager* const manager = GetManager()) manager->SetKeyboardListener(nullptr);
  return true;
}

// ---- Loading and drawing ------------------------------------------------------

void MultilineEditBoxWidget::LoadProperties(const BaseContainer& source) {
  Widget::LoadProperties(source);
  WidgetLock lock(GetManager());
  if (source.GetBool("exact text", false)) SetFlags(NOWRAP, true);
  SetRenderFont(nullptr);
  // The style is resolved with a "font" value too: without it the box
  // would never draw.
  WidgetStyle* const style = StyleOf(source);
  styleRef_ = CountedRef<WidgetStyle>::Share(style);
  LoadFontFace(source, style);
  Update();
  LoadOffsets(source);
  SetTextExact(source.GetString("text", ""));
  SetLineCount(source.GetInt("lines", 5));
  limitVisible_ = source.GetBool("limit visible", false);
}

void MultilineEditBoxWidget::DrawSelection(WidgetDrawContext& draw, float advance) {
  IWidgetRenderInterface* const renderInterface = draw.renderInterface;
  WidgetClass* const widgetClass = GetWidgetClass();
  if (renderInterface == nullptr || widgetClass == nullptr ||
      !widgetClass->IsKindOf(&StyledWidgetClass::kTypeInfo)) {
    return;
  }
  const auto& styled = *static_cast<StyledWidgetClass*>(widgetClass);
  const WidgetManager* const manager = GetManager();
  const bool focused = manager != nullptr && manager->GetFocus() == this;
  const int32_t image = styleRef_->GetItemImage(styled.FindState(focused ? "Focus" : "Normal"),
                                                styled.FindItem("Highlight"));
  draw.ResetAll();
  renderInterface->BeginDraw();
  renderInterface->SetQuadState(true, true, 1);
  draw.BindImageSet(styleRef_->GetImageSet(), GetFlags());
  const Position start = SelectionStart();
  const Position end = SelectionEnd();
  const auto [screenX, screenY] = GetScreenPos();
  for (int32_t line = start.line; line <= end.line && line < GetLinesCount(); ++line) {
    const std::u16string& text = lines_[static_cast<size_t>(line)];
    const int32_t length = static_cast<int32_t>(text.size());
    const int32_t from = line == start.line ? std::min(start.column, length) : 0;
    const int32_t to = line == end.line ? std::min(end.column, length) : length;
    if (from == to) continue;
    const auto left = static_cast<float>(Width(text, from));
    const WidgetRect rect{screenX + left, static_cast<float>(line) * advance + screenY,
                          static_cast<float>(Width(text, to)) - left, advance};
    draw.DrawImageTiled(rect, image, 0xFFFFFFFFu);
  }
  draw.Flush();
}

void MultilineEditBoxWidget::Draw(void* context) {
  auto* const draw = static_cast<WidgetDrawContext*>(context);
  if (draw == nullptr || !renderFont_ || !styleRef_) return;
  IRenderFont& font = *renderFont_;
  const auto [screenX, screenY] = GetScreenPos();
  const float screenH = GetScreenSize()[1];
  const float advance = LineAdvance();
  bool begun = false;
  const auto begin = [&]() { return begun || (begun = BeginBatch(*draw)); };
  float y = screenY + static_cast<float>(textOffset_[1]);
  for (size_t line = 0; line < lines_.size() && y < screenY + screenH; ++line, y += advance) {
    const std::u16string& text = lines_[line];
    if (text.empty() || !begin()) continue;
    font.RenderText(draw->target, std::trunc(screenX + static_cast<float>(textOffset_[0])),
                    std::trunc(y), text.c_str(), static_cast<int32_t>(text.size()), draw->color, 0,
                    1.0f, 1.0f);
  }
  const WidgetManager* const manager = GetManager();
  if (manager != nullptr && manager->GetFocus() == this && caretLine_ >= 0 &&
      caretLine_ < GetLinesCount() && begin()) {
    const std::u16string& line = lines_[static_cast<size_t>(caretLine_)];
    int32_t size[2] = {0, 0};
    font.GetTextSize(line.c_str(), -1, size, 1.0f);
    const float caretY = static_cast<float>(caretLine_) * advance +
                         std::max((advance - static_cast<float>(size[1])) / 2.0f, 0.0f) + screenY;
    const uint32_t alpha = ((GetColor() >> 24) * (draw->color >> 24) + 255) >> 8;
    font.RenderText8(draw->target,
                     std::trunc(screenX) + static_cast<float>(Width(line, caretColumn_)), caretY,
                     "_", 1, (GetColor() & 0x00FFFFFFu) | alpha << 24, 0, 1.0f, 1.0f);
  }
  if (begun) font.EndText(draw->target);
  if ((GetFlags() & DISABLED) == 0 && HasSelection()) DrawSelection(*draw, advance);
  if (draw->renderInterface != nullptr) draw->renderInterface->BeginDraw();
}

}  // namespace zrn
