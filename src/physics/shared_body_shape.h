#pragma once
// The shape of the static bodies made of one set of model parts: the
// compound over the parts (or the one part itself) with each child's
// material slot and layers, built once and then used by every static body
// of those parts, so that a map full of one model's instances builds,
// bounds and frees its compound once. The child shapes are not owned: the
// model level that keeps the slot owns them and outlives it.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/ref_count.h"
#include "src/physics/geometry_element.h"

class btCollisionShape;
class btCompoundShape;

namespace zrn {

class BulletManager;

class SharedBodyShape final : public RefCount {
 public:
  // The compound gets the same children, places, material slots and layers
  // as a static body whose geometry is set from these elements. Null when
  // no element has a shape.
  static Ref<SharedBodyShape> Build(BulletManager& maker, const GeometryElement* elements, int32_t count);
  ~SharedBodyShape() override;
  SharedBodyShape(const SharedBodyShape&) = delete;
  SharedBodyShape& operator=(const SharedBodyShape&) = delete;

  // The compound, or the one element's shape.
  btCollisionShape* Shape() const { return shape_; }
  const std::vector<uint32_t>& ChildLayerMasks() const { return childLayerMasks_; }
  const std::vector<int32_t>& ChildMaterialSlots() const { return childMaterialSlots_; }
  uint32_t LayerMask() const { return layerMask_; }
  // Made with the manager's material slots as they are now.
  bool IsFor(const BulletManager& maker) const;

 private:
  SharedBodyShape() = default;

  std::unique_ptr<btCompoundShape> compound_;
  btCollisionShape* shape_ = nullptr;
  std::vector<uint32_t> childLayerMasks_;
  std::vector<int32_t> childMaterialSlots_;
  uint32_t layerMask_ = 0;
  uint64_t makerEpoch_ = 0;
};

// Gives a body's elements only when they are needed: finding their
// materials costs lookups a shared shape spares.
class GeometryElementSource {
 public:
  using Use = std::function<void(const GeometryElement* elements, int32_t count)>;
  virtual ~GeometryElementSource() = default;
  // Calls use once with the elements, which live while it runs.
  virtual void Provide(const Use& use) const = 0;
};

// Where the shared shape of one set of parts is kept, beside the parts.
// Any thread may ask; a shape made for another manager (or before the
// manager's materials were read again) is replaced.
class SharedBodyShapeSlot {
 public:
  SharedBodyShapeSlot() = default;
  SharedBodyShapeSlot(const SharedBodyShapeSlot&) = delete;
  SharedBodyShapeSlot& operator=(const SharedBodyShapeSlot&) = delete;

  // The kept shape when it was made for the manager, else null.
  Ref<SharedBodyShape> Find(const BulletManager& maker) const;
  void Keep(const Ref<SharedBodyShape>& shape) const;
  // The parts are going: bodies using the shape keep their own reference.
  void Reset() const;

 private:
  mutable std::mutex lock_;
  mutable Ref<SharedBodyShape> shape_;
};

}  // namespace zrn
