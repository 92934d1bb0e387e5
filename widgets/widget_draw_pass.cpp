// The drawing pass: every widget tree walked under the lock with its clip,
// transform and colour; hidden, empty and off-screen subtrees skipped before
// any drawing call; the dragged widget drawn last, above everything.

#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "widgets/widget_manager.h"

namespace zrn {
namespace {

// Added before an edge is floored, so that rounding error does not cost a pixel: 99.9995 becomes
// 100.0005 and floors to 100, while 99.5 still floors to 99.
constexpr float kClipEpsilon = 0.001f;
// In radians per second, so one blink lasts 2π / 7, about 0.9 seconds.
constexpr float kBlinkFrequency = 7.0f;
constexpr int32_t kAllSorts = 1000000;
constexpr int32_t kDraggedAbove = 300;

// The overlap of two rectangles in whole pixels.
WidgetRect Intersect(const WidgetRect& clip, const WidgetRect& rect) {
  // Both edges are floored, rather than the width. A clip of 0 to 100 and a rectangle from 10.5 to
  // 30.5 give x 10 and width 30 - 10 = 20. With a rectangle starting at 150 the overlap is
  // negative, max makes it 0, and the width comes out as 0, which DrawWidget skips.
  const float left = std::max(clip.x, rect.x);
  const float top = std::max(clip.y, rect.y);
  const float right = std::min(clip.x + clip.w, rect.x + rect.w);
  const float bottom = std::min(clip.y + clip.h, rect.y + rect.h);
  const float x = std::floor(left);
  const float y = std::floor(top);
  return {x, y, std::floor(std::max(0.0f, right - left) + left + kClipEpsilon) - x,
          std::floor(std::max(0.0f, bottom - top) + top + kClipEpsilon) - y};
}

// The edges are treated differently: with culling from 0 to 800, a clip ending exactly at 0 passes
// and one starting at 800 does not.
bool Meets(const WidgetRect& clip, const WidgetRect& culling) {
  return culling.x <= clip.x + clip.w && culling.y <= clip.y + clip.h &&
         clip.x < culling.x + culling.w && clip.y < culling.y + culling.h;
}

// 3 x 4 transforms, rows of four: a times b.
Widget::Transform Multiply(const Widget::Transform& a, const Widget::Transform& b) {
  Widget::Transform out{};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) {
      // The missing fourth row is taken as 0 0 0 1, so a's translation is added in the last column
      // only. Shifts of 10 in a and 5 in b give 15.
      float sum = column == 3 ? a[row * 4 + 3] : 0.0f;
      for (int k = 0; k < 3; ++k) sum += a[row * 4 + k] * b[k * 4 + column];
      out[row * 4 + column] = sum;
    }
  }
  return out;
}

const Widget::Transform kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

}  // namespace

void WidgetManager::SetRenderInterface(IWidgetRenderInterface* renderInterface) {
  const std::lock_guard<TreeMutex> guard(lock_);
  renderInterface_ = renderInterface;
  // The batch is made with the first real interface and kept when the interface is later set to
  // null or replaced.
  if (renderInterface_ != nullptr && quadBatch_ == nullptr) {
    quadBatch_ = std::make_unique<WidgetQuadBatch>();
  }
}

// Fades follow elapsed time, not the number of passes: with a fade speed of 4, a pass 0.05 seconds
// after the last adds 0.2, and the value stops at 1. The blink swings between 0.6 and 1.0.
void WidgetManager::AdvanceFades() {
  const int64_t now = clock_ != nullptr ? clock_() : platform::PerformanceCounter();
  const auto frequency = static_cast<double>(platform::kPerformanceFrequency);
  blink_ = static_cast<float>(
      0.8 + 0.2 * std::sin(static_cast<double>(now) / frequency * kBlinkFrequency));
  const auto dt = static_cast<float>(static_cast<double>(now - previousDrawTime_) / frequency);
  focusFade_ = std::min(1.0f, focusFade_ + dt * static_cast<float>(fadeSpeed_));
  hoverFade_ = std::min(1.0f, hoverFade_ + dt * static_cast<float>(fadeSpeed_));
  previousDrawTime_ = now;
}

// Cross-fades between two widgets on a scale of 0 to 255. At a fade of 0.25 the former widget
// still has 191.25, while the focused one has 63.75 times the blink.
float WidgetManager::FocusHighlight(const Widget& widget) const {
  if (&widget == focus_.Get()) return blink_ * focusFade_ * 255.0f;
  if (&widget == focusFadeFrom_.Get()) return (1.0f - focusFade_) * 255.0f;
  return 0.0f;
}

// The same cross-fade for hovering, but on a scale of 0 to 1 and without the blink.
float WidgetManager::HoverHighlight(const Widget& widget) const {
  if (&widget == hoverHighlight_.Get()) return hoverFade_;
  if (&widget == hoverHighlightPrev_.Get()) return 1.0f - hoverFade_;
  return 0.0f;
}

void WidgetManager::Draw(Widget* root, int32_t lowest, int32_t highest) {
  const std::lock_guard<TreeMutex> guard(lock_);
  IWidgetRenderInterface* const renderInterface = renderInterface_;
  if (renderInterface == nullptr) return;
  const WidgetRect screen{0.0f, 0.0f, static_cast<float>(screenSize_[0]),
                          static_cast<float>(screenSize_[1])};
  renderInterface->BeginDraw();
  renderInterface->SetViewport({screen.x, screen.y, screen.w, screen.h});
  drawnCount_ = 0;
  if (clearBeforeDraw_) {
    renderInterface->ClearDepthStencil();
    drawnCount_ = 1;
  }
  // Must precede the widgets, since the highlight methods read the values set here.
  AdvanceFades();
  WidgetDrawContext context(renderInterface, quadBatch_.get());
  context.clip = screen;
  context.transform = &kIdentity;
  // The dragged widget is absent from its place, a root's as a child's.
  Widget* const dragged = dragged_.Get();
  if (root != nullptr) {
    if (root != dragged) DrawWidget(*root, context, screen, lowest, highest);
  } else {
    for (Widget* at = roots_; at != nullptr; at = at->GetSibling()) {
      if (at != dragged) DrawWidget(*at, context, screen, lowest, highest);
    }
  }
  // Handlers called during the walk may have ended the drag or destroyed the widget, so the
  // reference is read again. A pass whose upper bound is 300 or less leaves the dragged widget
  // out.
  if (dragged != nullptr && dragged_.Get() == dragged && highest > kDraggedAbove) {
    DrawWidget(*dragged, context, screen, 0, kAllSorts);
  }
  context.Flush();
}

void WidgetManager::DrawWidget(Widget& widget, const WidgetDrawContext& parent, WidgetRect culling,
                               int32_t lowest, int32_t highest) {
  if (!widget.IsVisible() || !widget.BeginDraw(const_cast<WidgetDrawContext*>(&parent))) return;
  // Changes go into a copy, so clip, flags, colour and transform reach this widget's subtree but
  // not its siblings.
  WidgetDrawContext context = parent;
  const bool dragged = &widget == dragged_.Get();
  // A workspace starts a new clip from its own rectangle instead of narrowing its parent's, and
  // its subtree is culled against that.
  if (widget.IsWorkspace()) {
    context.clip = widget.GetRect();
    culling = context.clip;
  } else if (dragged) {
    context.clip = culling;
  } else if ((widget.GetFlags() & CLIPCHILDREN) != 0) {
    context.clip = Intersect(parent.clip, widget.GetRect());
  }
  // Below a transformed ancestor the layout rectangles no longer tell where things appear, so
  // neither culling nor the clip rectangle applies there.
  if ((parent.flags & TRANSFORMED) == 0) {
    if (context.clip.w <= 0.0f || context.clip.h <= 0.0f || !Meets(context.clip, culling)) return;
    context.renderInterface->SetClipRect(context.clip);
  }
  context.flags = parent.flags | widget.GetFlags();
  // The context points at this local, which outlives the recursion into the children but not this
  // call, so a context's transform must not be kept.
  Widget::Transform combined;
  if ((context.flags & TRANSFORMED) != 0) {
    combined = Multiply(*parent.transform, widget.GetTransform());
    context.transform = &combined;
  }
  context.renderInterface->SetTransform(*context.transform);
  context.renderInterface->SetColorFactor(0.0f);
  const uint32_t own = widget.GetColor();
  if ((widget.GetFlags() & INHERITALPHA) != 0) {
    // Adding 255 keeps full opacity intact: 255 * 255 + 255 is 65280, and shifted right by 8 that
    // is 255. Two halves of 128 give 64.
    const uint32_t alpha = ((parent.color >> 24) * (own >> 24) + 255) >> 8;
    context.color = (alpha << 24) | (own & 0x00FFFFFFu);
  } else {
    context.color = own;
  }
  const int32_t sort = widget.GetSort();
  // A widget inside the range brings its whole subtree, whatever the children's keys. For the
  // range 100 to 200, a parent with key 0 is not drawn itself, but its child with key 150 is,
  // along with that child's own children.
  if (sort >= lowest && sort < highest) {
    WidgetEventHandler* const handler = widget.GetHandler();
    if (handler != nullptr) handler->OnDrawBegin(widget);
    ++drawnCount_;
    widget.Draw(&context);
    // The handler is fetched again because OnDrawBegin or Draw may have replaced or destroyed it.
    if (WidgetEventHandler* after = widget.GetHandler()) after->OnDrawEnd(widget);
    lowest = -kAllSorts;
    highest = kAllSorts;
  }
  for (Widget* child = widget.GetChildren(); child != nullptr; child = child->GetSibling()) {
    if (child == dragged_.Get()) continue;
    DrawWidget(*child, context, culling, lowest, highest);
  }
  widget.EndDraw(&context);
}

}  // namespace zrn
