/*
 * Builds one collision shape for a set of geometry elements and keeps it in a slot for later
 * bodies. Build takes a lone untransformed shape as it is; otherwise it places the shapes in a new
 * compound and records a material slot and a layer mask per child. The result carries the
 * manager's shape epoch, and Find answers null when that epoch differs, until Keep puts a newer
 * shape in its place. The slot's mutex guards only the kept reference, not the building.
 */
#include "src/physics/shared_body_shape.h"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>

#include "src/physics/bullet_controller.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/physics_material.h"

namespace zrn {

namespace {

// Above this many children a static body's compound keeps a tree of them.
constexpr int32_t kStaticTreeThreshold = 250;

}  // namespace

Ref<SharedBodyShape> SharedBodyShape::Build(BulletManager& maker, const GeometryElement* elements, int32_t count) {
  if (elements == nullptr || count <= 0) return nullptr;
  Ref<SharedBodyShape> made(new SharedBodyShape);
  // The epoch is read before any material slot is looked up: should it move on meanwhile, IsFor
  // turns the shape down instead of passing old slots as current.
  made->makerEpoch_ = maker.ShapeEpoch();
  PhysicsMaterial* const fallback = maker.GetDefaultMaterial();
  // As a body's own geometry: each shape's slot is written into it, as its
  // material when the body's record does not say.
  const auto slotOf = [&maker](btCollisionShape& shape, PhysicsMaterial* material) {
    // With neither a material of its own nor a default one, the shape keeps the slot it already
    // carries.
    if (material == nullptr) return shape.getUserIndex();
    const int32_t slot = maker.MaterialSlot(*material);
    shape.setUserIndex(slot);
    return slot;
  };
  uint32_t combined = 0;
  if (count == 1 && IsIdentity(elements[0].transform)) {
    const GeometryElement& element = elements[0];
    if (element.shape != nullptr) {
      made->childMaterialSlots_.assign(1, slotOf(*element.shape, element.material != nullptr ? element.material
                                                                                               : fallback));
      made->childLayerMasks_.assign(1, static_cast<uint32_t>(element.layerMask));
      combined = static_cast<uint32_t>(element.layerMask);
      made->shape_ = element.shape;
    }
  } else {
    // One element with nonzero flags is enough to do without the tree: 251 plain elements get one,
    // 300 with a single flagged element do not.
    bool plain = true;
    for (int32_t i = 0; i < count; ++i) plain = plain && elements[i].flags == 0;
    auto compound = std::make_unique<btCompoundShape>(count > kStaticTreeThreshold && plain, count);
    slotOf(*compound, fallback);
    made->childMaterialSlots_.reserve(static_cast<size_t>(count));
    made->childLayerMasks_.reserve(static_cast<size_t>(count));
    const std::lock_guard<std::recursive_mutex> makerLock(maker.Lock());
    const PhysicsMaterial* lastMaterial = nullptr;
    int32_t lastSlot = -1;
    for (int32_t i = 0; i < count; ++i) {
      const GeometryElement& element = elements[i];
      if (element.shape == nullptr) continue;
      PhysicsMaterial* const material = element.material != nullptr ? element.material : fallback;
      int32_t slot = 0;
      // A run of elements with the same material costs one slot lookup, but the slot is still
      // written into each shape. lastMaterial stays null until a material was resolved, so the
      // initial -1 is not used.
      if (material != nullptr && material == lastMaterial) {
        slot = lastSlot;
        element.shape->setUserIndex(slot);
      } else {
        slot = slotOf(*element.shape, material);
        if (material != nullptr) {
          lastMaterial = material;
          lastSlot = slot;
        }
      }
      // Elements without a shape are skipped before this, so entry i of both vectors belongs to
      // child i of the compound, not to element i. If the second of three elements has no shape,
      // the third becomes child 1.
      made->childMaterialSlots_.push_back(slot);
      compound->addChildShape(ToBullet(element.transform), element.shape);
      made->childLayerMasks_.push_back(static_cast<uint32_t>(element.layerMask));
      combined |= static_cast<uint32_t>(element.layerMask);
    }
    if (compound->getNumChildShapes() > 0) {
      made->compound_ = std::move(compound);
      made->shape_ = made->compound_.get();
    }
  }
  // The null return below comes after this release, so the default material's reference is given
  // back on that path too.
  if (fallback != nullptr) fallback->Release();
  if (made->shape_ == nullptr) return nullptr;
  made->layerMask_ = combined;
  return made;
}

SharedBodyShape::~SharedBodyShape() = default;

bool SharedBodyShape::IsFor(const BulletManager& maker) const { return makerEpoch_ == maker.ShapeEpoch(); }

Ref<SharedBodyShape> SharedBodyShapeSlot::Find(const BulletManager& maker) const {
  const std::lock_guard<std::mutex> hold(lock_);
  if (shape_ && shape_->IsFor(maker)) return shape_;
  return nullptr;
}

void SharedBodyShapeSlot::Keep(const Ref<SharedBodyShape>& shape) const {
  const std::lock_guard<std::mutex> hold(lock_);
  shape_ = shape;
}

void SharedBodyShapeSlot::Reset() const {
  // Declared outside the locked block so that, if this was the last reference, the shape and its
  // compound are destroyed after the mutex is free again.
  Ref<SharedBodyShape> gone;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    gone = std::move(shape_);
  }
}

}  // namespace zrn
