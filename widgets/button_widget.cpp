/*
 * Draws a framed button with a caption and turns mouse and controller input into click events. The
 * switch type decides the path: with the mouse, a normal button clicks on release, while the other
 * types click on the press and change state_ through Switch. GetState reads state_ for those types
 * and the pointer for a normal button. Draw picks the frame from the same sources and then lays
 * the caption over it. A disabled button sends no clicks.
 */
#include "widgets/button_widget.h"

#include <cmath>

#include "src/system/containers/base_container.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_render_interface.h"

namespace zrn {

const TypeInfo ButtonWidget::kTypeInfo{"ButtonWidget"};

const TypeInfo* ButtonWidget::GetClassType() const {
  return &ButtonWidgetClass::kTypeInfo;
}

int32_t ButtonWidget::FontPixelHeight() const {
  // A screen height of 40 at proportion 0.5 gives 20; fractions are cut off.
  return static_cast<int32_t>(GetScreenSize()[1] * textProportion_);
}

void ButtonWidget::SetText(const char* text) {
  WidgetLock lock(GetManager());
  text_ = LocalizeText(text);
}

void ButtonWidget::SetTextProportion(float proportion) {
  WidgetLock lock(GetManager());
  textProportion_ = proportion;
  OnUpdate();
}

// Sets the state without sending a click, and answers the state from before the call.
bool ButtonWidget::SetState(bool state) {
  const bool previous = state_;
  state_ = state;
  return previous;
}

bool ButtonWidget::HeldUnderPointer() const {
  const WidgetManager* const manager = GetManager();
  // Both tests are needed: a press dragged off the button no longer counts as held, nor does
  // hovering without a press.
  return manager != nullptr && manager->GetPressed(0) == this &&
         manager->GetWidgetUnderCursor() == this;
}

bool ButtonWidget::GetState() const {
  return switchType_ == kButtonNormal ? HeldUnderPointer() : state_;
}

void ButtonWidget::LoadProperties(const BaseContainer& source) {
  UIWidget::LoadProperties(source);
  WidgetLock lock(GetManager());
  // Without a text the present caption stays, while the properties below fall back to their
  // defaults. SetText takes its own WidgetLock inside this one, so the lock has to allow nesting.
  if (const char* text = source.GetString("text", nullptr); text != nullptr) SetText(text);
  switchType_ = source.GetInt("switch", kButtonNormal);
  textHAlign_ = source.GetInt("text_halign", kButtonTextCenter);
  textVAlign_ = source.GetInt("text_valign", kButtonTextCenter);
  textOffset_ = source.GetVector2("text_offset", {0.0f, 0.0f});
  textProportion_ = source.GetFloat("text_proportion", 1.0f);
}

// ---- Input --------------------------------------------------------------------------

void ButtonWidget::Switch() {
  // A once button goes on and stays on however often it is clicked; a normal one matches neither
  // test and keeps its state.
  if (switchType_ == kButtonOnce) state_ = true;
  if (switchType_ == kButtonToggle) state_ = !state_;
}

bool ButtonWidget::OnMouseButtonDown(const WidgetEventMouseButtonDown& event) {
  if ((GetFlags() & DISABLED) != 0 || switchType_ == kButtonNormal) return false;
  // Only button 0 switches, but any button sends the click, after the switch so that a listener
  // reads the new state.
  if (event.button == 0) Switch();
  SendEvent(WidgetEventClick(this, event.button, event.x, event.y));
  return false;
}

bool ButtonWidget::OnMouseButtonUp(const WidgetEventMouseButtonUp& event) {
  if ((GetFlags() & DISABLED) != 0 || switchType_ != kButtonNormal) return false;
  const WidgetManager* const manager = GetManager();
  // The press must have begun on this widget with the same mouse button; a release after a press
  // elsewhere is no click.
  if (manager != nullptr && manager->GetPressed(event.button) == this) {
    SendEvent(WidgetEventClick(this, event.button, event.x, event.y));
  }
  return false;
}

bool ButtonWidget::OnController(const WidgetEventController& event) {
  if ((GetFlags() & DISABLED) == 0 && event.control == 1 && event.value == 1) {
    // Does nothing for a normal button, which still sends its click here.
    Switch();
    SendEvent(WidgetEventClick(this, 0, event.x, event.y));
  }
  return UIWidget::OnController(event);
}

// ---- Drawing ------------------------------------------------------------------------

void ButtonWidget::Draw(void* context) {
  auto* const draw = static_cast<WidgetDrawContext*>(context);
  if (draw == nullptr || GetStyle() == nullptr) return;
  const WidgetRect rect = PixelRect(GetRect());
  BeginStyleDraw(*draw);
  const bool disabled = (GetFlags() & DISABLED) != 0;
  // Being held does not make a once button look pushed; only state_ does.
  const bool pushed = !disabled && (state_ || (switchType_ != kButtonOnce && HeldUnderPointer()));
  const char* const state = disabled ? "Disabled" : (pushed ? "Pushed" : "Normal");
  DrawStyleFrame(*draw, rect, StateNumber(state), draw->color, kPlainFrame);
  DrawFocusOverlay(*draw, rect, StateNumber("Focus"), kPlainFrame);
  if (!disabled && !pushed) DrawHoverOverlay(*draw, rect, kPlainFrame);
  // Flushed before the caption, so that the frame lies under the text.
  draw->Flush();
  DrawCaption(*draw, pushed);
}

void ButtonWidget::DrawCaption(WidgetDrawContext& draw, bool pushed) {
  IRenderFont* const font = GetSizedFont();
  if (text_.empty() || font == nullptr) return;
  int32_t size[2] = {0, 0};
  font->GetTextSize(text_.c_str(), -1, size, 1.0f);
  const auto tw = static_cast<float>(size[0]);
  const auto th = static_cast<float>(size[1]);
  const auto [screenX, screenY] = GetScreenPos();
  const auto [screenW, screenH] = GetScreenSize();
  const float left = std::trunc(screenX);
  const float top = std::trunc(screenY);
  float x = left + textOffset_[0];
  // The offset moves left and centred text to the right but pulls right-aligned text inwards. With
  // left 10, width 100, text width 40 and offset 5, x is 15 for left, 45 for centre and 65 for
  // right.
  if (textHAlign_ == kButtonTextCenter) x = left + (screenW - tw) * 0.5f + textOffset_[0];
  if (textHAlign_ == kButtonTextRight) x = left + screenW - tw - textOffset_[0];
  float y = top + textOffset_[1];
  if (textVAlign_ == kButtonTextCenter) y = top + (screenH - th) * 0.5f + textOffset_[1];
  if (textVAlign_ == kButtonTextBottom) y = top + screenH - th - textOffset_[1];
  // Whole pixels first, so the pushed shift below is exactly one pixel each way.
  x = std::trunc(x);
  y = std::trunc(y);
  if (pushed) {
    x += 1.0f;
    y += 1.0f;
  }
  const WidgetRect clip =
      draw.renderInterface != nullptr ? draw.renderInterface->ClipRect() : draw.clip;
  // EndText is reached only after a BeginText that answered true.
  if (!BeginText(draw, clip)) return;
  // The top byte of draw.color is its alpha, which fades the caption along with the widget.
  font->RenderText(draw.target, x, y, text_.c_str(), static_cast<int32_t>(text_.size()),
                   ScaleAlpha(CurrentTextColor(), draw.color >> 24), 0, 1.0f, 1.0f);
  font->EndText(draw.target);
}

}  // namespace zrn
