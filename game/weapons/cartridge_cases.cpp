/*
 * Creates one spent case and sends it off from the muzzle's ejection point. The tests for a case
 * type, a muzzle and a camera in range come first, so no object is made for a case nobody would
 * see. The new entity is then placed and given its speed before the landscape receives it as an
 * effect.
 */
#include "game/weapons/cartridge_cases.h"

#include <algorithm>

#include "core/math/matrix4.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_world.h"
#include "entities/weapons_state.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/muzzle_type.h"
#include "game/weapons/weapons_state_ops.h"
#include "landscape/landscape_world.h"

void EjectCartridgeCase(EntityAIFull& owner, const WeaponModePtr& mode, const AmmoType* ammo) {
  if (ammo == nullptr || ammo->cartridgeType == nullptr) return;
  const MuzzleType* const muzzle = GetMuzzleType(mode);
  if (muzzle == nullptr) return;
  EntityWorld& world = CurrentEntityWorld();
  const Object* const camera = world.GetCameraObject();
  if (camera == nullptr) return;
  // The smaller limit counts: a view distance of 60 gives 60, one of 2000 gives 100.
  const float range = std::min(kCartridgeCaseCameraRange, world.GetObjectViewDistance());
  const Matrix4 frame = owner.GetTransform();
  // Measured from the owner's position, not from the ejection point.
  if (frame.position.Distance(camera->GetTransform().position) > range) return;
  const Ref<Object> made(world.NewVehicle(ammo->cartridgeType->GetClassName().CStr()));
  if (made == nullptr || !made->IsKindOf(NetworkObjectKind::Entity)) return;
  auto& thrown = static_cast<Entity&>(*made);
  Matrix4 at = frame;
  at.orientation.SetDirectionAndUpFromSelf();
  // The point goes through the owner's unchanged frame, while the velocity below is turned by the
  // orientation just rebuilt.
  at.position = frame.TransformPoint(muzzle->cartridgeOutPos);
  thrown.Move(at);
  thrown.SetSpeed(at.TransformDirection(muzzle->cartridgeOutVel) + owner.CurrentState().Speed());
  TheLandscapeWorld().AddEffect(thrown);
}
