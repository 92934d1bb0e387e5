// The layout arithmetic: a widget's stored position and size, its alignment,
// aspect mode and safe-zone switch turned into a pixel rectangle, for the
// widget and its whole subtree, and the inverse that list widgets use.

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/math/matrix3.h"
#include "widgets/widget_manager.h"

namespace zrn {
namespace {

enum Aspect : uint32_t {
  kAspectNone = 0,
  kAspectFixWidth = 1,
  kAspectInside = 2,
  kAspectOutside = 3
};

uint32_t HAlignOf(uint32_t flags) {
  return (flags & kHAlignMask) >> kHAlignShift;
}
uint32_t VAlignOf(uint32_t flags) {
  return (flags & kVAlignMask) >> kVAlignShift;
}

// The edge of a widget of extent `size` placed at `at` inside [origin, origin + whole).
// Inlined by force, as LayOutRect: the layout pass runs them for every widget.
[[gnu::always_inline]] inline float Align(uint32_t code, float at, float size, float origin,
                                          float whole) {
  switch (code) {
    case 1:
      return origin + at - size;
    case 2:
      return origin + at - size / 2.0f;
    case 4:
      return origin + whole - (at + size);
    case 5:
      return origin + whole / 2.0f + at - size / 2.0f;
    case 6:
    case 7:
      return at;
    default:
      return origin + at;
  }
}

// The inverse of Align: the stored value that puts the edge at `edge`.
float Unalign(uint32_t code, float edge, float size, float origin, float whole) {
  switch (code) {
    case 1:
      return edge + size - origin;
    case 2:
      return edge + size / 2.0f - origin;
    case 4:
      return (origin + whole) - (edge + size);
    case 5:
      return (edge + size / 2.0f) - (origin + whole / 2.0f);
    case 6:
    case 7:
      return edge;
    default:
      return edge - origin;
  }
}

// The width and height after the aspect mode; stored is the size as stored.
void ApplyAspect(uint32_t mode, float storedW, float storedH, const WidgetRect& parent, float& w,
                 float& h) {
  if (mode == kAspectFixWidth) {
    if (storedH != 0.0f) w = storedW / storedH * h;
    return;
  }
  if (mode != kAspectInside && mode != kAspectOutside) return;
  if (storedW == 0.0f || storedH == 0.0f || parent.w == 0.0f || parent.h == 0.0f) return;
  const float ratio = storedW / storedH;
  const bool wider = parent.w / parent.h > ratio;
  if (wider == (mode == kAspectInside)) {
    h = parent.h;
    w = parent.h * ratio;
  } else {
    w = parent.w;
    h = parent.w / ratio;
  }
}

// The pixel rectangle of a widget with these flags: scaled by the parent
// per axis, shaped by the aspect mode, aligned, then kept in the safe zone.
// Written field by field into out: a rectangle returned whole is stored in
// one piece and read back in two, which stalls the pass on every widget.
[[gnu::always_inline]] inline void LayOutRect(uint32_t flags, const WidgetRect& stored,
                                              const WidgetRect& parent,
                                              const WidgetManager* manager, WidgetRect& out) {
  float x = stored.x;
  float y = stored.y;
  float w = stored.w;
  float h = stored.h;
  if ((flags & HEXACTSIZE) == 0) w *= parent.w;
  if ((flags & VEXACTSIZE) == 0) h *= parent.h;
  const uint32_t aspect = (flags & kAspectMask) >> kAspectShift;
  if ((flags & EXACTSIZE) == 0 && aspect != kAspectNone) {
    // Copies, so w and h stay in registers on the common path.
    float aspectW = w;
    float aspectH = h;
    ApplyAspect(aspect, stored.w, stored.h, parent, aspectW, aspectH);
    w = aspectW;
    h = aspectH;
  }
  if ((flags & HEXACTPOS) == 0) x *= parent.w;
  if ((flags & VEXACTPOS) == 0) y *= parent.h;
  x = Align(HAlignOf(flags), x, w, parent.x, parent.w);
  y = Align(VAlignOf(flags), y, h, parent.y, parent.h);
  if ((flags & KEEPSAFEZONE) != 0 && manager != nullptr && manager->IsSafeZoneOn()) {
    const auto zone = manager->GetSafeZoneSize();
    const auto width = static_cast<float>(zone[0]);
    const auto height = static_cast<float>(zone[1]);
    x = std::max(x, 0.05f * width);
    y = std::max(y, 0.05f * height);
    if (x + w > 0.95f * width) x = 0.95f * width - w;
    if (y + h > 0.95f * height) y = 0.95f * height - h;
  }
  out.x = x;
  out.y = y;
  out.w = w;
  out.h = h;
}

// The flags that make LayOutRect do more than scale by the parent.
constexpr uint32_t kShapedLayout =
    EXACTPOS | EXACTSIZE | kHAlignMask | kVAlignMask | kAspectMask | KEEPSAFEZONE | TRANSFORMED;

}  // namespace

WidgetRect Widget::ParentRect() const {
  if (parent_ != nullptr) return parent_->GetRect();
  if (manager_ != nullptr) {
    const auto screen = manager_->GetScreenSize();
    return {0.0f, 0.0f, static_cast<float>(screen[0]), static_cast<float>(screen[1])};
  }
  return {};
}

void Widget::ToPixels(float* x, float* y) const {
  const WidgetRect parent = ParentRect();
  if (x != nullptr) *x *= parent.w;
  if (y != nullptr) *y *= parent.h;
}

void Widget::ToRelative(float* x, float* y) const {
  const WidgetRect parent = ParentRect();
  // A parent without extent leaves nothing to measure against: 0, never NaN.
  if (x != nullptr) *x = parent.w != 0.0f ? *x / parent.w : 0.0f;
  if (y != nullptr) *y = parent.h != 0.0f ? *y / parent.h : 0.0f;
}

WidgetRect Widget::ComputeRect(const WidgetRect& stored, const WidgetRect& parent) const {
  WidgetRect rect;
  LayOutRect(flags_, stored, parent, manager_, rect);
  return rect;
}

// The rotation about the pivot point, translation in the last column.
void Widget::UpdateTransform() {
  if ((flags_ & TRANSFORMED) == 0) return;
  if (rotation_[0] == 0.0f && rotation_[1] == 0.0f && rotation_[2] == 0.0f) return;
  constexpr float kRadians = 3.14159265358979f / 180.0f;
  Matrix3 x, y, z;
  x.SetRotationX(rotation_[0] * kRadians);
  y.SetRotationY(rotation_[1] * kRadians);
  z.SetRotationZ(rotation_[2] * kRadians);
  const Matrix3 rotation = z * y * x;
  const float px = screenRect_.x + pivot_[0] * screenRect_.w;
  const float py = screenRect_.y + pivot_[1] * screenRect_.h;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) transform_[row * 4 + column] = rotation(row, column);
  }
  transform_[3] = px - (rotation(0, 0) * px + rotation(0, 1) * py);
  transform_[7] = py - (rotation(1, 0) * px + rotation(1, 1) * py);
  transform_[11] = 0.0f;
  transform_[8] = 0.0f;
  transform_[9] = 0.0f;
  transform_[10] = 1.0f;
}

void Widget::Update() {
  // One lock for the whole subtree and the events it sends. A handler that
  // destroys a widget of the subtree frees it when the walk is over.
  WidgetManager* const manager = manager_;
  WidgetLock lock(manager);
  if (manager == nullptr) {
    UpdateRecursive(ParentRect(), false, 0);
    return;
  }
  const bool heard = parent_ != nullptr && parent_->ChainListeners().updates;
  if (PlaceQuietLeaf(heard)) return;
  manager->BeginDispatch();
  const uint32_t epoch = manager->HandlerEpoch();
  WidgetLayoutOrder& order = manager->LayoutOrder();
  const int32_t node = order.NodeOf(*this, manager->GetRoots(), epoch);
  if (node >= 0) {
    UpdateInOrder(order, node, ParentRect(), heard, epoch);
  } else {
    UpdateRecursive(ParentRect(), heard, epoch);
  }
  manager->EndDispatch();
}

bool Widget::TakesUpdateEvents() const {
  return handler_.Get() != nullptr || ReactsToUpdateEvents();
}

Widget::Listeners Widget::ChainListeners() const {
  Listeners found;
  for (const Widget* at = this; at != nullptr && !(found.updates && found.children);
       at = at->parent_) {
    const bool user = at->handler_.Get() != nullptr;
    found.updates = found.updates || user || at->ReactsToUpdateEvents();
    found.children = found.children || user || at->ReactsToChildEvents();
  }
  return found;
}

bool Widget::PlaceQuietLeaf(bool heard) {
  // A leaf that nobody hears and whose hook does nothing runs no code of
  // anyone's when placed: it needs no dispatch and no walk, only its rectangle.
  if (firstChild_ != nullptr || heard || TakesUpdateEvents() || RunsUpdateHook()) return false;
  PlaceSelf(ParentRect());
  return true;
}

void Widget::PlaceSelf(const WidgetRect& parent) {
  LayOutRect(flags_, stored_, parent, manager_, screenRect_);
  if (manager_ != nullptr) manager_->LayoutOrder().RefreshRect(*this);
  if ((flags_ & TRANSFORMED) != 0) UpdateTransform();
}

void Widget::PlaceLinkedLeaf(const WidgetRect& parent) {
  // The common row: no alignment, aspect, safe zone or transform. The same
  // products and sums as LayOutRect's, without its switches.
  constexpr uint32_t kPlain = kHAlignMask | kVAlignMask | kAspectMask | KEEPSAFEZONE | TRANSFORMED;
  const uint32_t flags = flags_;
  if ((flags & kPlain) != 0) {
    PlaceSelf(parent);
    return;
  }
  const float w = (flags & HEXACTSIZE) != 0 ? stored_.w : stored_.w * parent.w;
  const float h = (flags & VEXACTSIZE) != 0 ? stored_.h : stored_.h * parent.h;
  const float x = (flags & HEXACTPOS) != 0 ? stored_.x : stored_.x * parent.w;
  const float y = (flags & VEXACTPOS) != 0 ? stored_.y : stored_.y * parent.h;
  screenRect_.x = parent.x + x;
  screenRect_.y = parent.y + y;
  screenRect_.w = w;
  screenRect_.h = h;
}

void Widget::UpdateRecursive(const WidgetRect& parent, bool heard, uint32_t epoch) {
  PlaceSelf(parent);
  heard = heard || TakesUpdateEvents();
  for (Widget* child = firstChild_; child != nullptr;) {
    Widget* const next = child->nextSibling_;
    // The rectangle as it stands: a handler may lay this widget out again.
    child->UpdateRecursive(screenRect_, heard, epoch);
    // A sibling a handler took away or destroyed ends the walk of this list.
    child = next != nullptr && next->parent_ == this ? next : nullptr;
  }
  FinishUpdate(heard, epoch);
}

void Widget::FinishUpdate(bool heard, uint32_t epoch) {
  // Update holds the lock and a dispatch for the whole walk. With no
  // listener on the chain, and no handler set since that was seen, the
  // event would reach nobody.
  if (manager_ != nullptr && (heard || manager_->HandlerEpoch() != epoch)) BubbleUpdateEvent();
  OnUpdate();
}

// The linked walk's steps in the same order (each widget's rectangle before
// its subtree, its event after it), with the open parents on a stack. Once
// a handler changes the trees' links the rest is the linked walk's again,
// going on from the sibling each open parent would have taken next.
void Widget::UpdateInOrder(WidgetLayoutOrder& order, int32_t first, const WidgetRect& parent,
                           bool heard, uint32_t epoch) {
  struct Open {
    int32_t node;
    bool heard;
    bool hooked;
  };
  WidgetManager* const manager = manager_;
  const uint32_t version = order.TreeVersion();
  // FinishUpdate without the calls that cannot do anything. Handlers and
  // hooks alone change the trees or set handlers: until one has run there
  // is nothing to look for.
  bool ran = false;
  const auto finish = [manager, epoch, &ran](Widget& widget, bool heard, bool hooked) {
    if (heard || (ran && manager->HandlerEpoch() != epoch)) {
      ran = true;
      widget.BubbleUpdateEvent();
    }
    if (hooked) {
      ran = true;
      widget.OnUpdate();
    }
  };
  const auto unchanged = [&] { return !ran || order.TreeVersion() == version; };
  std::vector<Open> open;
  // No rebuild runs while a pass walks the order: the nodes stay put.
  WidgetLayoutOrder::Node* const nodes = order.Nodes();
  const int32_t end = nodes[first].end;
  order.BeginPass();
  for (int32_t at = first; at < end; ++at) {
    WidgetLayoutOrder::Node& node = nodes[at];
    Widget& widget = *node.widget;
    const WidgetRect& within = at == first ? parent : nodes[node.parent].rect;
    if ((node.flags & kShapedLayout) == 0) {
      // The common widget: fractions of its parent from the top left.
      node.rect = {within.x + node.stored.x * within.w, within.y + node.stored.y * within.h,
                   node.stored.w * within.w, node.stored.h * within.h};
      widget.screenRect_ = node.rect;
    } else {
      LayOutRect(node.flags, node.stored, within, manager, node.rect);
      widget.screenRect_ = node.rect;
      if ((node.flags & TRANSFORMED) != 0) widget.UpdateTransform();
    }
    const bool widgetHeard = (open.empty() ? heard : open.back().heard) || node.listens;
    if (node.end > at + 1) {
      open.push_back({at, widgetHeard, node.hooked});
      continue;
    }
    // A leaf: its event, then those of the parents whose subtrees end here.
    int32_t done = at;
    finish(widget, widgetHeard, node.hooked);
    while (unchanged() && !open.empty() && nodes[open.back().node].end == at + 1) {
      done = open.back().node;
      finish(*nodes[done].widget, open.back().heard, open.back().hooked);
      open.pop_back();
    }
    if (unchanged()) continue;
    // The links changed: every open parent walks the rest of its children.
    for (; !open.empty(); open.pop_back()) {
      Widget* const owner = nodes[open.back().node].widget;
      const int32_t after = nodes[done].end;
      Widget* const next = after < nodes[open.back().node].end ? nodes[after].widget : nullptr;
      for (Widget* child = next != nullptr && next->parent_ == owner ? next : nullptr;
           child != nullptr;) {
        Widget* const following = child->nextSibling_;
        child->UpdateRecursive(owner->screenRect_, open.back().heard, epoch);
        child = following != nullptr && following->parent_ == owner ? following : nullptr;
      }
      owner->FinishUpdate(open.back().heard, epoch);
      done = open.back().node;
    }
    break;
  }
  order.EndPass();
}

WidgetRect Widget::ScreenToLocal(const WidgetRect& screen) const {
  WidgetLock lock(manager_);
  const WidgetRect parent = ParentRect();
  WidgetRect local{Unalign(HAlignOf(flags_), screen.x, screen.w, parent.x, parent.w),
                   Unalign(VAlignOf(flags_), screen.y, screen.h, parent.y, parent.h), screen.w,
                   screen.h};
  ToRelative((flags_ & HEXACTPOS) == 0 ? &local.x : nullptr,
             (flags_ & VEXACTPOS) == 0 ? &local.y : nullptr);
  ToRelative((flags_ & HEXACTSIZE) == 0 ? &local.w : nullptr,
             (flags_ & VEXACTSIZE) == 0 ? &local.h : nullptr);
  return local;
}

}  // namespace zrn
