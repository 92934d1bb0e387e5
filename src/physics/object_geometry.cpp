/*
 * Owns the collision shapes of an object's parts and can join them in one Bullet compound. Parts
 * are added first and BuildCompound is called afterwards, since it works on the list as it stands.
 * Detaching deletes the shapes and clears the manager pointer, after which the object is empty.
 * The fire variant also sorts part indices by bone.
 */
#include "src/physics/object_geometry.h"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>

#include <algorithm>
#include <mutex>

#include "src/physics/bullet_controller.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/physics_material.h"
#include "src/system/engine_log.h"

namespace zrn {

const TypeInfo ObjectGeometry::kTypeInfo{"ObjectGeometry"};
const TypeInfo BulletObjectGeometry::kTypeInfo{"BulletObjectGeometry"};
const TypeInfo FireGeometry::kTypeInfo{"FireGeometry"};

namespace {

constexpr size_t kListCompoundParts = 25;

}  // namespace

BulletObjectGeometry::BulletObjectGeometry(BulletManager& manager, std::string_view name, const Vector3& centre)
    : ObjectGeometry(name, centre), manager_(&manager) {}

BulletObjectGeometry::~BulletObjectGeometry() {
  if (manager_ == nullptr) {
    for (GeometryPart& part : parts_) delete part.shape;
    return;
  }
  // Kept in a local because DetachFromManager clears the member, and the manager is still needed
  // to unregister.
  BulletManager& manager = *manager_;
  DetachFromManager();
  manager.UnregisterGeometry(*this);
}

void BulletObjectGeometry::DetachFromManager() {
  if (manager_ == nullptr) return;
  const std::lock_guard<std::recursive_mutex> hold(manager_->Lock());
  for (GeometryPart& part : parts_) {
    // The manager must forget the shape before it is deleted, or it could be left with a dangling
    // pointer.
    manager_->ForgetShape(part.shape);
    delete part.shape;
    part.shape = nullptr;
  }
  // A Bullet compound does not own its children, so they are deleted above and only the compound
  // itself here.
  compound_.reset();
  compoundLayers_.clear();
  parts_.clear();
  manager_ = nullptr;
}

const GeometryPart* BulletObjectGeometry::Part(int32_t index) const {
  return index >= 0 && static_cast<size_t>(index) < parts_.size() ? &parts_[static_cast<size_t>(index)] : nullptr;
}

void BulletObjectGeometry::AddPart(GeometryPart part) { parts_.push_back(std::move(part)); }

void BulletObjectGeometry::GetElements(std::vector<GeometryElement>& elements) const {
  elements.clear();
  elements.reserve(parts_.size());
  for (const GeometryPart& part : parts_) {
    GeometryElement element;
    element.transform = part.transform;
    element.shape = part.shape;
    element.material = part.material.Get();
    element.layerMask = part.collisionGroup;
    element.flags = static_cast<uint32_t>(part.flags);
    elements.push_back(element);
  }
}

void BulletObjectGeometry::BuildCompound(int32_t layerMask) {
  if (parts_.empty()) return;
  const bool tree = parts_.size() > kListCompoundParts;
  if (tree) EngineLog(kLogNever, kPhysicsLogChannel, "Bvh tree %s", Name().c_str());
  compoundLayers_.clear();
  auto compound = std::make_unique<btCompoundShape>(tree, static_cast<int>(parts_.size()));
  for (size_t i = 0; i < parts_.size(); ++i) {
    GeometryPart& part = parts_[i];
    // Skipped parts add neither a child nor a layer entry, so compoundLayers_ stays in step with
    // the child index, which may then differ from the part index.
    if (part.shape == nullptr) continue;
    PhysicsTransform placed = part.transform;
    // Children are placed relative to the geometry's centre: a part at x = 5 with the centre at x
    // = 2 goes to x = 3.
    placed.rows[3] = Vector3(placed.rows[3].x - Centre().x, placed.rows[3].y - Centre().y,
                             placed.rows[3].z - Centre().z);
    if (part.material) {
      const int32_t slot = manager_->MaterialSlot(*part.material);
      part.shape->setUserIndex(slot);
      if (i == 0) compound->setUserIndex(slot);
    }
    compound->addChildShape(ToBullet(placed), part.shape);
    compoundLayers_.push_back(static_cast<uint32_t>(layerMask) | static_cast<uint32_t>(part.collisionGroup));
  }
  compound_ = std::move(compound);
}

void FireGeometry::AddPart(GeometryPart part, int32_t bone) {
  // Taken before the part is added, so it is the index the part will get.
  const int32_t index = PartCount();
  // Buckets stay sorted by bone for the binary search. Adding bones 5, -1, 5 gives bucket -1 with
  // part 1 and bucket 5 with parts 0 and 2.
  const auto at = std::lower_bound(buckets_.begin(), buckets_.end(), bone,
                                   [](const BoneBucket& bucket, int32_t key) { return bucket.bone < key; });
  if (at != buckets_.end() && at->bone == bone) {
    at->parts.push_back(index);
  } else {
    buckets_.insert(at, BoneBucket{bone, {index}});
  }
  BulletObjectGeometry::AddPart(std::move(part));
  if (bone < 0) {
    const auto place = std::lower_bound(unboned_.begin(), unboned_.end(), index);
    if (place == unboned_.end() || *place != index) unboned_.insert(place, index);
    hasUnboned_ = true;
  }
}

}  // namespace zrn
