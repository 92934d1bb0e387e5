/*
 * Enrols a bodiless controller with its world on construction, withdraws it on destruction and
 * forwards event mask changes between; both transforms are read from the owning entity.
 */
#include "src/physics/bullet_multi_body_controller.h"

#include "src/base_world/entity.h"
#include "src/physics/bullet_world.h"

namespace zrn {

BulletMultiBodyController::BulletMultiBodyController(BulletWorld& world, Entity& owner)
    : world_(&world), owner_(&owner) {
  world.Adopt(*this);
}

BulletMultiBodyController::~BulletMultiBodyController() {
  // DetachWorld nulls the pointer when the world goes first.
  if (world_ != nullptr) world_->Forget(*this);
}

void BulletMultiBodyController::OnEventMaskChanged(Entity& entity, uint32_t oldMask, uint32_t newMask) {
  if (world_ != nullptr) world_->SetListening(&entity, oldMask, newMask);
}

Matrix4 BulletMultiBodyController::GetTransform() const { return owner_->GetTransform(); }

Matrix4 BulletMultiBodyController::GetBodyTransform() const { return owner_->GetTransform(); }

}  // namespace zrn
