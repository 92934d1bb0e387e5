/*
 * Turns a stored range and value into a drawn bar, and pointer or controller input into a new
 * value. LoadRange fills the BarRange a widget holds, FilledBarRect converts it to pixels and
 * DrawBar draws under that clip, so the slider and both progress bars share one path from value to
 * screen. On the slider a press takes the capture and sets the value, moves set it again while the
 * button is held, and SendChange follows once the new value is stored.
 */
#include "widgets/slider_widgets.h"

#include <algorithm>
#include <cmath>

#include "src/system/containers/base_container.h"
#include "widgets/widget_manager.h"
#include "widgets/widget_render_interface.h"

namespace zrn {

// IsKindOf compares the addresses of these objects, so identity rests on there being one
// definition of each; the string plays no part in that test.
const TypeInfo SliderWidget::kTypeInfo{"SliderWidget"};
const TypeInfo SimpleProgressBarWidget::kTypeInfo{"SimpleProgressBarWidget"};
const TypeInfo ProgressBarWidget::kTypeInfo{"ProgressBarWidget"};

// The minimum is tested first, so with a minimum of 10 and a maximum of 0 a value of 5 becomes 10.
// A NaN fails both tests and comes back unchanged.
float BarRange::Clamp(float value) const {
  if (value < minimum) return minimum;
  if (value > maximum) return maximum;
  return value;
}

namespace {

// The progress bars pass a null step because they have none. The current value is not clamped
// here, so readers of range.current may see one outside the range until it is next set.
void LoadRange(const BaseContainer& source, BarRange& range, float* step) {
  range.minimum = source.GetFloat("minimum", 0.0f);
  range.maximum = source.GetFloat("maximum", 100.0f);
  range.current = source.GetFloat("current", 50.0f);
  if (step != nullptr) *step = source.GetFloat("step", 1.0f);
  range.vertical = source.GetBool("vertical", false);
  range.flipped = source.GetBool("flipped", false);
}

}  // namespace

WidgetRect FilledBarRect(const WidgetRect& rect, const BarRange& range) {
  const float value = range.Clamp(range.current);
  const float span = range.maximum - range.minimum;
  // The negated comparisons also catch NaN, which a plain "<= 0" would let through. Past this line
  // span is above zero, so the divisions below are defined.
  if (!(span > 0.0f) || !(value - range.minimum > 0.0f)) return {rect.x, rect.y, 0.0f, 0.0f};
  WidgetRect filled = rect;
  if (range.vertical) {
    filled.h = (value - range.minimum) * rect.h / span;
    // A flipped bar grows from the far edge: with a range of 0 to 100, a value of 25 and a height
    // of 200, h is 50 and y moves down by 150.
    if (range.flipped) filled.y = rect.y + rect.h - filled.h;
  } else {
    filled.w = (value - range.minimum) * rect.w / span;
    if (range.flipped) filled.x = rect.x + rect.w - filled.w;
  }
  return filled;
}

namespace {

WidgetRect BarOverlap(const WidgetRect& a, const WidgetRect& b) {
  const float left = std::max(a.x, b.x);
  const float top = std::max(a.y, b.y);
  const float right = std::min(a.x + a.w, b.x + b.w);
  const float bottom = std::min(a.y + a.h, b.y + b.h);
  return {left, top, std::max(right - left, 0.0f), std::max(bottom - top, 0.0f)};
}

// The bar frame over the whole of rect, clipped to what the value fills.
void DrawBar(const UIWidget& widget, WidgetDrawContext& draw, const WidgetRect& rect,
             const BarRange& range, int32_t state) {
  const WidgetRect filled = FilledBarRect(rect, range);
  if (filled.w <= 0.0f || filled.h <= 0.0f) return;
  // What is queued so far has to go out under the old clip, and the bar under the new one, hence a
  // flush before each change of clip.
  draw.Flush();
  const WidgetRect previousClip = draw.clip;
  IWidgetRenderInterface* const renderInterface = draw.renderInterface;
  WidgetRect previousScissor = previousClip;
  if (renderInterface != nullptr) {
    // SetClipRect hands back the rectangle it replaces, kept for the restore below. Overlapping
    // with the current one keeps the bar inside a clip already set by an enclosing widget.
    previousScissor = renderInterface->SetClipRect(BarOverlap(filled, renderInterface->ClipRect()));
  }
  draw.clip = filled;
  widget.DrawStyleFrame(draw, rect, state, draw.color, kSecondFrame);
  draw.Flush();
  draw.clip = previousClip;
  if (renderInterface != nullptr) renderInterface->SetClipRect(previousScissor);
}

}  // namespace

// ---- Slider ---------------------------------------------------------------------------

const TypeInfo* SliderWidget::GetClassType() const {
  return &SliderWidgetClass::kTypeInfo;
}

void SliderWidget::LoadProperties(const BaseContainer& source) {
  UIWidget::LoadProperties(source);
  LoadRange(source, range_, &step_);
}

void SliderWidget::SetFromPointer(float x, float y) {
  const auto [screenX, screenY] = GetScreenPos();
  const auto [screenW, screenH] = GetScreenSize();
  const float coordinate = range_.vertical ? y : x;
  const float origin = range_.vertical ? screenY : screenX;
  const float length = range_.vertical ? screenH : screenW;
  // A widget without length or a range without a step has no steps to
  // take: the first stays at the minimum, the second follows the pointer.
  float ratio = 0.0f;
  if (length > 0.0f) {
    // With an origin of 100 and a length of 200, a pointer at 150 gives 0.25, or 0.75 when
    // flipped. A pointer dragged past an end gives a ratio outside 0 to 1, which the final Clamp
    // brings back.
    ratio =
        range_.flipped ? (length - coordinate + origin) / length : (coordinate - origin) / length;
  }
  const float span = range_.maximum - range_.minimum;
  float value = range_.minimum + ratio * span;
  if (step_ > 0.0f && std::isfinite(step_)) {
    // Steps count from the minimum, not from zero: for 10 to 20 in steps of 3, a ratio of 0.5 is
    // 1.67 steps, rounded to 2, giving 16. A ratio of 1 gives 19, as the maximum is not on a step.
    value = std::nearbyint(ratio * span / step_) * step_ + range_.minimum;
  }
  range_.current = range_.Clamp(value);
}

void SliderWidget::SendChange(int32_t x, int32_t y) {
  WidgetEventChange change(this, x, y);
  change.finished = false;
  SendEvent(change);
}

bool SliderWidget::OnMouseButtonDown(const WidgetEventMouseButtonDown& event) {
  if ((GetFlags() & DISABLED) != 0) return false;
  // Other buttons are consumed without touching the value or the capture.
  if (event.button != 0) return true;
  if (WidgetManager* const manager = GetManager()) manager->SetCapture(this);
  SetFromPointer(static_cast<float>(event.x), static_cast<float>(event.y));
  SendChange(event.x, event.y);
  return true;
}

bool SliderWidget::OnMouseMove(const WidgetEventMouseMove& event) {
  if ((GetFlags() & DISABLED) != 0) return false;
  const WidgetManager* const manager = GetManager();
  // Moves count as a drag while button 0 is held on the widget the event names; plain hovering
  // leaves the value alone.
  if (manager == nullptr || manager->GetPressed(0) != event.widget) return false;
  SetFromPointer(static_cast<float>(event.x), static_cast<float>(event.y));
  SendChange(event.x, event.y);
  return true;
}

bool SliderWidget::OnController(const WidgetEventController& event) {
  if (event.value != 1 || (event.control != 3 && event.control != 4)) {
    return UIWidget::OnController(event);
  }
  // Control 3 steps down and 4 steps up. A loaded value of 150 in a range of 0 to 100 steps down
  // to 149 here, and the Clamp below makes it 100.
  const float candidate = event.control == 3 ? std::max(range_.minimum, range_.current - step_)
                                             : std::min(range_.maximum, range_.current + step_);
  // At an end of the range the input is still consumed, but no change is sent. The pointer
  // handlers differ: they send one even when the value stays the same.
  if (candidate != range_.current) {
    range_.current = range_.Clamp(candidate);
    SendChange(0, 0);
  }
  return true;
}

void SliderWidget::Draw(void* context) {
  auto* const draw = static_cast<WidgetDrawContext*>(context);
  if (draw == nullptr || GetStyle() == nullptr) return;
  const WidgetRect rect = PixelRect(GetRect());
  BeginStyleDraw(*draw);
  const int32_t state = StateNumber((GetFlags() & DISABLED) != 0 ? "Disabled" : "Normal");
  DrawStyleFrame(*draw, rect, state, draw->color, kPlainFrame);
  DrawFocusOverlay(*draw, rect, StateNumber("Focus"), kPlainFrame);
  // The bar goes last so that it lies over both the frame and the focus overlay.
  DrawBar(*this, *draw, rect, range_, state);
  draw->Flush();
}

// ---- Progress bars ---------------------------------------------------------------------

const TypeInfo* SimpleProgressBarWidget::GetClassType() const {
  return &SimpleProgressBarWidgetClass::kTypeInfo;
}

void SimpleProgressBarWidget::LoadProperties(const BaseContainer& source) {
  UIWidget::LoadProperties(source);
  LoadRange(source, range_, nullptr);
}

void SimpleProgressBarWidget::Draw(void* context) {
  auto* const draw = static_cast<WidgetDrawContext*>(context);
  if (draw == nullptr || GetStyle() == nullptr) return;
  BeginStyleDraw(*draw);
  const int32_t state = StateNumber((GetFlags() & DISABLED) != 0 ? "Disabled" : "Normal");
  DrawBar(*this, *draw, PixelRect(GetRect()), range_, state);
  draw->Flush();
}

const TypeInfo* ProgressBarWidget::GetClassType() const {
  return &ProgressBarWidgetClass::kTypeInfo;
}

void ProgressBarWidget::Draw(void* context) {
  auto* const draw = static_cast<WidgetDrawContext*>(context);
  if (draw == nullptr || GetStyle() == nullptr) return;
  const WidgetRect rect = PixelRect(GetRect());
  BeginStyleDraw(*draw);
  const int32_t state = StateNumber((GetFlags() & DISABLED) != 0 ? "Disabled" : "Normal");
  DrawStyleFrame(*draw, rect, state, draw->color, kPlainFrame);
  // The base keeps its range private, so the bar reads it through Range(); loading and setting
  // stay with the base.
  DrawBar(*this, *draw, rect, Range(), state);
  draw->Flush();
}

}  // namespace zrn
