/*
 * Draws the styled window and panel and lets the user drag or resize a window with the pointer. A
 * press decides between moving and resizing and captures the pointer; later moves apply the
 * difference from the last pointer position, so the press has to come first. The title height,
 * taken from the sized font in the update step, sets the grab zones, the split between title and
 * body frame and the vertical place of the text.
 */
#include "widgets/window_widgets.h"

#include <algorithm>
#include <cmath>

#include "src/system/containers/base_container.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_render_interface.h"

namespace zrn {

const TypeInfo WindowWidget::kTypeInfo{"WindowWidget"};
const TypeInfo PanelWidget::kTypeInfo{"PanelWidget"};

namespace {

WidgetRect ClampedSize(WidgetRect rect) {
  rect.w = std::max(rect.w, 0.0f);
  rect.h = std::max(rect.h, 0.0f);
  return rect;
}

constexpr uint32_t kAllExact = HEXACTPOS | VEXACTPOS | HEXACTSIZE | VEXACTSIZE;

}  // namespace

// ---- Window -----------------------------------------------------------------------------

const TypeInfo* WindowWidget::GetClassType() const {
  return &WindowWidgetClass::kTypeInfo;
}

WidgetRect WindowWidget::GetRect() const {
  return ClampedSize(UIWidget::GetRect());
}

void WindowWidget::OnUpdate() {
  // Without a font face the base update is skipped too, and the title bar keeps the height it had,
  // 30 at first.
  if (GetFontFace() == nullptr) return;
  UIWidget::OnUpdate();
  if (IRenderFont* font = GetSizedFont()) titleHeight_ = static_cast<float>(font->LineHeight());
}

void WindowWidget::LoadProperties(const BaseContainer& source) {
  UIWidget::LoadProperties(source);
  WidgetLock lock(GetManager());
  // A missing title keeps the present one, while a missing "title visible" hides the bar, although
  // a window that loads no properties shows it.
  if (const char* title = source.GetString("title", nullptr); title != nullptr) {
    title_ = LocalizeText(title);
  }
  titleVisible_ = source.GetBool("title visible", false);
}

bool WindowWidget::OnMouseButtonDown(const WidgetEventMouseButtonDown& event) {
  if ((GetFlags() & DISABLED) != 0) return false;
  if (event.button != 0) return moving_ || resizing_;
  const auto [screenX, screenY] = GetScreenPos();
  const auto [width, height] = GetScreenSize();
  const float dy = static_cast<float>(event.y) - screenY;
  const float dx = static_cast<float>(event.x) - screenX;
  moving_ = titleVisible_ && dy < titleHeight_;
  // The grip is a square of the title's height in the lower right corner: in a 200 x 100 window
  // with a title of 30 it starts beyond 170 across and 70 down. In a window lower than two title
  // heights both zones can overlap, and one drag then moves and resizes.
  resizing_ = titleVisible_ && dx > width - titleHeight_ && dy > height - titleHeight_;
  WidgetManager* const manager = GetManager();
  if ((moving_ || resizing_) && manager != nullptr) manager->SetCapture(this);
  lastPointer_ = {event.x, event.y};
  return moving_ || resizing_;
}

bool WindowWidget::OnMouseMove(const WidgetEventMouseMove& event) {
  if ((GetFlags() & DISABLED) != 0) return false;
  const WidgetManager* const manager = GetManager();
  if (manager == nullptr || manager->GetPressed(0) != event.widget ||
      (GetFlags() & kAllExact) != kAllExact) {
    return false;
  }
  const auto dx = static_cast<float>(event.x - lastPointer_[0]);
  const auto dy = static_cast<float>(event.y - lastPointer_[1]);
  if (moving_) {
    const auto [x, y] = GetPos();
    SetPos(x + dx, y + dy, true);
  }
  if (resizing_) {
    const auto [w, h] = GetSize();
    SetSize(w + dx, h + dy, true);
  }
  // The next difference is taken from here. A pointer going 10, 13, 15 adds 3 and then 2; without
  // this line the second step would add 5.
  lastPointer_ = {event.x, event.y};
  return moving_ || resizing_;
}

void WindowWidget::Draw(void* context) {
  auto* const draw = static_cast<WidgetDrawContext*>(context);
  const WidgetRect rect = PixelRect(GetRect());
  if (draw == nullptr || rect.w == 0.0f || rect.h == 0.0f || GetStyle() == nullptr) return;
  BeginStyleDraw(*draw);
  const int32_t state = StateNumber((GetFlags() & DISABLED) != 0 ? "Disabled" : "Normal");
  if (titleVisible_) {
    DrawStyleFrame(*draw, {rect.x, rect.y, rect.w, titleHeight_}, state, draw->color, kSecondFrame);
    DrawStyleFrame(*draw, {rect.x, rect.y + titleHeight_, rect.w, rect.h - titleHeight_}, state,
                   draw->color, kPlainFrame);
  } else {
    DrawStyleFrame(*draw, rect, state, draw->color, kPlainFrame);
  }
  draw->Flush();
  IRenderFont* const font = GetSizedFont();
  if (!titleVisible_ || title_.empty() || font == nullptr) return;
  int32_t size[2] = {0, 0};
  font->GetTextSize(title_.c_str(), -1, size, 1.0f);
  const auto [screenX, screenY] = GetScreenPos();
  const StyledWidgetClass* const styled = StyledClass();
  // The title starts to the right of the style's left corner piece, or at the window's edge when
  // the class has no style items.
  const float leftWidth =
      styled != nullptr ? ItemSize(state, styled->FindItem("TitleLeftTop"))[0] : 0.0f;
  const float x = std::trunc(leftWidth + screenX);
  // Centred in the bar: a height of 30 and text of 16 leave 7 above it. Text taller than the bar
  // starts at the top edge, and truncation keeps it on whole pixels.
  const float y =
      std::trunc(std::max((titleHeight_ - static_cast<float>(size[1])) * 0.5f, 0.0f) + screenY);
  const WidgetRect clip =
      draw->renderInterface != nullptr ? draw->renderInterface->ClipRect() : draw->clip;
  if (!BeginText(*draw, clip)) return;
  font->RenderText(draw->target, x, y, title_.c_str(), static_cast<int32_t>(title_.size()),
                   CurrentTextColor(), 0, 1.0f, 1.0f);
  font->EndText(draw->target);
}

// ---- Panel ------------------------------------------------------------------------------

const TypeInfo* PanelWidget::GetClassType() const {
  return &PanelWidgetClass::kTypeInfo;
}

WidgetRect PanelWidget::GetRect() const {
  return ClampedSize(UIWidget::GetRect());
}

void PanelWidget::Draw(void* context) {
  auto* const draw = static_cast<WidgetDrawContext*>(context);
  if (draw == nullptr || GetStyle() == nullptr) return;
  BeginStyleDraw(*draw);
  const int32_t state = StateNumber((GetFlags() & DISABLED) != 0 ? "Disabled" : "Normal");
  DrawStyleFrame(*draw, PixelRect(GetRect()), state, draw->color, kPlainFrame);
  draw->Flush();
}

}  // namespace zrn
