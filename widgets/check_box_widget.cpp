/*
 * Turns presses into flips of the mark and paints the box, the mark and the caption. A mouse press
 * raises a click event at once, without waiting for the release, and OnClick flips the mark; the
 * controller goes to SetChecked directly. Both routes pass through SetChecked, which compares,
 * stores and then reports, so a handler already reads the new value. Draw reads that value and the
 * manager's focus afresh on each call.
 */
#include "widgets/check_box_widget.h"

#include <algorithm>
#include <cmath>

#include "src/system/containers/base_container.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_render_interface.h"

namespace zrn {

const TypeInfo CheckBoxWidget::kTypeInfo{"CheckBoxWidget"};

const TypeInfo* CheckBoxWidget::GetClassType() const {
  return &CheckBoxWidgetClass::kTypeInfo;
}

void CheckBoxWidget::SetText(const char* text) {
  WidgetLock lock(GetManager());
  text_ = LocalizeText(text);
}

bool CheckBoxWidget::SetChecked(bool checked) {
  // An equal value sends nothing and answers false, the same answer as for a change that no
  // handler took.
  if (checked == checked_) return false;
  checked_ = checked;
  WidgetEventChange change(this);
  change.finished = true;
  return SendEvent(change);
}

void CheckBoxWidget::LoadProperties(const BaseContainer& source) {
  UIWidget::LoadProperties(source);
  if (const char* text = source.GetString("text", nullptr); text != nullptr) SetText(text);
}

bool CheckBoxWidget::OnMouseButtonDown(const WidgetEventMouseButtonDown& event) {
  if ((GetFlags() & DISABLED) == 0) {
    SendEvent(WidgetEventClick(this, event.button, event.x, event.y));
  }
  return false;
}

bool CheckBoxWidget::OnClick(const WidgetEventClick& event) {
  if ((GetFlags() & DISABLED) != 0 || event.button != 0) return false;
  SetChecked(!checked_);
  // SetChecked has already sent a change without a position; this second one carries the click's x
  // and y, so a click reports twice where the controller reports once.
  WidgetEventChange change(this, event.x, event.y);
  change.finished = true;
  SendEvent(change);
  return false;
}

bool CheckBoxWidget::OnController(const WidgetEventController& event) {
  if ((GetFlags() & DISABLED) == 0 && event.control == 1 && event.value == 1) {
    SetChecked(!checked_);
    return true;
  }
  return UIWidget::OnController(event);
}

void CheckBoxWidget::Draw(void* context) {
  auto* const draw = static_cast<WidgetDrawContext*>(context);
  WidgetStyle* const style = GetStyle();
  const StyledWidgetClass* const styled = StyledClass();
  if (draw == nullptr || style == nullptr || styled == nullptr) return;
  const auto [screenX, screenY] = GetScreenPos();
  const float screenH = GetScreenSize()[1];
  BeginStyleDraw(*draw);
  const WidgetManager* const manager = GetManager();
  const bool disabled = (GetFlags() & DISABLED) != 0;
  const bool focused = manager != nullptr && manager->GetFocus() == this;
  const int32_t state = StateNumber(disabled ? "Disabled" : (focused ? "Highlight" : "Normal"));
  const int32_t item = styled->FindItem("CheckBox");
  auto [boxW, boxH] = ItemSize(state, item);
  WidgetRect box{std::floor(screenX), std::floor(screenY), boxW, boxH};
  // A box that fits is centred: in a height of 20, one 16 high starts 2 below the top. One that
  // does not fit becomes a square of the widget's height, so in a height of 10 a 16 by 16 box is
  // drawn 10 by 10.
  if (screenH >= boxH) {
    box.y = std::floor(screenY) + (screenH - boxH) * 0.5f;
  } else {
    box.w = box.h = screenH;
  }
  if (state >= 0) {
    draw->DrawImageSized(box.x, box.y, box.w, box.h, style->GetItemImage(state, item), draw->color);
  }
  if (checked_) {
    const int32_t mark = StateNumber("Mark");
    if (mark >= 0) {
      draw->DrawImageSized(box.x, box.y, box.w, box.h, style->GetItemImage(mark, item),
                           draw->color);
    }
  }
  draw->Flush();
  IRenderFont* const font = GetSizedFont();
  if (text_.empty() || font == nullptr) return;
  int32_t size[2] = {0, 0};
  font->GetTextSize(text_.c_str(), -1, size, 1.0f);
  // Measured from box.w, so the caption moves left with a shrunken box.
  const float x = std::trunc(box.w + screenX + 4.0f);
  const float y =
      std::trunc(std::max(screenY + (screenH - static_cast<float>(size[1])) * 0.5f, screenY));
  if (!BeginText(*draw, GetRect())) return;
  font->RenderText(draw->target, x, y, text_.c_str(), static_cast<int32_t>(text_.size()),
                   CurrentTextColor(), 0, 1.0f, 1.0f);
  font->EndText(draw->target);
}

}  // namespace zrn
