// A character's engine contact event: its controller hears of it first,
// then a dynamic body that runs into the character fast enough (over 1 m/s)
// tells the character's own body how hard.

#include "game/characters/man/man.h"
#include "src/base_world/physics_controller.h"
#include "src/physics/physics_character_ctrl.h"

namespace man_body_contact {
namespace {

constexpr float kFelt = 1.0f;

}  // namespace
}  // namespace man_body_contact

void Man::EOnContact(zrn::Entity* other, const void* contact) {
  Object::EOnContact(other, contact);
  if (characterController != nullptr) characterController->OnContact(other, contact);
  zrn::PhysicsController* const body = GetPhysicsController();
  if (body == nullptr || other == nullptr || other == static_cast<const zrn::Entity*>(this)) return;
  const zrn::PhysicsController* const otherBody = other->GetPhysicsController();
  if (otherBody == nullptr || !otherBody->IsDynamic()) return;
  const Vector3 speed = otherBody->GetVelocity();
  const float squared = speed.SquaredSize();
  if (!(squared > man_body_contact::kFelt)) return;
  body->OnMovingBodyContact(speed.z * speed.z, squared);
}
