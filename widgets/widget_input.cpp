// Pointer input, focus, the active window, the modal widget, dragging and the
// cursor widget of the widget manager. Every role is a weak reference, so a
// destroyed widget silently drops out of it; every step runs under the lock.

#include <cmath>
#include <cstdlib>

#include "platform/clock.h"
#include "widgets/image_widget.h"
#include "widgets/widget_manager.h"

namespace zrn {
namespace {

// Turns one polled pointer state into widget events and keeps the roles that decide who receives
// them. OnMouseInput moves the cursor and dragged widget, takes its target from the capture or
// GetWidgetAt, then sends leave and enter, moves, button changes and the wheel, in that order.
// Focus changes pass through SetFocus, which SetActiveWindow calls and SetModal reaches through
// it. Handlers run in the middle of these steps and may destroy widgets, so targets are read again
// from weak references between events. Methods here call each other with the lock held, so the
// lock must allow the same thread to take it again.
constexpr int64_t kDoubleClickTicks = platform::kPerformanceFrequency / 2;  // 500 ms
// Applied to each axis by itself, limit included: after a press at 100, 100 a second at 102, 98
// still counts, one at 103, 100 does not.
constexpr int32_t kDoubleClickDistance = 2;
// Compared with the horizontal and vertical distances added together, and must be exceeded: 5
// across and 5 down start no drag, 6 and 5 do.
constexpr int32_t kDragDistance = 10;

// Raises the dispatch depth for a scope; widgets destroyed meanwhile are
// freed when the outermost scope ends.
class DispatchScope {
 public:
  explicit DispatchScope(WidgetManager& manager) : manager_(manager) { manager_.BeginDispatch(); }
  ~DispatchScope() { manager_.EndDispatch(); }
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;

 private:
  WidgetManager& manager_;
};

// All four edges count as inside, so two rectangles sharing an edge both contain a point on it and
// the order of the hit test decides.
bool Contains(const WidgetRect& rect, float x, float y) {
  return x >= rect.x && x <= rect.x + rect.w && y >= rect.y && y <= rect.y + rect.h;
}

// The part of clip inside the widget's rectangle, in whole pixels as the
// drawing pass clips.
WidgetRect ClipToWidget(const WidgetRect& clip, const WidgetRect& rect) {
  // Keeps a right or bottom edge that rounding left just under a whole pixel from losing that
  // pixel. From 10.5 to 30.7 the result starts at 10 and is 20 wide. Rectangles that do not
  // overlap have their extent held at 0 instead of going negative.
  constexpr float kEpsilon = 0.001f;
  const float left = std::max(clip.x, rect.x);
  const float top = std::max(clip.y, rect.y);
  const float right = std::min(clip.x + clip.w, rect.x + rect.w);
  const float bottom = std::min(clip.y + clip.h, rect.y + rect.h);
  const float x = std::floor(left);
  const float y = std::floor(top);
  return {x, y, std::floor(std::max(0.0f, right - left) + left + kEpsilon) - x,
          std::floor(std::max(0.0f, bottom - top) + top + kEpsilon) - y};
}

// Only the sign matters: a state is down when its top bit is set.
bool Pressed(int32_t state) {
  return state < 0;
}

// Depth first in child order, each child before its own children; the widget passed in is not a
// candidate itself.
Widget* FirstControl(const Widget& widget) {
  for (Widget* child = widget.GetChildren(); child != nullptr; child = child->GetSibling()) {
    if (child->IsControlClass()) return child;
    if (Widget* found = FirstControl(*child)) return found;
  }
  return nullptr;
}

// The hit test walks later siblings first (they lie on top), then the
// children, then the node itself.
Widget* HitTest(float x, float y, const WidgetRect& clip, Widget* node, Widget* top,
                const Widget* cursor, const Widget* dragged) {
  if (node == nullptr) return nullptr;
  // Siblings share this clip, so a point outside it rules out the rest of the chain as well as
  // this node.
  if (x < clip.x || x > clip.x + clip.w || y < clip.y || y > clip.y + clip.h) return nullptr;
  const bool workspace = node->IsWorkspace();
  // A search that starts at a workspace stays within it; any other start node also has its later
  // siblings tested.
  if (!(workspace && node == top)) {
    if (Widget* hit = HitTest(x, y, clip, node->GetSibling(), top, cursor, dragged)) return hit;
  }
  // Skips the whole subtree, but only after the siblings above have had their turn.
  if ((workspace && node != top) || !node->IsVisible()) return nullptr;
  if (node->GetChildren() != nullptr) {
    // Without CLIPCHILDREN, children reaching beyond their parent's rectangle can still be hit
    // there.
    const WidgetRect childClip =
        (node->GetFlags() & CLIPCHILDREN) != 0 ? ClipToWidget(clip, node->GetRect()) : clip;
    if (Widget* hit = HitTest(x, y, childClip, node->GetChildren(), top, cursor, dragged)) {
      return hit;
    }
  }
  // These two follow the pointer and would otherwise hide what lies under it, including the drop
  // target. As with IGNOREPOINTER below, only the node itself is passed over; its children were
  // tested above.
  if (node == cursor || node == dragged) return nullptr;
  if ((node->GetFlags() & IGNOREPOINTER) != 0) return nullptr;
  return Contains(node->GetRect(), x, y) ? node : nullptr;
}

}  // namespace

Widget* WidgetManager::GetWidgetAt(float x, float y, Widget* root) {
  const std::lock_guard<TreeMutex> guard(lock_);
  // An explicit root takes precedence over the modal widget, which in turn replaces the normal
  // roots.
  Widget* start = root;
  if (start == nullptr) start = modal_.Get();
  if (start == nullptr) start = roots_;
  const WidgetRect screen{0.0f, 0.0f, static_cast<float>(screenSize_[0]),
                          static_cast<float>(screenSize_[1])};
  return HitTest(x, y, screen, start, start, cursorWidget_.Get(), dragged_.Get());
}

void WidgetManager::OnMouseInput(int32_t x, int32_t y, const std::array<int32_t, 3>& states,
                                 int32_t wheel, Widget* root) {
  const std::lock_guard<TreeMutex> guard(lock_);
  const DispatchScope dispatch(*this);
  const float fx = static_cast<float>(x);
  const float fy = static_cast<float>(y);
  if (Widget* cursor = cursorWidget_.Get()) cursor->SetPos(fx, fy, true);
  if (Widget* dragged = dragged_.Get()) {
    const Widget* parent = dragged->GetParent();
    // Converts the pointer to the parent's coordinates: pointer x 300 in a parent at 120 gives
    // 180.
    const WidgetRect origin = parent != nullptr ? parent->GetRect() : WidgetRect{};
    dragged->SetPos(fx - origin.x, fy - origin.y, true);
  }
  if (hardwareCursor_ != nullptr) hardwareCursor_->SetPosition(x, y);
  const bool moved = mousePos_[0] != x || mousePos_[1] != y;
  mousePos_ = {x, y};

  Widget* target = capture_.Get();
  // Releasing the first button ends the capture, but target already holds the captured widget, so
  // this call's events, the button up included, still go to it.
  if (target != nullptr && !Pressed(states[0]) && Pressed(buttons_[0].previous)) capture_.Reset();
  if (target == nullptr) target = GetWidgetAt(fx, fy, root);
  const WidgetRef targetRef(target);

  if (target != hover_.Get()) {
    if (Widget* left = hover_.Get()) {
      WidgetEventMouseLeave event(left, x, y);
      event.entered = target;
      left->SendEvent(event);
    }
    // Read from the weak reference because the leave handler may have destroyed the target; hover
    // then becomes null and no enter event is sent.
    hover_.Reset(targetRef.Get());
    if (Widget* entered = targetRef.Get()) entered->SendEvent(WidgetEventMouseEnter(entered, x, y));
  }
  if (Widget* now = targetRef.Get()) {
    if (now != hoverHighlight_.Get()) {
      hoverHighlightPrev_ = hoverHighlight_;
      hoverHighlight_.Reset((now->GetFlags() & DISABLED) != 0 ? nullptr : now);
      hoverFade_ = 0.0f;
    }
    if (moved) {
      now->SendEvent(WidgetEventMouseMove(now, x, y));
      Widget* const dragged = dragged_.Get();
      if (dragged != nullptr) {
        if (Widget* over = hover_.Get()) {
          WidgetEventDraggingOver event(dragged, x, y);
          event.under = over;
          over->SendEvent(event);
        }
        // Read again, since the handler of the widget underneath may have ended the drag.
        if (Widget* still = dragged_.Get()) {
          WidgetEventDragging event(still, x, y);
          event.under = hover_.Get();
          still->SendEvent(event);
        }
      }
    }
  }

  for (int32_t i = 0; i < 3; ++i) {
    ButtonState& button = buttons_[static_cast<size_t>(i)];
    const bool down = Pressed(states[static_cast<size_t>(i)]);
    if (down && !Pressed(button.previous)) {
      Widget* const hover = hover_.Get();
      pressed_[static_cast<size_t>(i)].Reset(hover);
      // Focus moves before the button down event, because SetFocus clears the capture and would
      // undo one taken by that event's handler.
      if (i == 0 && hover != nullptr && hover->IsControlClass()) SetFocus(hover, false);
      if (Widget* at = targetRef.Get()) at->SendEvent(WidgetEventMouseButtonDown(at, i, x, y));
      // A replacement clock must count in the same ticks as the performance counter, or the double
      // click time is wrong.
      const int64_t now = clock_ != nullptr ? clock_() : platform::PerformanceCounter();
      Widget* const at = targetRef.Get();
      if (at != nullptr && at == button.lastPressed.Get() &&
          std::abs(x - button.lastPressPos[0]) <= kDoubleClickDistance &&
          std::abs(y - button.lastPressPos[1]) <= kDoubleClickDistance &&
          now - button.lastPressTime < kDoubleClickTicks) {
        at->SendEvent(WidgetEventMouseDoubleClick(at, i, x, y));
      }
      // Stored after every press, double clicks included, so a third quick press pairs with the
      // second and sends another double click.
      button.lastPressed.Reset(targetRef.Get());
      button.lastPressTime = now;
      button.lastPressPos = {x, y};
    } else if (!down && Pressed(button.previous)) {
      if (Widget* at = targetRef.Get()) at->SendEvent(WidgetEventMouseButtonUp(at, i, x, y));
      // The release of any of the three buttons ends a drag, after the button up event; without a
      // drag this does nothing.
      EndDrag(fx, fy, hover_.Get());
      pressed_[static_cast<size_t>(i)].Reset();
    }
    button.previous = states[static_cast<size_t>(i)];
  }

  const ButtonState& first = buttons_[0];
  // The loop above has already stored this call's state in previous. The drag belongs to the
  // widget that was pressed and is reported at the press position, even if the pointer has since
  // left it.
  if (Pressed(first.previous) && dragged_.Get() == nullptr) {
    Widget* const pressed = first.lastPressed.Get();
    const int32_t distance =
        std::abs(x - first.lastPressPos[0]) + std::abs(y - first.lastPressPos[1]);
    if (pressed != nullptr && distance > kDragDistance && (pressed->GetFlags() & DRAGGABLE) != 0) {
      BeginDrag(pressed, static_cast<float>(first.lastPressPos[0]),
                static_cast<float>(first.lastPressPos[1]));
    }
  }
  if (wheel != 0) {
    if (Widget* at = targetRef.Get()) {
      WidgetEventMouseWheel event(at, x, y);
      event.wheel = wheel;
      at->SendEvent(event);
    }
  }
}

void WidgetManager::BeginDrag(Widget* widget, float x, float y) {
  if (widget == nullptr) return;
  const std::lock_guard<TreeMutex> guard(lock_);
  dragged_.Reset(widget);
  // EndDrag puts the widget back here.
  dragStartPos_ = widget->GetPos();
  widget->SendEvent(WidgetEventDrag(widget, static_cast<int32_t>(x), static_cast<int32_t>(y)));
}

void WidgetManager::EndDrag(float x, float y, Widget* target) {
  const std::lock_guard<TreeMutex> guard(lock_);
  Widget* const dragged = dragged_.Get();
  if (dragged == nullptr) return;
  const WidgetRef draggedRef(dragged);
  const WidgetRef targetRef(target);
  const auto ix = static_cast<int32_t>(x);
  const auto iy = static_cast<int32_t>(y);
  // The receiver is told first, while the drag is still in place. With a null target this step is
  // skipped and the widget's own drop event carries no target.
  if (Widget* receiver = targetRef.Get()) {
    WidgetEventDropReceived event(dragged, ix, iy);
    event.target = receiver;
    receiver->SendEvent(event);
  }
  if (Widget* back = draggedRef.Get()) {
    // Moved back before its drop event, so a position set by that event's handler stays.
    back->SetPos(dragStartPos_[0], dragStartPos_[1], true);
    WidgetEventDrop event(back, ix, iy);
    event.target = targetRef.Get();
    back->SendEvent(event);
  }
  dragged_.Reset();
}

void WidgetManager::SetFocus(Widget* widget, bool immediate) {
  const std::lock_guard<TreeMutex> guard(lock_);
  Widget* const old = focus_.Get();
  if (widget == old) return;
  // Asking for the widget that already has focus keeps the capture; any other request drops it,
  // even one refused on the next line.
  capture_.Reset();
  if (widget != nullptr && (widget->GetFlags() & (DISABLED | NOFOCUS)) != 0) return;
  const WidgetRef oldRef(old);
  const WidgetRef newRef(widget);
  focus_.Reset(widget);
  // An immediate change fades from the widget to itself, which makes the fade complete at 1;
  // otherwise it starts at 0 from the old widget.
  focusFadeFrom_.Reset(immediate ? widget : old);
  focusFade_ = focusFadeFrom_.Get() != widget ? 0.0f : 1.0f;
  if (Widget* lost = oldRef.Get()) {
    WidgetEventFocusLost event(lost);
    event.other = newRef.Get();
    lost->SendEvent(event);
  }
  if (Widget* gained = newRef.Get()) {
    WidgetEventFocus event(gained);
    event.other = oldRef.Get();
    gained->SendEvent(event);
  }
  if (Widget* window = activeWindow_.Get()) {
    // The active window's memory follows the focus only if it held the widget that lost it.
    if (window->GetFocusMemory() == oldRef.Get()) window->SetFocusMemory(newRef.Get());
  }
}

bool WidgetManager::SetActiveWindow(Widget* widget, bool resetFocus) {
  const std::lock_guard<TreeMutex> guard(lock_);
  if (widget == activeWindow_.Get()) return false;
  if (widget != nullptr && !widget->IsWindow()) return false;
  capture_.Reset();
  Widget* target = nullptr;
  if (widget != nullptr) {
    // Uses the control the window last remembered, unless a reset is asked for or there is none;
    // then the first control in the tree.
    target = resetFocus ? nullptr : widget->GetFocusMemory();
    if (target == nullptr) target = FirstControl(*widget);
    // Must come before SetFocus. With the old window still active, SetFocus would overwrite that
    // window's focus memory with a control of the new one.
    activeWindow_.Reset(widget);
    widget->SetFocusMemory(target);
  } else {
    activeWindow_.Reset();
  }
  SetFocus(target, false);
  return true;
}

Widget* WidgetManager::SetModal(Widget* widget) {
  const std::lock_guard<TreeMutex> guard(lock_);
  Widget* const previous = modal_.Get();
  // Stays modal even if SetActiveWindow refuses the widget. Passing null ends the modal state and
  // leaves the active window as it is. The previous widget is returned so that a caller can
  // restore it.
  modal_.Reset(widget);
  if (widget != nullptr) SetActiveWindow(widget, false);
  return previous;
}

void WidgetManager::SetCursorWidget(Widget* widget) {
  const std::lock_guard<TreeMutex> guard(lock_);
  cursorWidget_.Reset(widget);
  if (widget == nullptr) return;
  // A new cursor widget takes on the visibility last set by ShowCursor.
  if (cursorShown_) {
    widget->SetFlags(VISIBLE, true);
  } else {
    widget->ClearFlags(VISIBLE);
  }
}

void WidgetManager::ResetButtons() {
  for (ButtonState& button : buttons_) button = ButtonState{};
}

int32_t WidgetManager::ShowCursor(bool show) {
  const std::lock_guard<TreeMutex> guard(lock_);
  if (Widget* cursor = cursorWidget_.Get()) {
    if (show) {
      cursor->SetFlags(VISIBLE, true);
    } else {
      cursor->ClearFlags(VISIBLE);
    }
  }
  if (!show) {
    // Hiding the cursor cancels a drag: with no receiver, the widget returns to its start position
    // and gets a drop event without target.
    EndDrag(static_cast<float>(mousePos_[0]), static_cast<float>(mousePos_[1]), nullptr);
    ResetButtons();
  }
  cursorShown_ = show;
  return hardwareCursor_ != nullptr ? hardwareCursor_->Show(show) : 0;
}

int32_t WidgetManager::SetCursorImageIndex(int32_t n) {
  const std::lock_guard<TreeMutex> guard(lock_);
  if (Widget* const cursor = cursorWidget_.Get();
      cursor != nullptr && cursor->IsKindOf(&ImageWidget::kTypeInfo)) {
    // Image widgets count from 0 and this method from 1, so n of 1 selects image 0; the hardware
    // cursor gets n unchanged.
    static_cast<ImageWidget*>(cursor)->SetImage(n - 1);
  }
  return hardwareCursor_ != nullptr ? hardwareCursor_->SelectImage(n) : 0;
}

int32_t WidgetManager::SetCursorImage(std::string_view reference) {
  const std::lock_guard<TreeMutex> guard(lock_);
  ImageSet* set = nullptr;
  const ImageRecord* const image = ParseImageReference(reference, &set);
  if (image == nullptr || set == nullptr || set->GetTexture() == nullptr) return 0;
  if (hardwareCursor_ == nullptr) return 0;
  const auto width = static_cast<float>(set->TextureWidth());
  const auto height = static_cast<float>(set->TextureHeight());
  const auto pixel = [](float value) { return static_cast<int32_t>(std::floor(value)); };
  // Texture fractions become pixels, with one added to the right and bottom edges: at width 256,
  // 0.25 to 0.5 gives 64 to 129.
  return hardwareCursor_->MakeImage(
      *set->GetTexture(), pixel(width * image->uLeft), pixel(height * image->vTop),
      pixel(width * image->uRight + 1.0f), pixel(height * image->vBottom + 1.0f),
      static_cast<int32_t>(image->xOffset), static_cast<int32_t>(image->yOffset));
}

void WidgetManager::SetHardwareCursor(WidgetHardwareCursor* cursor) {
  const std::lock_guard<TreeMutex> guard(lock_);
  // Held as a plain pointer that later calls use, so the cursor must outlive its stay here; null
  // leaves only the cursor widget.
  hardwareCursor_ = cursor;
}

}  // namespace zrn
