/*
 * Holds one line of UTF-16 text with a caret index and edits it from the keyboard. OnFocus makes
 * the box the manager's keyboard listener and OnFocusLost gives that up; between them OnChar
 * inserts, OnKeyDown moves and deletes, and edits are reported through SendChange. The optional
 * hint lives in text_ itself, so ShowDefault and OnFocus swap words and colour together. Draw also
 * leaves behind textLeft_, which the mouse handler needs to turn a pointer position into a caret
 * index.
 */
#include "widgets/edit_box_widget.h"

#include <algorithm>
#include <cmath>

#include "src/system/containers/base_container.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_render_interface.h"

namespace zrn {

const TypeInfo EditBoxWidget::kTypeInfo{"EditBoxWidget"};

EditBoxWidget::~EditBoxWidget() {
  // The manager must not keep a listener that is gone. In a destructor the call resolves to this
  // class's own OnDetach.
  OnDetach();
}

const TypeInfo* EditBoxWidget::GetClassType() const {
  return &EditBoxWidgetClass::kTypeInfo;
}

WidgetRect EditBoxWidget::GetRect() const {
  WidgetRect rect = UIWidget::GetRect();
  rect.w = std::max(rect.w, 0.0f);
  rect.h = std::max(rect.h, 0.0f);
  return rect;
}

void EditBoxWidget::OnDetach() {
  if (WidgetManager* const manager = GetManager();
      manager != nullptr && manager->GetKeyboardListener() == this) {
    manager->SetKeyboardListener(nullptr);
  }
}

bool EditBoxWidget::Focused() const {
  const WidgetManager* const manager = GetManager();
  return manager != nullptr && manager->GetFocus() == this;
}

bool EditBoxWidget::SendChange(bool finished) {
  WidgetEventChange change(this);
  // Edits send false and Return sends true, so a handler can tell typing from an accepted text.
  change.finished = finished;
  return SendEvent(change);
}

// ---- Text ------------------------------------------------------------------------

void EditBoxWidget::ShowDefault() {
  SetTextColor(defaultTextColor_);
  text_ = defaultText_;
  showingDefault_ = true;
  caret_ = 0;
}

const std::u16string& EditBoxWidget::SetText(const char* text) {
  WidgetLock lock(GetManager());
  // With the focus an empty text stays empty, so that the hint does not appear under the user's
  // caret.
  if (useDefaultText_ && (text == nullptr || *text == '\0') && !Focused()) {
    ShowDefault();
  } else {
    text_ = LocalizeText(text);
    caret_ = static_cast<uint32_t>(text_.size());
  }
  return text_;
}

void EditBoxWidget::SetTextWide(const std::u16string& text) {
  WidgetLock lock(GetManager());
  if (useDefaultText_ && text.empty() && !Focused()) {
    ShowDefault();
    return;
  }
  // Unlike SetText, this takes the text as it is, without localising it, and cuts it at the limit.
  text_ = text.substr(0, kUIWidgetTextMaxUnits);
  caret_ = static_cast<uint32_t>(text_.size());
}

std::u16string EditBoxWidget::GetText() const {
  return useDefaultText_ && showingDefault_ ? std::u16string() : text_;
}

void EditBoxWidget::LoadProperties(const BaseContainer& source) {
  UIWidget::LoadProperties(source);
  WidgetLock lock(GetManager());
  useDefaultText_ = source.GetBool("Use default text", false);
  // Both colours are taken before the text is set: an empty layout text
  // shows the hint at once, which would otherwise keep a colour of 0 as
  // the one the user types in.
  if (useDefaultText_) {
    savedTextColor_ = GetTextColor();
    defaultTextColor_ =
        PackAttributeColor(source.GetColor("Default text color", {1.0f, 1.0f, 1.0f, 1.0f}));
  }
  SetText(source.GetString("text", ""));
  if (useDefaultText_) {
    // Read back from text_ after SetText, so a layout text becomes the hint in its localised form.
    defaultText_ = text_;
    SetTextColor(defaultTextColor_);
  }
  limitVisible_ = source.GetBool("limit visible", false);
}

// ---- Focus and pointer -------------------------------------------------------------

bool EditBoxWidget::OnFocus(const WidgetEventFocus& /*event*/) {
  if (useDefaultText_ && showingDefault_) {
    // The hint's words go before the first key arrives, or typing would be inserted into them.
    text_.clear();
    caret_ = 0;
    SetTextColor(savedTextColor_);
  }
  if (WidgetManager* const manager = GetManager()) manager->SetKeyboardListener(this);
  return true;
}

bool EditBoxWidget::OnFocusLost(const WidgetEventFocusLost& /*event*/) {
  if (useDefaultText_ && text_.empty()) {
    ShowDefault();
  } else {
    showingDefault_ = false;
  }
  OnDetach();
  return true;
}

int32_t EditBoxWidget::Width(size_t count) const {
  IRenderFont* const font = GetSizedFont();
  if (font == nullptr || count == 0) return 0;
  int32_t size[2] = {0, 0};
  font->GetTextSize(text_.c_str(), static_cast<int32_t>(std::min(count, text_.size())), size, 1.0f);
  return size[0];
}

bool EditBoxWidget::OnMouseButtonDown(const WidgetEventMouseButtonDown& event) {
  if (event.button != 0) return false;
  const auto d = static_cast<int32_t>(static_cast<float>(event.x) - GetScreenPos()[0]) - textLeft_;
  const size_t length = text_.size();
  if (Width(length) < d) {
    caret_ = static_cast<uint32_t>(length);
    return true;
  }
  // The caret goes before the character under the pointer. With four characters each 10 wide, d =
  // 25 is first below Width(3) and gives 2; d = 35 is below none of the first three widths and
  // keeps the preset 3; d = 45 lies past the text and has already given 4 above.
  caret_ = length == 0 ? 0 : static_cast<uint32_t>(length - 1);
  for (size_t i = 1; i < length; ++i) {
    if (d < Width(i)) {
      caret_ = static_cast<uint32_t>(i - 1);
      break;
    }
  }
  return true;
}

bool EditBoxWidget::OnController(const WidgetEventController& event) {
  if ((GetFlags() & DISABLED) != 0 || event.value != 1) return false;
  // Control 1 asks the input device for its text-entry prompt; the server
  // has none, so the request ends here.
  return event.control == 3 || event.control == 4;
}

// ---- Keyboard ----------------------------------------------------------------------

bool EditBoxWidget::OnChar(int32_t character) {
  if (character < 32) return false;
  WidgetLock lock(GetManager());
  WidgetEventKeyPress press(this);
  press.character = character;
  // A handler that takes the key press keeps the character out of the text.
  if (SendEvent(press)) return true;
  if (text_.size() >= kUIWidgetTextMaxUnits) return true;
  if (IRenderFont* font = GetSizedFont(); limitVisible_ && font != nullptr) {
    // One line height stands in for the width of the next character: in a box 100 wide with a line
    // height of 16, text 83 wide takes another character and text 84 wide does not.
    if (static_cast<float>(Width(text_.size()) + font->LineHeight()) >= GetScreenSize()[0]) {
      return true;
    }
  }
  caret_ = std::min<uint32_t>(caret_, static_cast<uint32_t>(text_.size()));
  text_.insert(text_.begin() + caret_, static_cast<char16_t>(character));
  ++caret_;
  SendChange(false);
  return true;
}

bool EditBoxWidget::RemoveAt(uint32_t index) {
  if (index >= text_.size()) return false;
  text_.erase(index, 1);
  return true;
}

// Walks left until a character other than a space differs in kind from the one before it.
// OnKeyDown has already moved the caret one left, so with the space not a word character, "one
// two" goes from 7 to 6 there and to 4 here, the start of "two". At n = 1, p copies c, so the walk
// runs on to 0.
void EditBoxWidget::WordLeft() {
  uint32_t n = caret_;
  while (n > 0) {
    const char16_t c = text_[n];
    const char16_t p = n == 1 ? c : text_[n - 1];
    if (c != u' ' && IsWordCharacter(c) != IsWordCharacter(p)) break;
    --n;
  }
  caret_ = n;
}

// Stops in front of a character other than a space that differs in kind from its left neighbour:
// in "one two" the caret goes from 0 to 1 in OnKeyDown and to 4 here. At the last character d
// copies c, and the walk ends at the text's length.
void EditBoxWidget::WordRight() {
  const auto length = static_cast<uint32_t>(text_.size());
  uint32_t i = caret_;
  while (i < length) {
    const char16_t c = text_[i];
    const char16_t d = i + 1 == length ? c : text_[i + 1];
    ++i;
    if (d != u' ' && IsWordCharacter(c) != IsWordCharacter(d)) break;
  }
  caret_ = i;
}

bool EditBoxWidget::OnKeyDown(int32_t key, int32_t modifier) {
  WidgetLock lock(GetManager());
  const auto length = static_cast<uint32_t>(text_.size());
  caret_ = std::min(caret_, length);
  switch (key) {
    case KC_BACK:
      if (caret_ == 0) return true;
      --caret_;
      RemoveAt(caret_);
      // The answer is the change handler's, so an erasing key counts as handled only when a
      // handler took the change; at the start of the text it counts as handled without an event.
      return SendChange(false);
    case KC_RETURN:
      return SendChange(true);
    case KC_HOME:
      caret_ = 0;
      return true;
    case KC_END:
      caret_ = length;
      return true;
    case KC_LEFT:
      if (caret_ > 0) --caret_;
      if (modifier == KC_LCONTROL) WordLeft();
      return true;
    case KC_RIGHT:
      if (caret_ < length) ++caret_;
      if (modifier == KC_LCONTROL) WordRight();
      return true;
    case KC_DELETE:
      return RemoveAt(caret_) ? SendChange(false) : true;
    default:
      return false;
  }
}

// ---- Drawing -------------------------------------------------------------------------

void EditBoxWidget::Draw(void* context) {
  auto* const draw = static_cast<WidgetDrawContext*>(context);
  if (draw == nullptr || GetStyle() == nullptr) return;
  const WidgetRect rect = PixelRect(GetRect());
  BeginStyleDraw(*draw);
  const int32_t state = StateNumber((GetFlags() & DISABLED) != 0 ? "Disabled" : "Normal");
  DrawStyleFrame(*draw, rect, state, draw->color, kPlainFrame);
  DrawFocusOverlay(*draw, rect, StateNumber("Focus"), kPlainFrame);
  draw->Flush();
  const StyledWidgetClass* const styled = StyledClass();
  const float leftWidth = styled != nullptr ? ItemSize(state, styled->FindItem("Left"))[0] : 0.0f;
  // Stored before the early return below, so that a click on an empty box also has the current
  // inset.
  textLeft_ = static_cast<int32_t>(leftWidth);
  const bool focused = Focused();
  IRenderFont* const font = GetSizedFont();
  if ((!focused && text_.empty()) || font == nullptr) return;
  int32_t size[2] = {0, 0};
  font->GetTextSize(text_.c_str(), -1, size, 1.0f);
  const auto [screenX, screenY] = GetScreenPos();
  const float screenH = GetScreenSize()[1];
  const float x = std::trunc(leftWidth + screenX);
  // Text taller than the box starts at its top edge rather than above it.
  const float y =
      std::trunc(std::max((screenH - static_cast<float>(size[1])) * 0.5f, 0.0f) + screenY);
  const WidgetRect clip =
      draw->renderInterface != nullptr ? draw->renderInterface->ClipRect() : draw->clip;
  if (!BeginText(*draw, clip)) return;
  const uint32_t drawAlpha = draw->color >> 24;
  font->RenderText(draw->target, x, y, text_.c_str(), static_cast<int32_t>(text_.size()),
                   ScaleAlpha(CurrentTextColor(), drawAlpha), 0, 1.0f, 1.0f);
  if (focused) {
    font->RenderText8(draw->target, x + static_cast<float>(Width(caret_)), y, "_", 1,
                      ScaleAlpha(GetColor(), drawAlpha), 0, 1.0f, 1.0f);
  }
  font->EndText(draw->target);
}

}  // namespace zrn
