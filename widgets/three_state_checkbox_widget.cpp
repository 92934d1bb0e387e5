/*
 * Steps a check box through three states and draws the mark of the current one. Clicks and
 * controller presses both go through SetState, which stores the new state before it sends the
 * change event, so a handler that reads the box sees the new value. Draw leaves the box and the
 * text to the base class and lays the image of Mark or Cross over them.
 */
#include "widgets/three_state_checkbox_widget.h"

#include <cmath>

#include "widgets/widget_manager.h"
#include "widgets/widget_render_interface.h"

namespace zrn {

const TypeInfo ThreeStateCheckboxWidget::kTypeInfo{"ThreeStateCheckboxWidget"};
const TypeInfo ThreeStateCheckboxWidgetClass::kTypeInfo{"ThreeStateCheckboxWidgetClass"};

ThreeStateCheckboxWidgetClass::ThreeStateCheckboxWidgetClass(std::string name)
    : WidgetClassT(std::move(name)) {
  // The excluded state's image; the base's states keep their numbers.
  static constexpr const char* kStates[] = {"Normal",   "Mark",  "Highlight",
                                            "Disabled", "Cross", nullptr};
  DeclareStates(kStates);
}

const TypeInfo* ThreeStateCheckboxWidget::GetClassType() const {
  return &ThreeStateCheckboxWidgetClass::kTypeInfo;
}

bool ThreeStateCheckboxWidget::SetState(int32_t state) {
  if (state < 0 || state > 2) state = 0;
  if (state == state_) return false;
  state_ = state;
  WidgetEventChange change(this, 0, 0);
  change.finished = true;
  return SendEvent(change);
}

bool ThreeStateCheckboxWidget::OnClick(const WidgetEventClick& event) {
  if ((GetFlags() & DISABLED) != 0 || event.button != 0) return false;
  SetState((state_ + 1) % 3);
  // The click is answered as not taken even when it stepped the state, whereas OnController
  // answers true for its step. Whether a handler took the change event does not alter either
  // answer.
  return false;
}

bool ThreeStateCheckboxWidget::OnController(const WidgetEventController& event) {
  if ((GetFlags() & DISABLED) == 0 && event.control == 1 && event.value == 1) {
    SetState((state_ + 1) % 3);
    return true;
  }
  return UIWidget::OnController(event);
}

void ThreeStateCheckboxWidget::Draw(void* context) {
  // The box and the text as the two-state box draws them unmarked, then
  // the state's mark over the box.
  CheckBoxWidget::Draw(context);
  auto* const draw = static_cast<WidgetDrawContext*>(context);
  WidgetStyle* const style = GetStyle();
  const StyledWidgetClass* const styled = StyledClass();
  if (state_ == 0 || draw == nullptr || style == nullptr || styled == nullptr) return;
  const int32_t mark = StateNumber(state_ == 1 ? "Mark" : "Cross");
  if (mark < 0) return;
  const int32_t item = styled->FindItem("CheckBox");
  const auto [screenX, screenY] = GetScreenPos();
  const float screenH = GetScreenSize()[1];
  auto [boxW, boxH] = ItemSize(mark, item);
  WidgetRect box{std::floor(screenX), std::floor(screenY), boxW, boxH};
  // A mark 20 high in a widget 30 high moves down by 5 to sit in the middle; in a widget 16 high
  // it is drawn as a 16 by 16 square instead.
  if (screenH >= boxH) {
    box.y = std::floor(screenY) + (screenH - boxH) * 0.5f;
  } else {
    box.w = box.h = screenH;
  }
  BeginStyleDraw(*draw);
  draw->DrawImageSized(box.x, box.y, box.w, box.h, style->GetItemImage(mark, item), draw->color);
  draw->Flush();
}

}  // namespace zrn
