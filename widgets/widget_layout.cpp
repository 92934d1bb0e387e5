// The layout arithmetic: a widget's stored position and size, its alignment,
// aspect mode and safe-zone switch turned into a pixel rectangle, for the
// widget and its whole subtree, and the inverse that list widgets use.

#include <algorithm>
#include <cmath>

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
float Align(uint32_t code, float at, float size, float origin, float whole) {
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
  float x = stored.x;
  float y = stored.y;
  float w = stored.w;
  float h = stored.h;
  if ((flags_ & HEXACTSIZE) == 0) w *= parent.w;
  if ((flags_ & VEXACTSIZE) == 0) h *= parent.h;
  if ((flags_ & EXACTSIZE) == 0) {
    ApplyAspect((flags_ & kAspectMask) >> kAspectShift, stored.w, stored.h, parent, w, h);
  }
  if ((flags_ & HEXACTPOS) == 0) x *= parent.w;
  if ((flags_ & VEXACTPOS) == 0) y *= parent.h;
  x = Align(HAlignOf(flags_), x, w, parent.x, parent.w);
  y = Align(VAlignOf(flags_), y, h, parent.y, parent.h);
  if ((flags_ & KEEPSAFEZONE) != 0 && manager_ != nullptr && manager_->IsSafeZoneOn()) {
    const auto zone = manager_->GetSafeZoneSize();
    const auto width = static_cast<float>(zone[0]);
    const auto height = static_cast<float>(zone[1]);
    x = std::max(x, 0.05f * width);
    y = std::max(y, 0.05f * height);
    if (x + w > 0.95f * width) x = 0.95f * width - w;
    if (y + h > 0.95f * height) y = 0.95f * height - h;
  }
  return {x, y, w, h};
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
  if (manager != nullptr) manager->BeginDispatch();
  UpdateRecursive();
  if (manager != nullptr) manager->EndDispatch();
}

void Widget::UpdateRecursive() {
  screenRect_ = ComputeRect({position_[0], position_[1], size_[0], size_[1]}, ParentRect());
  UpdateTransform();
  for (Widget* child = firstChild_; child != nullptr;) {
    Widget* const next = child->nextSibling_;
    child->UpdateRecursive();
    // A sibling a handler took away or destroyed ends the walk of this list.
    child = next != nullptr && next->parent_ == this ? next : nullptr;
  }
  // Update holds the lock and a dispatch for the whole walk.
  if (manager_ != nullptr) BubbleUpdateEvent();
  OnUpdate();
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
