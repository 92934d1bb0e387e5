#pragma once
// A landscape for object tests that does nothing of its own: moves set the
// object's transform or position, no object is found by id, every cell is
// ready and none is in use. Tests override what they look at (surfaces,
// collisions).

#include "objects/object.h"
#include "objects/object_landscape.h"

namespace vorn::test {

class InertObjectLandscape : public ObjectLandscape {
 public:
  void MoveObject(Object& object, const Matrix4& transform) override { object.SetTransform(transform); }
  void MoveObjectTo(Object& object, const Vector3& position) override { object.SetFramePosition(position); }
  float ObjectRandom(const Object&, int32_t) const override { return 0.0f; }
  Object* GetObject(int64_t) override { return nullptr; }
  void LinkStaticObject(Object&) override {}
  void AddCellRef(int32_t, int32_t) override {}
  void ReleaseCellRef(int32_t, int32_t) override {}
  bool IsCellInUse(int32_t, int32_t) const override { return false; }
  bool IsCellReady(int32_t, int32_t, int32_t) override { return true; }
};

}  // namespace vorn::test
