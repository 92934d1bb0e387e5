/*
 * Finds the material on both sides of a contact point while Bullet is adding it, and writes their
 * combined friction and restitution into the point. The callback resolves a material for either
 * wrapper, packs the two material slots into the point's user word, and combines the coefficients
 * if both sides have one. PointMaterials later unpacks that word, so the two functions must agree
 * on its layout. Bullet runs the callback just for pairs in which an object carries the custom
 * material callback flag.
 */
#include "src/physics/contact_materials.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/NarrowPhaseCollision/btManifoldPoint.h>

#include <mutex>

#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_triangle_mesh_shape.h"
#include "src/physics/collision_record.h"
#include "src/physics/heightfield_terrain_shape.h"
#include "src/physics/physics_material.h"

namespace zrn {
namespace {

// The kind check must come before the downcast. Null means there is no physics manager or it is of
// another kind, and both callers then stop early.
BulletManager* Manager() {
  PhysicsManager* const manager = GetPhysicsManager();
  return manager != nullptr && manager->IsKindOf(&BulletManager::kTypeInfo) ? static_cast<BulletManager*>(manager)
                                                                            : nullptr;
}

// A negative slot means no material. The result points into the material object itself, and no
// reference is taken here.
const ContactMaterial* ContactOfSlot(BulletManager& manager, int32_t slot) {
  if (slot < 0) return nullptr;
  PhysicsMaterial* const material = manager.MaterialOfSlot(slot);
  if (material == nullptr || !material->IsKindOf(&BulletPhysicsMaterial::kTypeInfo)) return nullptr;
  return &static_cast<BulletPhysicsMaterial*>(material)->Contact();
}

// The material of the leaf the wrapper holds: a mesh triangle's run, a
// terrain cell's, else the body's own slot for that child (a compound's
// child by its index, a single shape at 0), else the slot the shape carries.
const ContactMaterial* SideMaterial(BulletManager& manager, const btCollisionObjectWrapper* wrap) {
  if (wrap == nullptr) return nullptr;
  const CollisionRecord* const record = RecordOf(wrap->getCollisionObject());
  const btCollisionObjectWrapper* child = wrap;
  if (const btCollisionObjectWrapper* const parent = wrap->m_parent) {
    const btCollisionShape* const shape = parent->getCollisionShape();
    if (shape != nullptr && shape->isConcave()) {
      if (const auto* const mesh = dynamic_cast<const BulletTriangleMeshShape*>(shape)) {
        // A triangle whose run has no material falls through to the slots of the mesh below,
        // whereas a terrain cell's answer is final even when null.
        if (const ContactMaterial* const run = mesh->MaterialOfTriangle(wrap->m_index)) return run;
      } else if (const auto* const terrain = dynamic_cast<const HeightfieldTerrainShapeCommon*>(shape)) {
        return terrain->CellMaterial(wrap->m_index);
      }
      // A triangle carries no slot of its own: its mesh is the leaf.
      child = parent;
    }
  }
  const btCollisionObjectWrapper* const compound = child->m_parent;
  const bool inCompound = compound != nullptr && compound->getCollisionShape() != nullptr &&
                          compound->getCollisionShape()->isCompound();
  // Child 2 of a compound reads childMaterialSlots[2]. An index outside the list, or a slot
  // without a usable material, falls back to the shape's user index.
  const int32_t index = inCompound ? child->m_index : 0;
  if (record != nullptr && index >= 0 && static_cast<size_t>(index) < record->childMaterialSlots.size()) {
    if (const ContactMaterial* const own = ContactOfSlot(manager, record->childMaterialSlots[static_cast<size_t>(index)])) {
      return own;
    }
  }
  const btCollisionShape* const leaf = child->getCollisionShape();
  return leaf != nullptr ? ContactOfSlot(manager, leaf->getUserIndex()) : nullptr;
}

int32_t SlotOf(BulletManager& manager, const ContactMaterial* contact) {
  if (contact == nullptr) return -1;
  // A material may not have its slot yet. If it has an owner, the manager is asked for the slot;
  // without one the negative value goes back and packs as no material.
  const int32_t slot = contact->slot.load(std::memory_order_acquire);
  if (slot >= 0 || contact->Owner() == nullptr) return slot;
  return manager.MaterialSlot(*contact->Owner());
}

// Both slots in the point's user word, each one more than the slot so that
// a side without a material is 0.
void* PackSlots(int32_t first, int32_t second) {
  // Slots 4 and -1 give a low half of 5 and a high half of 0. The word is a number in pointer form
  // and must not be dereferenced.
  const uint64_t word = static_cast<uint64_t>(static_cast<uint32_t>(first + 1)) |
                        (static_cast<uint64_t>(static_cast<uint32_t>(second + 1)) << 32);
  return reinterpret_cast<void*>(static_cast<uintptr_t>(word));
}

bool ContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* first, int, int,
                  const btCollisionObjectWrapper* second, int, int) {
  BulletManager* const manager = Manager();
  if (manager == nullptr) return false;
  const ContactMaterial* a = SideMaterial(*manager, first);
  const ContactMaterial* b = SideMaterial(*manager, second);
  // Stored before the early return, so that a point with one known material still reports it. That
  // return leaves the friction and restitution Bullet had already set.
  point.m_userPersistentData = PackSlots(SlotOf(*manager, a), SlotOf(*manager, b));
  if (a == nullptr || b == nullptr) return false;
  // A combiner made for the partner stands in for the material.
  const ContactMaterial* const combinedA = a->FindCombination(b);
  const ContactMaterial* const combinedB = b->FindCombination(a);
  const ContactCoefficients coefficients =
      CombineContactMaterials(combinedA != nullptr ? *combinedA : *a, combinedB != nullptr ? *combinedB : *b);
  point.m_combinedFriction = coefficients.friction;
  point.m_combinedRestitution = coefficients.restitution;
  return true;
}

}  // namespace

void InstallContactMaterialCallback() {
  static std::once_flag once;
  std::call_once(once, [] { gContactAddedCallback = &ContactAdded; });
}

void PointMaterials(const btManifoldPoint& point, PhysicsMaterial*& first, PhysicsMaterial*& second) {
  first = nullptr;
  second = nullptr;
  BulletManager* const manager = Manager();
  if (manager == nullptr) return;
  const auto word = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(point.m_userPersistentData));
  // Undoes the offset of PackSlots: a half of 0 becomes -1 and yields null, as does the empty word
  // of a point the callback did not handle.
  const auto a = static_cast<int32_t>(static_cast<uint32_t>(word & 0xFFFFFFFFu)) - 1;
  const auto b = static_cast<int32_t>(static_cast<uint32_t>(word >> 32)) - 1;
  first = a >= 0 ? manager->MaterialOfSlot(a) : nullptr;
  second = b >= 0 ? manager->MaterialOfSlot(b) : nullptr;
}

}  // namespace zrn
