/*
 * Keeps a list of texts and an index into it, and turns pointer and controller input into steps of
 * that index. A press records the part under the pointer; a release over the same part sends a
 * click event, and OnClick reads the recorded part to choose the direction, sends the change and
 * clears the part. The controller skips the pointer steps by writing the part itself before it
 * sends the same click. Draw compares the recorded part with the hovered one to show an arrow
 * pushed in, so the handlers and Draw share pressedPart_ and hoverPart_.
 */
#include "widgets/combo_box_widget.h"

#include <cmath>
#include <string_view>

#include "src/system/containers/base_container.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_render_interface.h"

namespace zrn {

const TypeInfo XComboBoxWidget::kTypeInfo{"XComboBoxWidget"};

const TypeInfo* XComboBoxWidget::GetClassType() const {
  return &XComboBoxWidgetClass::kTypeInfo;
}

// ---- Items -------------------------------------------------------------------------------

int32_t XComboBoxWidget::AddItem(const char* text) {
  WidgetLock lock(GetManager());
  if (items_.size() >= kMaxItems) return -1;
  items_.push_back(LocalizeText(text));
  return static_cast<int32_t>(items_.size()) - 1;
}

void XComboBoxWidget::SetItem(int32_t index, const char* text) {
  WidgetLock lock(GetManager());
  if (ValidIndex(index)) items_[static_cast<size_t>(index)] = LocalizeText(text);
}

void XComboBoxWidget::RemoveItem(int32_t index) {
  WidgetLock lock(GetManager());
  // Only the list shrinks, the current index stays: with item 2 current, removing item 1 makes the
  // former item 3 current.
  if (ValidIndex(index)) items_.erase(items_.begin() + index);
}

void XComboBoxWidget::LoadProperties(const BaseContainer& source) {
  UIWidget::LoadProperties(source);
  WidgetLock lock(GetManager());
  const char* const text = source.GetString("items", nullptr);
  if (text == nullptr) return;
  // Every run before a ";" is an item, empty ones too; the run after the
  // last ";" only when it is not empty.
  std::string_view rest(text);
  for (size_t separator = rest.find(';'); separator != std::string_view::npos;
       separator = rest.find(';')) {
    // The piece is copied into a string because a view into the middle of the list has no
    // terminator of its own and AddItem takes a C string.
    AddItem(std::string(rest.substr(0, separator)).c_str());
    rest.remove_prefix(separator + 1);
  }
  if (!rest.empty()) AddItem(std::string(rest).c_str());
}

// ---- Input ------------------------------------------------------------------------------

int32_t XComboBoxWidget::HitPart(int32_t x) const {
  const StyledWidgetClass* const styled = StyledClass();
  if (GetStyle() == nullptr || styled == nullptr) return kMiddle;
  // The arrows' widths are those of the second state's images.
  constexpr int32_t kArrowState = 1;
  // Only x counts, measured from the widget's floored left edge. Both comparisons are strict: with
  // a width of 200 and arrows 16 wide, 0 to 15 is the left arrow, 16 to 184 the middle, and 185
  // and up the right arrow.
  const float lx = static_cast<float>(x) - std::floor(GetScreenPos()[0]);
  if (lx < ItemSize(kArrowState, styled->FindItem("ArrowLeft"))[0]) return kLeftArrow;
  if (lx > PixelRect(GetRect()).w - ItemSize(kArrowState, styled->FindItem("ArrowRight"))[0]) {
    return kRightArrow;
  }
  return kMiddle;
}

bool XComboBoxWidget::TookPress(int32_t button) const {
  const WidgetManager* const manager = GetManager();
  return manager != nullptr && manager->GetPressed(button) == this;
}

bool XComboBoxWidget::OnMouseButtonDown(const WidgetEventMouseButtonDown& event) {
  if ((GetFlags() & DISABLED) != 0) return false;
  // The hovered part starts equal to the pressed one, so the arrow shows as pushed before the
  // pointer moves.
  pressedPart_ = hoverPart_ = HitPart(event.x);
  return false;
}

bool XComboBoxWidget::OnMouseMove(const WidgetEventMouseMove& event) {
  // While the left button is held, the arrow springs back when the pointer slides off it and sinks
  // again when the pointer returns.
  hoverPart_ = kMiddle;
  if (TookPress(0) && HitPart(event.x) == pressedPart_) hoverPart_ = pressedPart_;
  return false;
}

bool XComboBoxWidget::OnMouseButtonUp(const WidgetEventMouseButtonUp& event) {
  if ((GetFlags() & DISABLED) != 0) return false;
  // The manager must still name this widget as the one pressed, so a release whose press began
  // elsewhere makes no click.
  if (TookPress(event.button) && HitPart(event.x) == pressedPart_) {
    SendEvent(WidgetEventClick(this, event.button, event.x, event.y));
  }
  return false;
}

bool XComboBoxWidget::OnClick(const WidgetEventClick& /*event*/) {
  // The ends wrap: of 3 items, left from 0 gives 2 and right from 2 gives 0. A click on the middle
  // keeps the index but still sends the change; an empty list sends none.
  if (!items_.empty()) {
    const auto count = static_cast<int32_t>(items_.size());
    if (pressedPart_ == kLeftArrow) currentItem_ = currentItem_ <= 0 ? count - 1 : currentItem_ - 1;
    if (pressedPart_ == kRightArrow)
      currentItem_ = currentItem_ >= count - 1 ? 0 : currentItem_ + 1;
    WidgetEventChange change(this);
    change.finished = true;
    SendEvent(change);
  }
  pressedPart_ = kMiddle;
  return false;
}

bool XComboBoxWidget::OnController(const WidgetEventController& event) {
  if ((GetFlags() & DISABLED) != 0 || event.value != 1 ||
      (event.control != 3 && event.control != 4)) {
    return UIWidget::OnController(event);
  }
  const int32_t part = event.control == 3 ? kLeftArrow : kRightArrow;
  hoverPart_ = pressedPart_ = part;
  SendEvent(WidgetEventClick(this, 0, event.x, event.y));
  // OnClick has reset pressedPart_ to the middle by now, so the part is written again; together
  // with controllerPressed_ it lets the next Draw show the arrow pushed.
  hoverPart_ = pressedPart_ = part;
  controllerPressed_ = true;
  return true;
}

// ---- Drawing ----------------------------------------------------------------------------

void XComboBoxWidget::DrawArrows(WidgetDrawContext& draw, const WidgetRect& rect, int32_t state,
                                 uint32_t color, float pressedOffset, int32_t pressed) const {
  const StyledWidgetClass* const styled = StyledClass();
  WidgetStyle* const style = GetStyle();
  if (styled == nullptr || style == nullptr || state < 0) return;
  const int32_t left = styled->FindItem("ArrowLeft");
  const int32_t right = styled->FindItem("ArrowRight");
  const auto [leftW, leftH] = ItemSize(state, left);
  const auto [rightW, rightH] = ItemSize(state, right);
  const float leftOffset = pressed == kLeftArrow ? pressedOffset : 0.0f;
  const float rightOffset = pressed == kRightArrow ? pressedOffset : 0.0f;
  draw.DrawImageNatural(rect.x + leftOffset, rect.y + (rect.h - leftH) * 0.5f + leftOffset,
                        style->GetItemImage(state, left), color);
  draw.DrawImageNatural(rect.x + rect.w - rightW + rightOffset,
                        rect.y + (rect.h - rightH) * 0.5f + rightOffset,
                        style->GetItemImage(state, right), color);
}

void XComboBoxWidget::Draw(void* context) {
  auto* const draw = static_cast<WidgetDrawContext*>(context);
  if (draw == nullptr || GetStyle() == nullptr) return;
  const WidgetRect rect = PixelRect(GetRect());
  BeginStyleDraw(*draw);
  const bool disabled = (GetFlags() & DISABLED) != 0;
  const int32_t state = StateNumber(disabled ? "Disabled" : "Normal");
  DrawStyleFrame(*draw, rect, state, draw->color, kPlainFrame);
  const bool pointerPress = TookPress(0) && pressedPart_ != kMiddle && pressedPart_ == hoverPart_;
  const int32_t pressed = controllerPressed_ || pointerPress ? pressedPart_ : kMiddle;
  // Cleared by the draw that uses it, so a controller press shows for one draw.
  controllerPressed_ = false;
  DrawArrows(*draw, rect, state, draw->color, 1.0f, pressed);
  const WidgetManager* const manager = GetManager();
  if (manager != nullptr) {
    if (const auto focus = static_cast<uint32_t>(manager->FocusHighlight(*this)); focus != 0) {
      // Scales the draw alpha by the highlight and keeps the colour bits. Adding 255 before the
      // shift lets full times full stay full: (255 * 255 + 255) >> 8 is 255, and a highlight of
      // 128 at alpha 255 gives 128.
      const uint32_t color =
          (draw->color & 0x00FFFFFFu) | (((focus * (draw->color >> 24) + 255) >> 8) & 0xFFu) << 24;
      DrawStyleFrame(*draw, rect, StateNumber("Focus"), color, kPlainFrame);
      DrawArrows(*draw, rect, StateNumber("Focus"), color, 1.0f, pressed);
    }
    const auto hover = static_cast<uint32_t>(manager->HoverHighlight(*this) * 255.0f);
    if (hover != 0 && !disabled) {
      // A style without a Highlight state of its own lends its Focus images to the hover.
      const int32_t lit = StateNumber(StyleDefines("Highlight") ? "Highlight" : "Focus");
      const uint32_t color =
          (draw->color & 0x00FFFFFFu) | (((hover * (draw->color >> 24) + 255) >> 8) & 0xFFu) << 24;
      DrawStyleFrame(*draw, rect, lit, color, kPlainFrame);
      DrawArrows(*draw, rect, lit, color, 1.0f, pressed);
    }
  }
  draw->Flush();
  IRenderFont* const font = GetSizedFont();
  if (!ValidIndex(currentItem_) || font == nullptr) return;
  const std::u16string& text = items_[static_cast<size_t>(currentItem_)];
  int32_t size[2] = {0, 0};
  font->GetTextSize(text.c_str(), -1, size, 1.0f);
  const auto [screenX, screenY] = GetScreenPos();
  const auto [screenW, screenH] = GetScreenSize();
  const float x = std::trunc((screenW - static_cast<float>(size[0])) * 0.5f + screenX);
  const float y = std::trunc((screenH - static_cast<float>(size[1])) * 0.5f + screenY);
  if (!BeginText(*draw, GetRect())) return;
  font->RenderText(draw->target, x, y, text.c_str(), static_cast<int32_t>(text.size()),
                   CurrentTextColor(), 0, 1.0f, 1.0f);
  font->EndText(draw->target);
}

}  // namespace zrn
