#pragma once
// What the path graph world knows of a carver: the box it carves into the
// graph, whether it is carved now, and whether the box changed since the
// world last asked. The cylindric obstacles that do the carving build on it
// and leave the neighbour grid with it.

#include "core/math/vector3.h"

namespace zrn {

class HSHashGridBase;

class PathGraphCarver {
 public:
  PathGraphCarver() = default;
  PathGraphCarver(const PathGraphCarver&) = delete;
  PathGraphCarver& operator=(const PathGraphCarver&) = delete;
  virtual ~PathGraphCarver() = default;

  // The shape is carved into this box; the next world step rebuilds it.
  void SetCarvedBox(const Vector3& boxMin, const Vector3& boxMax) {
    boxMin_ = boxMin, boxMax_ = boxMax;
    carved_ = true;
    changed_ = true;
  }
  // The shape no longer carves; its last box is rebuilt at the next step.
  void ClearCarving() {
    if (carved_) changed_ = true;
    carved_ = false;
  }
  // The box when it changed since the last call, clearing the mark.
  bool TakeChangedBox(Vector3& boxMin, Vector3& boxMax) {
    if (!changed_) return false;
    changed_ = false;
    boxMin = boxMin_, boxMax = boxMax_;
    return true;
  }
  bool IsCarved() const { return carved_; }
  const Vector3& BoxMin() const { return boxMin_; }
  const Vector3& BoxMax() const { return boxMax_; }
  // Its obstacles leave the grid before it goes.
  virtual void LeaveGrid(HSHashGridBase& grid) {}

 private:
  Vector3 boxMin_;
  Vector3 boxMax_;
  bool carved_ = false;
  bool changed_ = false;
};

}  // namespace zrn
